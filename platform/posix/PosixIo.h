// Helpers shared by the POSIX file code: the one translation of errno into the cause numbers of
// CFileException, complete writes, and the file-size signal. Internal to the platform layer.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

// The CFileException cause for a failed system call's errno.
int ErrnoToFileCause(int error);

// Makes a write beyond the process's file-size limit (RLIMIT_FSIZE) fail with EFBIG instead of
// killing the process with SIGXFSZ. Done once per process, and only when nobody has installed a
// handler of their own. Every path that writes files calls it before writing.
void IgnoreFileSizeSignal();

// Writes all `size` bytes, continuing after partial writes and interruptions. Returns 0, or the
// errno of the write that failed.
int WriteAllBytes(int fd, const void* data, size_t size);

// Opens `path` with the open(2) `flags` (`mode` for a file the open creates) so that the open
// itself cannot block, and keeps the descriptor only when it is a regular file: a FIFO holds a
// plain open (or a later read) until another process opens its other end, and a device can hold
// it for good. O_NONBLOCK is cleared again once the file is known to be regular. Returns the
// descriptor, or -1 with `error` set: the open's errno (ENXIO for a FIFO opened for writing that
// nobody reads), EISDIR for a directory, EACCES for anything else that is not a regular file.
// `info` (when given) receives the file's status.
int OpenRegularFile(const std::string& path, int flags, mode_t mode, int& error, struct stat* info = nullptr);

// Reads a whole file into `text`. Kernel files (/proc, /sys) report no size, so this reads until
// the end instead of trusting the length. False when the file cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& text);
