// POSIX backend of tests/support/SpecialFiles.h.
#include "tests/support/SpecialFiles.h"

#include <sys/resource.h>
#include <sys/stat.h>

bool MakeFifo(const std::filesystem::path& path) {
    // The umask reduces the 0666 mode, and mkfifo fails, giving false, when anything already
    // exists at the path.
    return ::mkfifo(path.c_str(), 0666) == 0;
}

ServedPipe::ServedPipe() = default;
ServedPipe::~ServedPipe() = default;

bool LimitAddressSpace(std::uint64_t bytes) {
    struct rlimit limit;
    if (::getrlimit(RLIMIT_AS, &limit) != 0) return false;
    // Only the soft limit moves; the hard limit read above is kept, and setrlimit refuses a soft
    // limit above it.
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    return ::setrlimit(RLIMIT_AS, &limit) == 0;
}
