// Decoding of text files into wide text: byte-order marks, UTF-16, declared legacy encodings and
// the text code page of files that declare nothing (TextCodePage.h).
//
// UTF-8 and UTF-16 are decoded here (they need no tables); every other character set, named by a
// declaration or by the text code page, goes to the platform's backend (CharsetDecode.h), which
// carries the conversion tables (GBK, GB18030, Big5, ISO-8859-x, ...). Bytes that do not belong
// to the encoding become U+FFFD, so a damaged file still yields all the text around the damage.
#include <algorithm>
#include <atomic>

#include "platform/CharsetDecode.h"
#include "platform/TextCodePage.h"
#include "platform/TextConv.h"
#include "platform/Utf16.h"

namespace {

// The code page a tool or test set; 0 for the platform's default.
std::atomic<unsigned> g_textCodePage{0};

// UTF-16 from byte `start` on, in the given byte order.
std::wstring DecodeUtf16(const std::string& bytes, size_t start, bool bigEndian) {
    return Utf16BytesToWide(bytes.data() + start, bytes.size() - start, bigEndian);
}

// The declared name in upper case, or empty when it cannot be a character set's name (only
// letters, digits and "-_.:()" occur in those); the backend is never handed anything else.
std::string Canonical(const std::string& name) {
    std::string upper;
    if (name.size() > 64) return upper;
    for (const char ch : name) {
        const bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
        const bool digit = ch >= '0' && ch <= '9';
        if (!letter && !digit && ch != '-' && ch != '_' && ch != '.' && ch != ':' && ch != '(' && ch != ')')
            return std::string();
        upper += (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
    }
    return upper;
}

}  // namespace

std::wstring DecodeText(const std::string& bytes, const std::string& declaredEncoding) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    // A byte-order mark says more than any declaration.
    if (n >= 3 && s[0] == 0xEF && s[1] == 0xBB && s[2] == 0xBF) return NarrowToWide(bytes.substr(3));
    if (n >= 2 && s[0] == 0xFF && s[1] == 0xFE) return DecodeUtf16(bytes, 2, false);
    if (n >= 2 && s[0] == 0xFE && s[1] == 0xFF) return DecodeUtf16(bytes, 2, true);

    const std::string charset = Canonical(declaredEncoding);
    if (charset.empty()) return DecodeUndeclaredText(bytes);
    if (charset == "UTF-8" || charset == "UTF8" || charset == "US-ASCII" || charset == "ASCII")
        return NarrowToWide(bytes);
    if (charset == "UTF-16" || charset == "UTF-16LE" || charset == "UCS-2" || charset == "UCS-2LE")
        return DecodeUtf16(bytes, 0, false);
    if (charset == "UTF-16BE" || charset == "UCS-2BE") return DecodeUtf16(bytes, 0, true);
    // Files labelled GB2312 routinely hold characters that only GBK has; GBK is a superset, so
    // decoding with it loses nothing.
    const std::string effective = (charset == "GB2312" || charset == "EUC-CN") ? "GBK" : charset;
    std::wstring result;
    if (DecodeCharset(bytes, effective, result)) return result;
    return NarrowToWide(bytes);
}

unsigned GetTextCodePage() {
    const unsigned set = g_textCodePage.load();
    return set != 0 ? set : DefaultTextCodePage();
}

bool SetTextCodePage(unsigned codePage) {
    if (codePage != 0 && !CanDecodeCodePage(codePage)) return false;
    g_textCodePage.store(codePage);
    return true;
}

TextCodePageScope::TextCodePageScope(unsigned codePage) : m_previous(g_textCodePage.load()) {
    g_textCodePage.store(codePage);
}

TextCodePageScope::~TextCodePageScope() {
    g_textCodePage.store(m_previous);
}

bool IsUtf8(const std::string& bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char lead = s[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The second byte's range rules out overlong forms (E0, F0), surrogates (ED) and codes
        // above U+10FFFF (F4); the other continuation bytes are 80..BF.
        size_t extra;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (n - i <= extra || s[i + 1] < low || s[i + 1] > high) return false;
        for (size_t k = 2; k <= extra; ++k)
            if ((s[i + k] & 0xC0) != 0x80) return false;
        i += extra + 1;
    }
    return true;
}

std::wstring DecodeUndeclaredText(const std::string& bytes, std::size_t* undecodable) {
    std::size_t bad = 0;
    std::wstring text;
    if (IsUtf8(bytes)) {
        text = NarrowToWide(bytes);
    } else if (!DecodeCodePage(bytes, GetTextCodePage(), text, bad)) {
        // The code page was checked when it was set; should the system refuse it after all, the
        // text is read as damaged UTF-8 rather than not at all.
        text = NarrowToWide(bytes);
        bad = static_cast<std::size_t>(std::count(text.begin(), text.end(), L'\xFFFD'));
    }
    if (undecodable) *undecodable = bad;
    return text;
}

std::vector<TextLine> DecodeTextLines(const std::string& bytes, std::string* encoding) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    std::vector<TextLine> lines;
    if (n >= 2 && ((s[0] == 0xFF && s[1] == 0xFE) || (s[0] == 0xFE && s[1] == 0xFF))) {
        // UTF-16: lines end at the unit '\n'; a line that does not come back unit for unit from
        // its text held a lone surrogate or an odd byte.
        const bool bigEndian = s[0] == 0xFE;
        if (encoding) *encoding = "UTF-16";
        for (size_t start = 2; start < n;) {
            size_t end = start;
            while (end + 1 < n && !(s[end + bigEndian] == '\n' && s[end + !bigEndian] == 0)) end += 2;
            if (end + 1 >= n) end = n;
            const std::string unit = bytes.substr(start, end - start);
            TextLine line;
            line.text = Utf16BytesToWide(unit.data(), unit.size(), bigEndian);
            line.undecodable = WideToUtf16Bytes(line.text, bigEndian) != unit;
            if (!line.text.empty() && line.text.back() == L'\r') line.text.pop_back();
            lines.push_back(std::move(line));
            start = end + 2;
        }
        return lines;
    }
    // UTF-8 after its mark, or the encoding the whole file is in: each line is decoded alone, so
    // that the damage is found on its own line ('\n' is never part of a multi-byte character of
    // the legacy code pages).
    const bool marked = n >= 3 && s[0] == 0xEF && s[1] == 0xBB && s[2] == 0xBF;
    const size_t first = marked ? 3 : 0;
    const bool utf8 = marked || IsUtf8(bytes);
    const unsigned codePage = GetTextCodePage();
    if (encoding) *encoding = utf8 ? "UTF-8" : "code page " + std::to_string(codePage);
    for (size_t start = first; start < n;) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = n;
        std::string raw = bytes.substr(start, end - start);
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        TextLine line;
        std::size_t bad = 0;
        if (utf8 || !DecodeCodePage(raw, codePage, line.text, bad)) {
            line.text = NarrowToWide(raw);
            line.undecodable = !IsUtf8(raw);
        } else {
            line.undecodable = bad != 0;
        }
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}
