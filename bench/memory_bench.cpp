// The monitor's memory under traffic.
//
// An hour of heavy traffic: a simulated hour is 360 sampling periods of 10 simulated seconds;
// each period 12 000 messages (600 requests and 600 replies a second, over 40 request types, a
// tenth of them push traffic) go through the capture, then the sampler, running with a short real
// period, takes its sample and analyses the batches. The resident memory of the process after the
// hour must stay within 2 MB of its level after the first simulated minute.
//
// Traffic beyond what the capture holds, whose peak resident memory must stay within 24 MiB of
// the level before it: the traffic's bound (10 MiB of records in the capture's buffers and
// batches, 6 MiB more while the analysis groups full batches, some 0.6 MiB of statistics) and
// what the allocator keeps of the storage freed as the buffers grew:
// - unanswered requests: 4 million requests to a server that never replies, the sampler running;
// - bursts: 5 bursts of 1.6 million messages (800 000 requests and their replies), each arriving
//   while the sampler is held back, which then analyses what the capture kept.
//
// Run: ninja -C build bench/memory_bench && build/bench/memory_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "host/HostEnvironment.h"
#include "host/ObjectManager.h"
#include "platform/System.h"
#include "platform/TextConv.h"
#include "platform/Timer.h"
#include "shell/MonitorControl.h"

// The monitor's friend for private access; this program links no test support, so the name is
// free here.
struct MonitorTestAccess {
    static std::int32_t SampleCount(CMonitorControl& m) {
        std::lock_guard<std::recursive_mutex> lock(m.m_csLock);
        return m.m_nSampleCount;
    }
    // Held, it keeps the sampler from analysing: the sample waits for it.
    static std::recursive_mutex& StatisticsLock(CMonitorControl& m) { return m.m_csLock; }
    static double Dropped(CMonitorControl& m) {
        return static_cast<double>(m.m_nTransSendDropped.load() + m.m_nTransRecvDropped.load());
    }
};

namespace {

constexpr int kMessagesPerSecond = 1200;
constexpr int kSecondsPerSample = 10;
constexpr int kSamplesPerMinute = 60 / kSecondsPerSample;
constexpr int kSamplesPerHour = 3600 / kSecondsPerSample;
constexpr long kTrafficBoundKilobytes = 24 * 1024;

// A figure of /proc/self/status in kilobytes: "VmRSS:" the resident memory, "VmHWM:" its peak.
long StatusKilobytes(const char* name) {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == name) {
            status >> value;
            return value;
        }
        status.ignore(1 << 16, '\n');
    }
    return -1;
}

long ResidentKilobytes() {
    return StatusKilobytes("VmRSS:");
}

// Makes the peak ("VmHWM") start again from the resident memory of now.
void ResetResidentPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

void PublishPeriod(MessagePublisher& bus, int period, std::uint32_t& seed) {
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    const int pairs = kMessagesPerSecond * kSecondsPerSample / 2;
    for (int i = 0; i < pairs; ++i) {
        const int ms = (period * kSecondsPerSample * 1000 + i * 1000 * kSecondsPerSample / pairs) % 60000;
        TRANS_INFO send{};
        send.nSerial = period * pairs + i + 1;
        send.nReqType = 2000 + static_cast<int>(next() % 40);
        send.nTimeStamp = ms;
        send.nSize = 48 + static_cast<int>(next() % 200);
        send.bPush = i % 10 == 9;
        TRANS_INFO reply = send;
        reply.nTimeStamp = (ms + 20 + static_cast<int>(next() % 300)) % 60000;
        reply.nSize = 256 + static_cast<int>(next() % 8000);
        bus.publish(L"TransInfoSend", boost::any(&send));
        bus.publish(L"TransInfoRecv", boost::any(reply));
    }
}

// Waits until the sampler has taken `count` samples; false after 10 seconds without one.
bool WaitForSample(CMonitorControl& monitor, std::int32_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (MonitorTestAccess::SampleCount(monitor) < count)
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        else
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    return true;
}

// A host installation in a scratch folder with the plug-in started, sampling every 2 ms of real
// time; stopped and removed again by the destructor.
class RunningMonitor {
public:
    RunningMonitor()
        : m_dir(std::filesystem::temp_directory_path() / ("memory_bench_" + std::to_string(std::random_device{}()))) {
        std::filesystem::create_directories(m_dir);
        SetExecutableDirOverride(NarrowToWide(m_dir.string()));
        m_host = std::make_unique<HostEnvironment>();
        CWaitableTimer::SetDueTimeScaleForTesting(0.0002);
        QZLibInitialize();
        m_monitor = static_cast<CMonitorControl*>(CQZObjectManager::Get(L"CMonitorControl"));
    }
    ~RunningMonitor() {
        QZLibDestroy();
        CWaitableTimer::SetDueTimeScaleForTesting(1.0);
        m_host.reset();
        SetExecutableDirOverride(CString());
        std::filesystem::remove_all(m_dir);
    }
    RunningMonitor(const RunningMonitor&) = delete;
    RunningMonitor& operator=(const RunningMonitor&) = delete;
    CMonitorControl& Monitor() { return *m_monitor; }
    MessagePublisher& Publisher() { return m_host->Publisher(); }

private:
    std::filesystem::path m_dir;
    std::unique_ptr<HostEnvironment> m_host;
    CMonitorControl* m_monitor = nullptr;
};

