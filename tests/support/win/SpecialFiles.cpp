// Windows backend of tests/support/SpecialFiles.h.
#include "tests/support/SpecialFiles.h"

#include <windows.h>

#include <atomic>

bool MakeFifo(const std::filesystem::path&) {
    return false;
}

ServedPipe::ServedPipe() {
    // The process id and this counter make pipe names differ between objects of one process and
    // between processes running at once.
    static std::atomic<unsigned> counter{0};
    m_name = L"\\\\.\\pipe\\qz-monitor-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
             std::to_wstring(counter.fetch_add(1));
    const HANDLE pipe = CreateNamedPipeW(m_name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT,
                                         PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr);
    // On failure m_handle stays null, which is what Served() reports as false.
    if (pipe != INVALID_HANDLE_VALUE) m_handle = pipe;
}

ServedPipe::~ServedPipe() {
    // Closing the only handle ends the pipe, so its name is gone once the guard goes.
    if (m_handle) CloseHandle(static_cast<HANDLE>(m_handle));
}

bool LimitAddressSpace(std::uint64_t) {
    return false;
}
