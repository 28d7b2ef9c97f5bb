// The path helpers of ProgramMain.h, apart from the entry point so that code shared with tests and
// benchmarks can use them.
#include "platform/File.h"
#include "platform/TextConv.h"
#include "tools/ProgramMain.h"

std::filesystem::path PathFromUtf8(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// A path in the long-path form is shown (and handed to the library) in its plain form.
std::string Utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    std::string utf8(text.begin(), text.end());
#ifdef _WIN32
    if (utf8.rfind("\\\\?\\UNC\\", 0) == 0) return "\\\\" + utf8.substr(8);
    if (utf8.rfind("\\\\?\\", 0) == 0) return utf8.substr(4);
#endif
    return utf8;
}

CString WidePath(const std::filesystem::path& path) {
    return CString(NarrowToWide(Utf8(path)));
}

std::filesystem::path SystemPath(const std::filesystem::path& path) {
#ifdef _WIN32
    // The platform layer's own form of the path: the long-path form where the full path is longer
    // than Windows takes without it.
    return PathFromUtf8(NativePath(WidePath(path)));
#else
    return path;
#endif
}

bool ListNames(const std::filesystem::path& dir, std::vector<std::string>& names) {
    names.clear();
    CFileFind find;
    // Every folder that can be listed holds "." and "..": no entry at all means no listing.
    bool more = find.FindFile(WidePath(dir) + L"\\*");
    if (!more) return false;
    while (more) {
        more = find.FindNextFile();
        if (!find.IsDots()) names.push_back(WideToNarrow(find.GetFileName()));
    }
    return true;
}

bool CopyFileBytes(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::string bytes;
    return ReadFileBytes(WidePath(from), bytes) && WriteFileBytesAtomic(WidePath(to), bytes);
}