void BM_MemoryOverAnHourOfTraffic(benchmark::State& state) {
    for (auto _ : state) {
        RunningMonitor running;
        CMonitorControl* monitor = &running.Monitor();
        MessagePublisher& bus = running.Publisher();
        std::uint32_t seed = 2024;
        const std::int32_t first = MonitorTestAccess::SampleCount(*monitor);
        long afterMinute = 0;
        for (int period = 0; period < kSamplesPerHour; ++period) {
            PublishPeriod(bus, period, seed);
            if (!WaitForSample(*monitor, first + period + 1)) {
                state.SkipWithError("the sampler took no sample");
                break;
            }
            if (period + 1 == kSamplesPerMinute) afterMinute = ResidentKilobytes();
        }
        const long afterHour = ResidentKilobytes();
        state.counters["rss_minute_kB"] = static_cast<double>(afterMinute);
        state.counters["rss_hour_kB"] = static_cast<double>(afterHour);
        state.counters["growth_kB"] = static_cast<double>(afterHour - afterMinute);
        state.counters["messages"] = static_cast<double>(kSamplesPerHour) * kMessagesPerSecond * kSecondsPerSample;
        if (afterHour - afterMinute > 2048) state.SkipWithError("resident memory grew by more than 2 MB");
    }
}
BENCHMARK(BM_MemoryOverAnHourOfTraffic)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Reports the peak growth of resident memory since `before` against the traffic's bound.
void ReportPeak(benchmark::State& state, CMonitorControl& monitor, long before, double messages) {
    const long peak = StatusKilobytes("VmHWM:");
    state.counters["rss_before_kB"] = static_cast<double>(before);
    state.counters["peak_growth_kB"] = static_cast<double>(peak - before);
    state.counters["rest_growth_kB"] = static_cast<double>(ResidentKilobytes() - before);
    state.counters["messages"] = messages;
    state.counters["dropped"] = MonitorTestAccess::Dropped(monitor);
    if (peak - before > kTrafficBoundKilobytes) {
        static std::string message;
        message =
            "the peak resident memory grew by " + std::to_string(peak - before) + " kB, more than the traffic's bound";
        state.SkipWithError(message.c_str());
    }
}

void BM_MemoryWithUnansweredRequests(benchmark::State& state) {
    constexpr int kRequests = 4000000;
    for (auto _ : state) {
        RunningMonitor running;
        const long before = ResidentKilobytes();
        ResetResidentPeak();
        for (int i = 0; i < kRequests; ++i) {
            TRANS_INFO send{i + 1, 2000 + i % 40, (i / 100) % 60000, 64, false};
            running.Publisher().publish(L"TransInfoSend", boost::any(&send));
        }
        ReportPeak(state, running.Monitor(), before, kRequests);
    }
}
BENCHMARK(BM_MemoryWithUnansweredRequests)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_MemoryUnderBursts(benchmark::State& state) {
    constexpr int kBursts = 5;
    constexpr int kPairsPerBurst = 800000;
    for (auto _ : state) {
        RunningMonitor running;
        CMonitorControl& monitor = running.Monitor();
        const long before = ResidentKilobytes();
        ResetResidentPeak();
        for (int burst = 0; burst < kBursts; ++burst) {
            const std::int32_t samples = MonitorTestAccess::SampleCount(monitor);
            {
                std::lock_guard<std::recursive_mutex> heldBack(MonitorTestAccess::StatisticsLock(monitor));
                for (int i = 0; i < kPairsPerBurst; ++i) {
                    const int ms = (i / 100) % 60000;
                    TRANS_INFO send{burst * kPairsPerBurst + i + 1, 2000 + i % 40, ms, 64, false};
                    TRANS_INFO reply = send;
                    reply.nTimeStamp = (ms + 25) % 60000;
                    reply.nSize = 1024;
                    running.Publisher().publish(L"TransInfoSend", boost::any(&send));
                    running.Publisher().publish(L"TransInfoRecv", boost::any(reply));
                }
            }
            if (!WaitForSample(monitor, samples + 2)) {
                state.SkipWithError("the sampler took no sample");
                break;
            }
        }
        ReportPeak(state, monitor, before, 2.0 * kBursts * kPairsPerBurst);
    }
}
BENCHMARK(BM_MemoryUnderBursts)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
