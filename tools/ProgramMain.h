// The entry shape of the command-line programs: each defines ProgramMain and gets its arguments
// in UTF-8, the library's narrow text, on every platform. On Windows the arguments come from the
// wide command line (wmain), so that a folder name the ANSI code page lacks (Chinese on a Western
// system) reaches the program whole.
//
// The narrow form of std::filesystem::path is the ANSI code page on Windows, not UTF-8: paths go
// between the programs' text and std::filesystem only through the helpers below, which keep every
// character on both platforms.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/CString.h"

// The program itself: `args` are the arguments after the program's name, in UTF-8.
int ProgramMain(const std::vector<std::string>& args);

// A UTF-8 text (an argument) as a path.
std::filesystem::path PathFromUtf8(const std::string& utf8);
// A path as UTF-8 text, for printing and for the library's narrow text.
std::string Utf8(const std::filesystem::path& path);
// A path as the library's wide text.
CString WidePath(const std::filesystem::path& path);

// Files at paths of any length. std::filesystem and the file streams of the Windows build stop at
// 260 characters unless they are given the long-path form ("\\?\C:\..."); the platform layer
// reaches any path. SystemPath gives a path in the form that std::filesystem and the streams can
// open: on Windows the long-path form of a path that needs it, elsewhere the path unchanged.
// Listing a folder and copying a file go through the platform layer, since the Windows build's
// directory iterator stops at 260 characters whatever form it is given.
std::filesystem::path SystemPath(const std::filesystem::path& path);
// The names of the entries of `dir`, without "." and ".."; false when it cannot be listed.
bool ListNames(const std::filesystem::path& dir, std::vector<std::string>& names);
// Copies the file `from` to `to` (replacing it); false when it cannot be read or written.
bool CopyFileBytes(const std::filesystem::path& from, const std::filesystem::path& to);
// Takes "--code-page N" out of `args`, wherever it stands, and sets N as the code page of the text
// files that carry no byte-order mark and are not UTF-8, for the whole process
// (platform/TextCodePage.h). "" when done or absent; otherwise what is wrong, for a usage message.
std::string TakeCodePageOption(std::vector<std::string>& args);
