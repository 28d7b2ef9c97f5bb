// UTF-16 byte streams <-> wide text.
#include "platform/Utf16.h"

namespace {

// Combines two bytes into one unit: big-endian takes p[0] as the high byte, little-endian takes
// p[1].
char16_t UnitAt(const unsigned char* p, bool bigEndian) {
    return bigEndian ? static_cast<char16_t>((p[0] << 8) | p[1]) : static_cast<char16_t>((p[1] << 8) | p[0]);
}

void AppendUnit(std::string& out, char16_t unit, bool bigEndian) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    if (bigEndian) {
        out += high;
        out += low;
    } else {
        out += low;
        out += high;
    }
}

}  // namespace

// Example on 16-bit wchar_t: U+1F600 minus 0x10000 is 0xF600; 0xF600 >> 10 is 0x3D, giving 0xD83D,
// and 0xF600 & 0x3FF is 0x200, giving 0xDE00.
void AppendCodePoint(std::wstring& out, char32_t cp) {
    if constexpr (sizeof(wchar_t) == 2) {
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<wchar_t>(0xD800 + (cp >> 10));
            out += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
            return;
        }
    }
    out += static_cast<wchar_t>(cp);
}

char32_t NextCodePoint(std::wstring_view text, size_t& i) {
    const char32_t unit = static_cast<char32_t>(text[i++]);
    if constexpr (sizeof(wchar_t) == 2) {
        // A high surrogate that ends the text, or is not followed by a low one, is returned alone
        // and i moves past that one unit only.
        if (unit >= 0xD800 && unit <= 0xDBFF && i < text.size()) {
            const char32_t low = static_cast<char16_t>(text[i]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                ++i;
                return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            }
        }
        return static_cast<char16_t>(unit);
    }
    return unit;
}

std::wstring Utf16BytesToWide(const char* data, size_t size, bool bigEndian) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    const size_t units = size / 2;
    std::wstring out;
    out.reserve(units);
    for (size_t i = 0; i < units; ++i) {
        const char16_t unit = UnitAt(bytes + 2 * i, bigEndian);
        if (unit < 0xD800 || unit > 0xDFFF) {
            out += static_cast<wchar_t>(unit);
            continue;
        }
        // Only a high surrogate directly followed by a low one forms a pair; anything else becomes
        // one U+FFFD and the loop resumes on the very next unit, so the unit after a lone high
        // surrogate is still decoded.
        if (unit <= 0xDBFF && i + 1 < units) {
            const char16_t low = UnitAt(bytes + 2 * (i + 1), bigEndian);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendCodePoint(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        out += static_cast<wchar_t>(0xFFFD);  // lone surrogate
    }
    // The odd byte left after the last whole unit yields one more U+FFFD.
    if (size % 2) out += static_cast<wchar_t>(0xFFFD);
    return out;
}

std::string WideToUtf16Bytes(const std::wstring& text, bool bigEndian) {
    std::string out;
    out.reserve(text.size() * 2);
    for (const wchar_t ch : text) {
        char32_t cp = static_cast<char32_t>(ch);
        if constexpr (sizeof(wchar_t) == 4) {
            // Where wchar_t holds 32 bits, values above U+10FFFF and surrogate values cannot be
            // written as UTF-16 and are written as U+FFFD.
            if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
            if (cp >= 0x10000) {
                cp -= 0x10000;
                AppendUnit(out, static_cast<char16_t>(0xD800 + (cp >> 10)), bigEndian);
                AppendUnit(out, static_cast<char16_t>(0xDC00 + (cp & 0x3FF)), bigEndian);
                continue;
            }
        }
        // Where wchar_t is 16 bits, each unit, surrogate halves included, is written out
        // unchanged.
        AppendUnit(out, static_cast<char16_t>(cp), bigEndian);
    }
    return out;
}
