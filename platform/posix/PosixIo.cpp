// errno translation, opens that cannot block, complete writes and the file-size signal of the
// POSIX file code.
#include "platform/posix/PosixIo.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "platform/File.h"

int ErrnoToFileCause(int error) {
    switch (error) {
        case 0:
            return CFileException::none;
        case ENOENT:
            return CFileException::fileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case EINVAL:
        case ELOOP:
            return CFileException::badPath;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ENXIO:  // a FIFO opened for writing without a reader, a device that is not there
        case ENODEV:
        case EEXIST:
        case ETXTBSY:
            return CFileException::accessDenied;
        case EMFILE:
        case ENFILE:
            return CFileException::tooManyOpenFiles;
        case EWOULDBLOCK:
            return CFileException::sharingViolation;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return CFileException::diskFull;
        case EIO:
            return CFileException::hardIO;
        case EBADF:
            return CFileException::invalidFile;
        default:
            return CFileException::genericException;
    }
}

void IgnoreFileSizeSignal() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current {};
        // When the current disposition cannot even be read, nothing is changed and no later call
        // tries again, since the once flag is already spent.
        if (::sigaction(SIGXFSZ, nullptr, &current) != 0) return;
        // With SA_SIGINFO set, the handler lives in sa_sigaction, so sa_handler alone says
        // nothing; any handler or SIG_IGN already in place is left as it is.
        if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL) {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            sigemptyset(&ignore.sa_mask);
            ::sigaction(SIGXFSZ, &ignore, nullptr);
        }
    });
}

int WriteAllBytes(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // Without this return a write that keeps accepting zero bytes would loop forever. For
        // example, size 10 and a write of 4 move p by 4 and leave 6 for the next turn.
        if (n == 0) return ENOSPC;  // a regular file that accepts nothing is full
        p += n;
        size -= static_cast<size_t>(n);
    }
    return 0;
}

int OpenRegularFile(const std::string& path, int flags, mode_t mode, int& error, struct stat* info) {
    int fd;
    do {
        // O_NONBLOCK is added to the caller's flags only for the open itself, and an interrupted
        // open is simply retried.
        fd = ::open(path.c_str(), flags | O_NONBLOCK, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    struct stat st;
    error = 0;
    // The type is checked on the open descriptor, not on the path again, so the file judged is the
    // one actually held even if the path changes meanwhile.
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (S_ISDIR(st.st_mode))
        error = EISDIR;
    else if (!S_ISREG(st.st_mode))
        error = EACCES;
    else {
        // Blocking is restored so later reads and writes wait as usual; a failure here rejects the
        // file like a wrong type.
        const int status = ::fcntl(fd, F_GETFL);
        if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) error = errno;
    }
    // Every rejection closes the descriptor first, so a -1 result never leaves one open.
    if (error != 0) {
        ::close(fd);
        return -1;
    }
    if (info) *info = st;
    return fd;
}

bool ReadWholeFile(const std::string& path, std::string& text) {
    text.clear();
    int error = 0;
    const int fd = OpenRegularFile(path, O_RDONLY | O_CLOEXEC, 0, error);
    if (fd < 0) return false;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // A read error returns false, but text keeps whatever was read before it.
        if (n <= 0) {
            ::close(fd);
            return n == 0;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
}
