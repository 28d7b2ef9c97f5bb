// Text files that say nothing of their encoding: neither a byte-order mark nor a declaration.
//
// Such text is UTF-8 when it is valid UTF-8, and otherwise in the "text code page": the ANSI code
// page of the Windows machine that wrote it. A Chinese terminal's own headers and profile files
// are GBK (code page 936); a profile file that the system's profile API wrote on such a machine
// is too. UTF-8 is tried first because it is what we write, and text in a double-byte code page is
// practically never valid UTF-8.
//
// The text code page is, by default, the system's ANSI code page on Windows (GetACP) and 936 on
// POSIX, where the system's own narrow text is UTF-8 by design and legacy text comes from a
// Windows machine, most often a Chinese one. A tool sets another one for the whole process (its
// --code-page option); tests use TextCodePageScope. Reading only: every text we write is UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/WinTypes.h"

// The code page that text without a byte-order mark or declaration is read in when it is not
// valid UTF-8.
QZ_HOST_API unsigned GetTextCodePage();
// Sets it for the whole process (0: the default again). False, changing nothing, for a code page
// this system cannot decode. Thread-safe; meant to be called once, before any file is read.
QZ_HOST_API bool SetTextCodePage(unsigned codePage);

// Sets the text code page for its lifetime and restores the one before it.
class QZ_HOST_API TextCodePageScope {
public:
    explicit TextCodePageScope(unsigned codePage);
    ~TextCodePageScope();
    TextCodePageScope(const TextCodePageScope&) = delete;
    TextCodePageScope& operator=(const TextCodePageScope&) = delete;

private:
    unsigned m_previous;
};

// Whether `bytes` are well-formed UTF-8 (no overlong forms, surrogates or codes above U+10FFFF).
QZ_HOST_API bool IsUtf8(const std::string& bytes);

// Text without a byte-order mark or declaration, decoded as above. Bytes that are no character
// of the encoding used each become U+FFFD; `undecodable`, when given, receives their number.
QZ_HOST_API std::wstring DecodeUndeclaredText(const std::string& bytes, std::size_t* undecodable = nullptr);

// The lines of a text file, for readers that go line by line and say where a line went wrong.
struct TextLine {
    std::wstring text;         // without its line end ("\n", "\r\n")
    bool undecodable = false;  // some bytes of the line were no character of the file's encoding
};
// Splits and decodes the bytes of a text file: UTF-8 or UTF-16 after a byte-order mark, otherwise
// as DecodeUndeclaredText decides for the whole file. A last line without a line end counts; an
// empty text has no lines. `encoding`, when given, receives the encoding used, in words ("UTF-8",
// "UTF-16", "code page 936"), for messages about the lines.
QZ_HOST_API std::vector<TextLine> DecodeTextLines(const std::string& bytes, std::string* encoding = nullptr);
