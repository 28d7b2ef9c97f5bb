// What the host must never pay for: a file the monitor would wait on for good (a FIFO where it
// opens a file), stored files far beyond any real size read under an address-space limit, and an
// error (a failed allocation) inside each kind of call the host makes. Each case that could hang
// or end its process runs in a child process with a time limit.
#include <gtest/gtest.h>

#include <atomic>
#include <boost/any.hpp>
#include <boost/tuple/tuple.hpp>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <thread>

#include "host/HostEnvironment.h"
#include "host/ObjectManager.h"
#include "platform/ProcessInfo.h"
#include "platform/System.h"
#include "platform/Timer.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileBytes.h"
#include "tests/support/MonitorConfigWriter.h"
#include "tests/support/MonitorTestAccess.h"
#include "tests/support/OpLogTestUtil.h"
#include "tests/support/SpecialFiles.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kDay = 4706;

// The files the monitor opens at start-up or on a host message, relative to the host folder.
const char* const kOpenedFiles[] = {"Config/MonitorConfig.xml",  "Data/MONDAT/DATA4706", "Data/MONDAT/DATB4706",
                                    "Data/MONDAT/DATC",          "Data/MONDAT/LOCK",     "config/ServerSpeedTest.ini",
                                    "config/SpeedTestServer.ini"};

// One round of host calls: start the monitor, every message it handles, a command, a sample,
// shut it down. Returns what reached the host, "" when nothing did. `failing`, when given, is
// set once the monitor has started.
std::string HostSession(HostEnvironment& host, std::atomic<bool>* failing = nullptr) {
    try {
        QZLibInitialize();
        if (failing) *failing = true;
        MessagePublisher& bus = host.Publisher();
        bus.publish(L"WorkspaceChanged", boost::any(boost::make_tuple(CString(L"Quotes"), CString())));
        bus.publish(L"MenuCommand", boost::any(CString(L"\\\\系统\\连接")));
        bus.publish(L"PopupMenuOpen", boost::any(0));
        host.Commands().excute(L"OpenQuote", L"600000");
        TRANS_INFO send{1, 2001, 100, 64, false};
        bus.publish(L"TransInfoSend", boost::any(&send));
        bus.publish(L"TransInfoRecv", boost::any(TRANS_INFO{1, 2001, 130, 512, false}));
        bus.publish(L"MonitorServerInfo", boost::any(MONITOR_SERVER_INFO{L"quote.example", FALSE, L"09:30:00", 1}));
        bus.publish(L"MoniterServerProfileVersion", boost::any(7));
        std::this_thread::sleep_for(std::chrono::milliseconds(30));  // a few samples at 5 ms
        QZLibDestroy();
    } catch (const std::exception& e) {
        return std::string("an exception reached the host: ") + e.what();
    } catch (...) {
        return "an exception of unknown type reached the host";
    }
    return std::string();
}

// Runs the child role and returns "" when it ended well within the time, or what went wrong.
std::string RunRole(const std::string& role, const ChildEnvironment& environment = {}) {
    auto child = StartRole("HostSafety.ChildRole", role, environment);
    if (!child->Started()) return "the child did not start";
    if (!child->Wait(20000)) {
        child->Kill();
        return "the host was held for 20 seconds";
    }
    if (child->ExitCode() != 0)
        return "the child ended with " + std::to_string(child->ExitCode()) + ": " + child->Out() +
               child->Err().substr(0, 1500);
    return std::string();
}

}  // namespace

