// The backend of DecodeText and of the text code page (TextCodePage.h) for character sets other
// than UTF-8 and UTF-16: iconv on POSIX, Windows code pages (MultiByteToWideChar) on Windows.
// Internal to the platform layer.
#pragma once

#include <cstddef>
#include <string>

// Decodes `bytes` in the character set `charset` (an upper-case name such as "GBK", "BIG5",
// "ISO-8859-1"). Bytes that do not belong to the set each become U+FFFD and decoding goes on with
// the next byte. False when the set is not known; `result` is then left as it was.
bool DecodeCharset(const std::string& bytes, const std::string& charset, std::wstring& result);

// Decodes `bytes` in the Windows code page `codePage` (936, 950, 1252, 54936, 65001, ...), with
// the same replacement; `undecodable` receives the number of bytes replaced. False, with `result`
// left as it was, when the system cannot decode that code page.
bool DecodeCodePage(const std::string& bytes, unsigned codePage, std::wstring& result, std::size_t& undecodable);

// Whether DecodeCodePage can decode `codePage`.
bool CanDecodeCodePage(unsigned codePage);

// The text code page when no tool has set one: the system's ANSI code page on Windows, 936 on
// POSIX.
unsigned DefaultTextCodePage();
