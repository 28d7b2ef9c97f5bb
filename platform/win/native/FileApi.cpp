// The Win32 calls behind FileApi.h.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <climits>
#include <cstddef>
#include <memory>

#include "platform/win/native/FileApi.h"

namespace native {

namespace {

// Handle is a plain void*; this is the one place it turns back into a Win32 HANDLE.
HANDLE AsHandle(Handle handle) {
    return static_cast<HANDLE>(handle);
}

// GetLastError can read 0 after a failed call; reporting ERROR_GEN_FAILURE instead keeps a caller
// that tests for 0 from taking the failure for success.
std::uint32_t LastError() {
    const DWORD error = ::GetLastError();
    return error != 0 ? error : ERROR_GEN_FAILURE;  // a failure is never reported as success
}

// Every wrapper below that returns an error code maps the Win32 BOOL through here: 0 when it
// succeeded, a nonzero code otherwise.
std::uint32_t Result(BOOL ok) {
    return ok ? 0 : LastError();
}

// Files are what the disk holds: a pipe, a console or another character device at a file's path
// (a named pipe, "CON", "COM1", "NUL") could hold a read or a write for good.
bool IsDiskFile(HANDLE handle) {
    return ::GetFileType(handle) == FILE_TYPE_DISK;
}

}  // namespace

// Each enum is mapped by its own switch onto the matching CreateFileW argument; no Sharing value
// includes FILE_SHARE_DELETE.
OpenResult OpenFileHandle(const std::wstring& path, Access access, Sharing sharing, Disposition disposition,
                          bool withDelete) {
    DWORD desired = 0;
    switch (access) {
        case Access::read:
            desired = GENERIC_READ;
            break;
        case Access::write:
            desired = GENERIC_WRITE;
            break;
        case Access::readWrite:
            desired = GENERIC_READ | GENERIC_WRITE;
            break;
    }
    // DELETE access is what RenameByHandle needs later on the same handle.
    if (withDelete) desired |= DELETE;
    DWORD share = 0;
    switch (sharing) {
        case Sharing::none:
            break;
        case Sharing::read:
            share = FILE_SHARE_READ;
            break;
        case Sharing::write:
            share = FILE_SHARE_WRITE;
            break;
        case Sharing::readWrite:
            share = FILE_SHARE_READ | FILE_SHARE_WRITE;
            break;
    }
    DWORD create = OPEN_EXISTING;
    switch (disposition) {
        case Disposition::openExisting:
            break;
        case Disposition::openAlways:
            create = OPEN_ALWAYS;
            break;
        case Disposition::createAlways:
            create = CREATE_ALWAYS;
            break;
        case Disposition::createNew:
            create = CREATE_NEW;
            break;
    }
    OpenResult result;
    const HANDLE handle = ::CreateFileW(path.c_str(), desired, share, nullptr, create, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        result.error = LastError();
        return result;
    }
    // A handle on a pipe or device is closed at once, so the caller never receives one; it sees
    // ERROR_ACCESS_DENIED instead.
    if (!IsDiskFile(handle)) {
        ::CloseHandle(handle);
        result.error = ERROR_ACCESS_DENIED;
        return result;
    }
    result.handle = handle;
    return result;
}

std::uint32_t CloseFileHandle(Handle handle) {
    return Result(::CloseHandle(AsHandle(handle)));
}

// `done` is set even when ReadFile fails, to the bytes moved before the failure; a success with
// `done` 0 is the end of the file.
std::uint32_t ReadSome(Handle handle, void* buffer, std::uint32_t count, std::uint32_t& done) {
    DWORD n = 0;
    const BOOL ok = ::ReadFile(AsHandle(handle), buffer, count, &n, nullptr);
    done = n;
    return Result(ok);
}

std::uint32_t WriteSome(Handle handle, const void* buffer, std::uint32_t count, std::uint32_t& done) {
    DWORD n = 0;
    const BOOL ok = ::WriteFile(AsHandle(handle), buffer, count, &n, nullptr);
    done = n;
    return Result(ok);
}

// Any origin other than 1 or 2 counts from the start; `position` reads 0 when the call fails.
std::uint32_t SeekHandle(Handle handle, std::int64_t offset, int origin, std::uint64_t& position) {
    DWORD method = FILE_BEGIN;
    if (origin == 1) method = FILE_CURRENT;
    if (origin == 2) method = FILE_END;
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    LARGE_INTEGER now;
    now.QuadPart = 0;
    const BOOL ok = ::SetFilePointerEx(AsHandle(handle), distance, &now, method);
    position = static_cast<std::uint64_t>(now.QuadPart);
    return Result(ok);
}

// `size` is left at 0 when GetFileSizeEx fails.
std::uint32_t HandleFileSize(Handle handle, std::uint64_t& size) {
    LARGE_INTEGER value;
    value.QuadPart = 0;
    const BOOL ok = ::GetFileSizeEx(AsHandle(handle), &value);
    size = static_cast<std::uint64_t>(value.QuadPart);
    return Result(ok);
}

std::uint32_t CutAtPosition(Handle handle) {
    return Result(::SetEndOfFile(AsHandle(handle)));
}

std::uint32_t FlushHandle(Handle handle) {
    return Result(::FlushFileBuffers(AsHandle(handle)));
}

// The buffer is the fixed header plus the name and its null; a 10-character `to` adds 22 bytes. It
// is allocated in 64-bit units so the struct, which holds a handle, is suitably aligned: 30 bytes
// take four units, 32 bytes.
std::uint32_t RenameByHandle(Handle handle, const std::wstring& to, bool replace) {
    // FILE_RENAME_INFO ends in the name, null-terminated; the system turns it into its own form.
    const std::size_t bytes = offsetof(FILE_RENAME_INFO, FileName) + (to.size() + 1) * sizeof(WCHAR);
    // SetFileInformationByHandle takes the size as a DWORD, so a larger buffer is refused before
    // it is built.
    if (bytes > ULONG_MAX) return ERROR_FILENAME_EXCED_RANGE;
    auto storage = std::make_unique<std::uint64_t[]>((bytes + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(storage.get());
    info->ReplaceIfExists = replace ? TRUE : FALSE;
    info->RootDirectory = nullptr;
    // FileNameLength is in bytes and leaves out the terminating null.
    info->FileNameLength = static_cast<DWORD>(to.size() * sizeof(WCHAR));
    to.copy(info->FileName, to.size());
    info->FileName[to.size()] = L'\0';
    return Result(::SetFileInformationByHandle(AsHandle(handle), FileRenameInfo, info, static_cast<DWORD>(bytes)));
}

std::uint32_t DeletePath(const std::wstring& path) {
    return Result(::DeleteFileW(path.c_str()));
}

std::uint32_t MovePath(const std::wstring& from, const std::wstring& to, bool replace) {
    // Without `replace` no flag is passed, so an existing target makes the move fail.
    const DWORD flags = replace ? (MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) : 0;
    return Result(::MoveFileExW(from.c_str(), to.c_str(), flags));
}

// Asks for DELETE only and shares everything, so a sharing violation can come only from another
// handle that does not share deletion; a missing file or a plain access denial reports false, and
// a successful probe handle is closed at once.
bool HeldWithoutDeleteSharing(const std::wstring& path) {
    const HANDLE handle = ::CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_SHARING_VIOLATION;
    ::CloseHandle(handle);
    return false;
}

std::uint32_t CreateIfMissing(const std::wstring& path) {
    // Attribute access only takes no part in the share-mode check: the call neither fails on a
    // file that someone holds nor keeps anyone out while it runs.
    const HANDLE handle =
        ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return LastError();
    // A pipe or device that answered the open is closed and reported as denied, matching
    // OpenFileHandle.
    const bool disk = IsDiskFile(handle);
    ::CloseHandle(handle);
    return disk ? 0 : ERROR_ACCESS_DENIED;
}

// Any failure of GetFileAttributesW, a missing file or one that cannot be queried, reads as not
// existing and not a directory.
PathAttributes QueryPath(const std::wstring& path) {
    PathAttributes result;
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return result;
    result.exists = true;
    result.directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return result;
}

std::uint32_t MakeDirectory(const std::wstring& path) {
    return Result(::CreateDirectoryW(path.c_str(), nullptr));
}

// Starts with MAX_PATH units. When the result does not fit, GetFullPathNameW returns the size
// needed with its null and the call is repeated; a 300-character result first returns 301, the
// buffer grows to 301, and the second call returns 300, which fits.
std::uint32_t FullPathName(const std::wstring& path, std::wstring& full) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
        if (n == 0) return LastError();
        if (n < buffer.size()) {
            buffer.resize(n);
            full = std::move(buffer);
            return 0;
        }
        buffer.resize(n);  // n counts the terminating null when the buffer was too small
    }
}

// Entries are appended to whatever `entries` already holds; only the name and the directory bit of
// each find record are kept.
std::uint32_t ListDirectory(const std::wstring& searchSpec, std::vector<DirectoryEntry>& entries) {
    WIN32_FIND_DATAW data;
    const HANDLE find = ::FindFirstFileExW(searchSpec.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                           FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) return LastError();
    std::uint32_t error = 0;
    do {
        entries.push_back(DirectoryEntry{data.cFileName, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (::FindNextFileW(find, &data));
    // The search ends with ERROR_NO_MORE_FILES; any other cause is returned, with the entries
    // gathered so far left in place.
    if (::GetLastError() != ERROR_NO_MORE_FILES) error = LastError();
    ::FindClose(find);
    return error;
}

// Empty input, input too long for an int length, and bytes refused by MB_ERR_INVALID_CHARS all
// give the same empty result.
std::wstring AnsiToWide(const std::string& text) {
    if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX)) return std::wstring();
    const int length = static_cast<int>(text.size());
    const int needed = ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (needed <= 0) return std::wstring();
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    if (::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(), needed) != needed)
        return std::wstring();
    return wide;
}

// Part of the atomic write's temporary file names, so writers in different processes do not pick
// the same name.
std::uint32_t CurrentProcessId() {
    return ::GetCurrentProcessId();
}

}  // namespace native