TEST(HostSafety, ChildRole) {
    SKIP_UNLESS_CHILD_ROLE(role);
    ScratchHost scratch;
    TestClock clock;
    clock.SetDay(kDay);
    CWaitableTimer::SetDueTimeScaleForTesting(0.0005);  // a sample every 5 ms
    ASSERT_TRUE(WriteMonitorConfig(scratch.Dir(), {{L"MenuCommand", 1, {}, {}}, {L"PopupMenuOpen", 5, {}, {}}}));
    fs::create_directories(scratch.Dir() / "config");
    fs::create_directories(scratch.DataDir());
    if (role.rfind("fifo ", 0) == 0) {
        const fs::path place = scratch.Dir() / role.substr(5);
        fs::remove(place);
        if (!MakeFifo(place)) std::_Exit(2);
    } else if (role == "oversized") {
        // Sparse: 512 MB each at no cost in disk, beyond the 1 GB address space once widened.
        constexpr std::uintmax_t kSize = std::uintmax_t{512} << 20;
        WriteAll(scratch.Dir() / "config/SpeedTestServer.ini", "[ConfigServer]\r\nAddress=http://127.0.0.1:9/\r\n");
        WriteAll(scratch.Dir() / "config/ServerSpeedTest.ini", "[ServerSpeedTest]\r\nVersion=1\r\n");
        for (const char* name :
             {"Config/MonitorConfig.xml", "config/ServerSpeedTest.ini", "config/SpeedTestServer.ini"})
            fs::resize_file(scratch.Dir() / name, kSize);
            // Under AddressSanitizer the limit is its allocator's (set by the parent): its shadow
            // memory takes more address space than any limit would leave.
#ifndef __SANITIZE_ADDRESS__
        if (!LimitAddressSpace(std::uint64_t{1} << 30)) std::_Exit(2);
#endif
    } else {
        std::_Exit(2);
    }
    HostEnvironment host;
    const std::string reached = HostSession(host);
    std::fputs(reached.c_str(), stdout);
    std::fflush(stdout);
    std::_Exit(reached.empty() ? 0 : 1);
}

TEST(HostSafety, AFifoWhereTheMonitorOpensAFileHoldsNothing) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no FIFO in the file system (named pipes live under \\\\.\\pipe\\ only); "
                    "platform_file_test refuses a named pipe and a device";
#endif
    for (const char* place : kOpenedFiles) {
        SCOPED_TRACE(place);
        EXPECT_EQ(RunRole(std::string("fifo ") + place), "");
    }
}

TEST(HostSafety, StoredFilesOfHalfAGigabyteAreRefusedUnderAGigabyteOfAddressSpace) {
#ifdef _WIN32
    GTEST_SKIP() << "no address-space limit for one process here; platform_file_test checks the size limit";
#endif
    ChildEnvironment environment;
#ifdef __SANITIZE_ADDRESS__
    const char* options = std::getenv("ASAN_OPTIONS");
    environment.push_back({"ASAN_OPTIONS", std::string(options ? options : "") + ":max_allocation_size_mb=1024"});
#endif
    EXPECT_EQ(RunRole("oversized", environment), "");
}

TEST(HostSafety, AnErrorInsideACallEndsThatStepOnly) {
    ScratchHost scratch;
    ASSERT_TRUE(WriteMonitorConfig(scratch.Dir(), {{L"MenuCommand", 1, {}, {}}, {L"PopupMenuOpen", 5, {}, {}}}));
    CWaitableTimer::SetDueTimeScaleForTesting(0.0005);
    // From the moment it is switched on, the clock and the process readings fail as an allocation
    // fails, in every handler, the post-executor, each sample and the steps of the shutdown.
    struct Restore {
        ~Restore() {
            SetCurrentTimeForTesting(nullptr);
            SetProcessMemoryInfoForTesting(nullptr);
            CWaitableTimer::SetDueTimeScaleForTesting(1.0);
        }
    } restore;
    std::atomic<bool> failing{false};
    SetCurrentTimeForTesting([&failing]() -> std::int64_t {
        if (failing) throw std::bad_alloc();
        return 1700000000;
    });
    SetProcessMemoryInfoForTesting([&failing](std::uint64_t&, std::uint64_t&) -> bool { throw std::bad_alloc(); });

    HostEnvironment host;
    failing = true;
    EXPECT_EQ(HostSession(host), "") << "with the monitor failing from its start";
    failing = false;
    EXPECT_EQ(HostSession(host, &failing), "") << "with the monitor failing after a good start";
    failing = false;
    // A payload of the wrong type still reaches the host.
    QZLibInitialize();
    EXPECT_THROW(host.Publisher().publish(L"MenuCommand", boost::any(42)), boost::bad_any_cast);
    QZLibDestroy();
}
