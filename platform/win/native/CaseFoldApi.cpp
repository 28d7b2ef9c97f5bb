// The Win32 call behind CaseFoldApi.h.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <climits>

#include "platform/win/native/CaseFoldApi.h"

namespace native {

// Upper-cases in place through LCMapStringEx; empty text needs no call and counts as success.
bool InvariantUpperInPlace(std::wstring& text) {
    if (text.empty()) return true;
    // LCMapStringEx counts in int, so longer text is refused rather than cut.
    if (text.size() > static_cast<size_t>(INT_MAX)) return false;
    const int length = static_cast<int>(text.size());
    // Mapping into a separate buffer keeps `text` unchanged on every failure.
    std::wstring upper(text.size(), L'\0');
    const int n = ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, text.data(), length, upper.data(), length,
                                  nullptr, nullptr, 0);
    if (n != length) return false;
    text = std::move(upper);
    return true;
}

}  // namespace native
