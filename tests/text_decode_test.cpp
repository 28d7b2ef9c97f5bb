// DecodeText: byte-order marks, declared encodings, damaged input, and text that declares nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/TextCodePage.h"
#include "platform/TextConv.h"

namespace {

TEST(DecodeText, MarksDeclarationsAndDamage) {
    // Undeclared text that is not UTF-8 is read in the text code page (below); these cases hold
    // valid UTF-8 or a declaration.
    const TextCodePageScope gbk(936);
    const struct {
        const char* what;
        std::string bytes;
        const char* declared;
        std::wstring text;
    } cases[] = {
        {"plain UTF-8", "a\xE4\xB8\xAD", "", L"a中"},
        {"UTF-8 mark is dropped",
         "\xEF\xBB\xBF"
         "a",
         "", L"a"},
        {"mark wins over the declaration", "\xEF\xBB\xBF\xE4\xB8\xAD", "GBK", L"中"},
        {"UTF-16LE with mark",
         std::string("\xFF\xFE"
                     "a\0\x2D\x4E",
                     6),
         "", L"a中"},
        {"UTF-16BE with mark", std::string("\xFE\xFF\0a\x4E\x2D", 6), "", L"a中"},
        {"UTF-16LE pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "", L"\U0001F600"},
        {"UTF-16 lone surrogate",
         std::string("\xFF\xFE\x3D\xD8"
                     "a\0",
                     6),
         "",
         L"\uFFFD"
         L"a"},
        {"UTF-16 odd trailing byte",
         std::string("\xFF\xFE"
                     "a\0b",
                     5),
         "", L"a\uFFFD"},
        {"UTF-16LE declared, no mark", std::string("a\0b\0", 4), "utf-16le", L"ab"},
        {"GBK", "\xD6\xD0\xCE\xC4", "GBK", L"中文"},
        {"GB2312 read as GBK", "\x81\x40", "GB2312", L"\u4E02"},  // a GBK-only character
        {"GBK bad byte in the middle", "\xD6\xD0\xFF\xCE\xC4", "gbk", L"中\uFFFD文"},
        {"GBK cut off after a lead byte", "\xD6\xD0\xD6", "GBK", L"中\uFFFD"},
        {"Big5", "\xA4\xA4\xA4\xE5", "big5", L"中文"},
        {"Shift_JIS with a half-width katakana", "\x93\xFA\x96\x7B\xB1", "Shift_JIS", L"日本\uFF71"},
        {"EUC-KR", "\xC7\xD1\xB1\xDB", "EUC-KR", L"한글"},
        {"windows-1252", "\x80 caf\xE9", "windows-1252", L"\u20AC caf\u00E9"},
        {"ISO-8859-1", "caf\xE9", "ISO-8859-1", L"caf\u00E9"},
        {"unknown set falls back to UTF-8", "\xE4\xB8\xAD\xFF", "x-unknown", L"中\uFFFD"},
        {"a path is no character set's name", "\xE4\xB8\xAD", "../../etc/x", L"中"},
        {"declared UTF-8 stays UTF-8", "\xD3\xB2\xC5\xCC", "UTF-8", L"\u04F2\uFFFD\uFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DecodeText(c.bytes, c.declared), c.text);
    }
}

// Text without a mark or declaration: UTF-8 when it is valid UTF-8, else the text code page. The
// code page is set through the seam the tools use, so the Windows build is checked with the same
// pages whatever the system's own ANSI code page is.
TEST(DecodeText, UndeclaredTextIsUtf8OrInTheTextCodePage) {
    const struct {
        const char* what;
        unsigned codePage;
        std::string bytes;
        std::wstring text;
        size_t undecodable;
    } cases[] = {
        {"GBK", 936, "\xD3\xB2\xC5\xCC=1", L"硬盘=1", 0},
        {"GBK's euro sign", 936, "\x80", L"\u20AC", 0},
        {"valid UTF-8 is UTF-8 in any code page", 936, "\xE7\xA1\xAC\xE7\x9B\x98", L"硬盘", 0},
        {"a replacement character written as UTF-8 is no damage", 936, "\xEF\xBF\xBD", L"\uFFFD", 0},
        {"GBK with a byte that is no character", 936, "\xD3\xB2\xFF\xC5\xCC", L"硬\uFFFD盘", 1},
        {"GBK cut off after a lead byte", 936, "\xD3\xB2\xC5", L"硬\uFFFD", 1},
        {"Big5", 950, "\xA4\xA4\xA4\xE5", L"中文", 0},
        {"windows-1252", 1252, "caf\xE9 \x80", L"caf\u00E9 \u20AC", 0},
        {"UTF-8 as the code page keeps the damage", 65001, "a\xFF", L"a\uFFFD", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TextCodePageScope page(c.codePage);
        size_t undecodable = 99;
        EXPECT_EQ(DecodeUndeclaredText(c.bytes, &undecodable), c.text);
        EXPECT_EQ(undecodable, c.undecodable);
        // Every reader of undeclared text goes this way: DecodeText without a declaration too.
        EXPECT_EQ(DecodeText(c.bytes), c.text);
    }
}

TEST(DecodeText, IsUtf8TellsWellFormedUtf8) {
    const struct {
        std::string bytes;
        bool utf8;
    } cases[] = {
        {"", true},
        {"plain ASCII", true},
        {"\xE4\xB8\xAD\xF0\x9F\x98\x80\xC2\xA9\xF4\x8F\xBF\xBF", true},  // 中, U+1F600, (c), U+10FFFF
        {"\xC0\x80", false},                                             // overlong NUL
        {"\xE0\x80\xAF", false},                                         // overlong '/'
        {"\xED\xA0\x80", false},                                         // a surrogate
        {"\xF4\x90\x80\x80", false},                                     // above U+10FFFF
        {"\xE4\xB8", false},                                             // cut off
        {"\xB8\xAD", false},                                             // continuation without a lead
        {"\xD3\xB2\xC5\xCC", false},                                     // GBK
    };
    for (const auto& c : cases) EXPECT_EQ(IsUtf8(c.bytes), c.utf8) << ::testing::PrintToString(c.bytes);
}

// Line readers (the header reader) learn which lines held bytes that are no character.
TEST(DecodeText, LinesSayWhichOnesCouldNotBeDecoded) {
    const TextCodePageScope gbk(936);
    const struct {
        const char* what;
        std::string bytes;
        std::string encoding;
        std::vector<std::pair<std::wstring, bool>> lines;
    } cases[] = {
        {"GBK, one damaged line",
         "// \xD3\xC3\xBB\xA7\xB5\xC7\xC2\xBC\r\n#define A _T(\"\xD0\xD0\xC7\xE9\")\n\xD0\xFF\nlast",
         "code page 936",
         {{L"// 用户登录", false}, {L"#define A _T(\"行情\")", false}, {L"\uFFFD\uFFFD", true}, {L"last", false}}},
        {"UTF-8", "a\r\n\xE4\xB8\xAD\n\n", "UTF-8", {{L"a", false}, {L"中", false}, {L"", false}}},
        {"UTF-8 after its mark, one damaged line",
         "\xEF\xBB\xBF\xE4\xB8\xAD\n\xD0\xD0",
         "UTF-8",
         {{L"中", false}, {L"\uFFFD\uFFFD", true}}},
        {"UTF-16LE, a lone surrogate on the second line",
         std::string("\xFF\xFE"
                     "a\0\r\0\n\0\x3D\xD8"
                     "b\0\n\0",
                     14),
         "UTF-16",
         {{L"a", false}, {L"\uFFFDb", true}}},
        {"UTF-16BE", std::string("\xFE\xFF\0a\0\n\x4E\x2D", 8), "UTF-16", {{L"a", false}, {L"中", false}}},
        {"empty", "", "UTF-8", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string encoding;
        std::vector<std::pair<std::wstring, bool>> lines;
        for (const TextLine& line : DecodeTextLines(c.bytes, &encoding))
            lines.emplace_back(line.text, line.undecodable);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(encoding, c.encoding);
    }
}

TEST(DecodeText, TheTextCodePageTakesOnlyPagesThatDecode) {
    const TextCodePageScope restore(0);
    const unsigned byDefault = GetTextCodePage();
#ifdef _WIN32
    EXPECT_NE(byDefault, 0u);  // the system's ANSI code page, whatever Wine or Windows has
#else
    EXPECT_EQ(byDefault, 936u);  // files in a legacy code page come from a Chinese Windows
#endif
    EXPECT_TRUE(SetTextCodePage(950));
    EXPECT_EQ(GetTextCodePage(), 950u);
    // UTF-16 has no place in a text without a mark; a number that names no page is refused.
    for (const unsigned page : {1200u, 1201u, 99999u, 70000u}) {
        EXPECT_FALSE(SetTextCodePage(page)) << page;
        EXPECT_EQ(GetTextCodePage(), 950u);
    }
    EXPECT_TRUE(SetTextCodePage(0));
    EXPECT_EQ(GetTextCodePage(), byDefault);
}

}  // namespace
