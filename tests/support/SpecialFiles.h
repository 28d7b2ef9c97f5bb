// Files that are no regular files, and a limit on the process's memory, for tests of what the
// monitor does with a file it must not wait on or read whole. One backend per platform.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// Makes a FIFO at `path`. False where the file system has none (Windows, whose named pipes live
// only under "\\.\pipe\").
bool MakeFifo(const std::filesystem::path& path);

// A named pipe that this process serves while the object lives (Windows); elsewhere Served() is
// false. Name() is the pipe's path ("\\.\pipe\...").
class ServedPipe {
public:
    ServedPipe();
    ~ServedPipe();
    ServedPipe(const ServedPipe&) = delete;
    ServedPipe& operator=(const ServedPipe&) = delete;
    bool Served() const { return m_handle != nullptr; }
    const std::wstring& Name() const { return m_name; }

private:
    void* m_handle = nullptr;
    std::wstring m_name;
};

// Limits the address space of this process to `bytes` (POSIX: RLIMIT_AS), so that an allocation
// beyond it fails. False where the platform has no such limit for a process (Windows).
bool LimitAddressSpace(std::uint64_t bytes);
