// Case-insensitive comparison of names (profile sections and keys, file name patterns).
//
// Names compare as Windows compares them: by their upper case, one character at a time through the
// simple upper-case mapping. Folding to lower case instead would differ for the few characters
// whose upper case is not unique: the Kelvin sign U+212A is its own upper case, so it does not
// equal 'k' (whose upper case is 'K'), although both lower to 'k'.
//
// Folding must not depend on the process locale: a host that never calls setlocale runs in the
// "C" locale, whose towupper() folds ASCII only. The fold uses the C library's UTF-8 locale when
// the system has one (Unicode simple case mapping) and ASCII folding otherwise. Internal to the
// platform layer.
#pragma once

#include <string>

wchar_t FoldCase(wchar_t ch);
bool EqualsNoCase(const std::wstring& a, const std::wstring& b);
