// The system's locale-independent upper-case mapping, for platform/win/CaseFold.cpp. Only this
// header's .cpp meets <windows.h>.
#pragma once

#include <string>

namespace native {

// LCMapStringEx with the invariant locale and LCMAP_UPPERCASE (Unicode simple case mapping):
// `text` upper-cased unit for unit. False, with `text` unchanged, when the system could not map it
// to a text of the same length.
bool InvariantUpperInPlace(std::wstring& text);

}  // namespace native
