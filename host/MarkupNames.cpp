// Element and attribute names as CMarkup writes them.
//
// A name that is a valid XML name is written as it is, so files in the usual style read and write
// as themselves. Any other non-empty name (blanks, '|', '&', '<', quotes, a leading digit...) is
// written in an escaped form that is itself a valid XML name: the prefix "_-" followed by the
// name, where every character that an XML name cannot hold, and the '.' that serves as the escape
// character, is written as '.', its code in lower-case hexadecimal and '.' again:
//
//     "||File|Open"   ->  "_-.7c..7c.File.7c.Open"
//     "Open File"     ->  "_-Open.20.File"
//     "3D"            ->  "_-3D"          (a digit may follow the prefix, not start a name)
//
// Valid names that begin with the prefix are escaped as well ("_-x" -> "_-_-x"), so every
// written form stands for exactly one name. A name read from a file is decoded only when it is
// exactly the form that this writer would produce for the decoded name; anything else ("_-",
// "_-a|b", "_-.41.") is taken literally, so a name written by another tool never changes its
// meaning unless it happens to be the escaped form of a name that needs one.
//
// Names are classified and escaped per code point on both widths of wchar_t: a UTF-16 surrogate
// pair is one character, so "x𠀀 y" is "_-x𠀀.20.y" whichever build writes it, and a
// character beyond U+FFFF that is no name character is escaped by its code point ("_-.f0000.").
// A lone surrogate is escaped by its own code. Earlier Windows builds escaped the two halves of a
// pair one by one ("𠀀ー" as "_-.d840..dc00.ー"): an escaped high surrogate followed at
// once by an escaped low one is read as the pair's character, and that form of a name is accepted
// beside the usual one, so their files read the same on either build.
#include <cstdint>
#include <string>

#include "host/MarkupDocument.h"
#include "platform/Utf16.h"

namespace markup {
namespace {

constexpr std::wstring_view kPrefix = L"_-";

bool IsNameStartChar(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(char32_t c) {
    return IsNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

bool IsSurrogate(char32_t c, char32_t first) {
    return c >= first && c <= first + 0x3FF;
}

std::u32string CodePoints(std::wstring_view text) {
    std::u32string codes;
    codes.reserve(text.size());
    for (size_t i = 0; i < text.size();) codes += NextCodePoint(text, i);
    return codes;
}

// The name as the earlier Windows builds classified it: a character beyond U+FFFF as its two
// surrogate halves.
std::u32string SplitPairs(const std::u32string& name) {
    std::u32string units;
    units.reserve(name.size());
    for (char32_t c : name) {
        if (c >= 0x10000 && c <= 0x10FFFF) {
            c -= 0x10000;
            units += static_cast<char32_t>(0xD800 + (c >> 10));
            units += static_cast<char32_t>(0xDC00 + (c & 0x3FF));
        } else {
            units += c;
        }
    }
    return units;
}

bool IsXmlNameCode(const std::u32string& name) {
    if (name.empty() || !IsNameStartChar(name[0])) return false;
    for (size_t i = 1; i < name.size(); ++i)
        if (!IsNameChar(name[i])) return false;
    return true;
}

bool HasPrefix(const std::u32string& name) {
    return name.size() >= kPrefix.size() && name[0] == static_cast<char32_t>(kPrefix[0]) &&
           name[1] == static_cast<char32_t>(kPrefix[1]);
}

void AppendCodes(std::wstring& out, const std::u32string& codes) {
    for (const char32_t c : codes) AppendCodePoint(out, c);
}

// The written form of a non-empty name given as code points.
std::wstring WrittenForm(const std::u32string& name) {
    std::wstring out;
    if (IsXmlNameCode(name) && !HasPrefix(name)) {
        AppendCodes(out, name);
        return out;
    }
    static constexpr wchar_t kHex[] = L"0123456789abcdef";
    out += kPrefix;
    for (const char32_t c : name) {
        if (c != '.' && IsNameChar(c)) {
            AppendCodePoint(out, c);
            continue;
        }
        out += L'.';
        int shift = 28;
        while (shift > 0 && ((c >> shift) & 0xF) == 0) shift -= 4;
        for (; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 0xF];
        out += L'.';
    }
    return out;
}

}  // namespace

bool IsXmlName(std::wstring_view name) {
    return IsXmlNameCode(CodePoints(name));
}

void AppendName(std::wstring& out, std::wstring_view name) {
    out += WrittenForm(CodePoints(name));
}

std::wstring DecodeName(std::wstring_view written) {
    if (written.substr(0, kPrefix.size()) != kPrefix) return std::wstring(written);
    const std::u32string codes = CodePoints(written);
    std::u32string name;
    size_t i = kPrefix.size();
    bool escapedHigh = false;  // the last character was an escaped high surrogate
    while (i < codes.size()) {
        if (codes[i] != '.') {
            name += codes[i++];
            escapedHigh = false;
            continue;
        }
        char32_t c = 0;
        size_t j = i + 1;
        for (; j < codes.size() && j - i <= 8; ++j) {
            const char32_t h = codes[j];
            if (h >= '0' && h <= '9')
                c = (c << 4) | (h - '0');
            else if (h >= 'a' && h <= 'f')
                c = (c << 4) | (h - 'a' + 10);
            else
                break;
        }
        if (j == i + 1 || j >= codes.size() || codes[j] != '.') return std::wstring(written);
        // Wide text on 16-bit wchar_t holds no code beyond U+10FFFF.
        if (sizeof(wchar_t) == 2 && c > 0x10FFFF) return std::wstring(written);
        if (escapedHigh && IsSurrogate(c, 0xDC00)) {
            name.back() = 0x10000 + ((name.back() - 0xD800) << 10) + (c - 0xDC00);
            escapedHigh = false;
        } else {
            name += c;
            escapedHigh = IsSurrogate(c, 0xD800);
        }
        i = j + 1;
    }
    // Only the exact form a writer produces (this one, or the earlier Windows builds') stands for
    // another name.
    if (name.empty()) return std::wstring(written);
    if (WrittenForm(name) != written) {
        const std::u32string halves = SplitPairs(name);
        if (halves == name || WrittenForm(halves) != written) return std::wstring(written);
    }
    std::wstring decoded;
    AppendCodes(decoded, name);
    return decoded;
}

}  // namespace markup
