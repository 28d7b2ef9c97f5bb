// POSIX backend of the declared character sets and of the text code page: the C library's iconv,
// which carries the conversion tables (GBK, GB18030, Big5, ISO-8859-x, ...).
#include "platform/CharsetDecode.h"

#include <iconv.h>

#include <cerrno>

#include "platform/TextConv.h"

namespace {

// Converts through iconv into UTF-8, then into wide text. False when iconv does not know the set.
bool DecodeWithIconv(const std::string& bytes, const char* charset, std::wstring& result, std::size_t& undecodable) {
    iconv_t cd = ::iconv_open("UTF-8", charset);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    undecodable = 0;
    std::string utf8;
    utf8.reserve(bytes.size() * 3 / 2 + 16);
    char buffer[16384];
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        const size_t rc = ::iconv(cd, &in, &inLeft, &out, &outLeft);
        utf8.append(buffer, static_cast<size_t>(out - buffer));
        if (rc != static_cast<size_t>(-1)) continue;
        if (errno == E2BIG) continue;
        // EILSEQ: a byte that starts no character of the set; EINVAL: a character cut off at the
        // end. Either way one replacement stands for the bad byte and decoding goes on after it.
        utf8 += "\xEF\xBF\xBD";
        ++undecodable;
        ++in;
        --inLeft;
        ::iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial shift state
    }
    // Flush a stateful encoding's pending output.
    char* out = buffer;
    size_t outLeft = sizeof buffer;
    ::iconv(cd, nullptr, nullptr, &out, &outLeft);
    utf8.append(buffer, static_cast<size_t>(out - buffer));
    ::iconv_close(cd);
    result = NarrowToWide(utf8);
    return true;
}

// iconv's name of a Windows code page: the pages whose name is not "CP" and the number, then
// "CP" and the number (CP936, CP950, CP1252, CP932, CP949, CP874, CP437, ...).
std::string IconvName(unsigned codePage) {
    switch (codePage) {
        case 54936:
            return "GB18030";
        case 65001:
            return "UTF-8";
        case 20932:
            return "EUC-JP";
        case 20866:
            return "KOI8-R";
        case 21866:
            return "KOI8-U";
        default:
            break;
    }
    // ISO-8859-n: code pages 28591 ... 28599, 28603 (part 13) and 28605 (part 15).
    if ((codePage >= 28591 && codePage <= 28599) || codePage == 28603 || codePage == 28605)
        return "ISO-8859-" + std::to_string(codePage - 28590);
    // Code pages that are no legacy single- or double-byte page (UTF-16, UTF-32, UTF-7) are not
    // the code page of a text without a byte-order mark.
    if (codePage == 0 || codePage == 1200 || codePage == 1201 || codePage == 12000 || codePage == 12001 ||
        codePage == 65000 || codePage > 65535)
        return std::string();
    return "CP" + std::to_string(codePage);
}

}  // namespace

bool DecodeCharset(const std::string& bytes, const std::string& charset, std::wstring& result) {
    std::size_t undecodable = 0;
    return DecodeWithIconv(bytes, charset.c_str(), result, undecodable);
}

bool DecodeCodePage(const std::string& bytes, unsigned codePage, std::wstring& result, std::size_t& undecodable) {
    const std::string name = IconvName(codePage);
    return !name.empty() && DecodeWithIconv(bytes, name.c_str(), result, undecodable);
}

bool CanDecodeCodePage(unsigned codePage) {
    const std::string name = IconvName(codePage);
    if (name.empty()) return false;
    iconv_t cd = ::iconv_open("UTF-8", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    ::iconv_close(cd);
    return true;
}

unsigned DefaultTextCodePage() {
    return 936;
}
