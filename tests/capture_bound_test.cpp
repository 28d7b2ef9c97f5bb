// The bound on what the traffic capture and its analysis hold: a server that never replies, a
// burst between two samples and a stream of ever new request types stay within the figures the
// README gives, what is dropped to stay there is counted in the statistics report, and traffic
// within the bound is counted as it always was.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

#include "host/Markup.h"
#include "platform/TextConv.h"
#include "tests/support/StatsFileFixture.h"

using A = MonitorTestAccess;

bool operator==(const TRANS_STAT& a, const TRANS_STAT& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void PrintTo(const TRANS_STAT& s, std::ostream* os) {
    *os << "{" << s.nSum << ", " << s.nTime << ", " << s.nSendSize << ", " << s.nRecvSize << ", " << s.nSumNone << ", "
        << s.nTimeNone << ", " << s.nSendSizeNone << ", " << s.nRecvSizeNone << "}";
}

namespace {

// The README's figures: a capture buffer or batch holds at most kMaxRecords records and never
// more storage than that; an analysed batch keeps at most kKeptRecords of storage; a statistics
// map takes at most kMaxRequestTypes request types.
constexpr size_t kMaxRecords = 131072;
constexpr size_t kKeptRecords = 65536;
constexpr size_t kMaxRequestTypes = 4096;

class CaptureBound : public StatsFileTest {
protected:
    // A request and its reply 25 ms later.
    void Send(std::int32_t type, std::int32_t serial) {
        TRANS_INFO record{serial, type, serial % 50000, 10, false};
        A::GetTransInfoSend(monitor, boost::any(&record));
    }
    void Recv(std::int32_t type, std::int32_t serial) {
        A::GetTransInfoRecv(monitor, boost::any(TRANS_INFO{serial, type, serial % 50000 + 25, 20, false}));
    }
    std::vector<std::vector<TRANS_INFO>*> Vectors() {
        return {&A::m_vecSendInfo(monitor), &A::m_vecSendBatch(monitor), &A::m_vecRecvInfo(monitor),
                &A::m_vecRecvBatch(monitor)};
    }
    // Checks the storage of every buffer and batch against the bound; returns their total in records.
    size_t Storage() {
        size_t total = 0;
        for (const auto* records : Vectors()) {
            EXPECT_LE(records->capacity(), kMaxRecords);
            total += records->capacity();
        }
        return total;
    }
    // The "Dropped" element of the report written now, as "Send=n,Recv=n"; empty when absent.
    std::wstring Dropped() {
        WriteText("<ROOT/>");
        A::OutputSys_TransInfo(monitor);
        CMarkup markup;
        if (!markup.Load(NarrowToWide(file.string())) || !markup.FindElem(L"ROOT")) return L"<no report>";
        markup.IntoElem();
        if (!markup.FindElem(L"TransInfo")) return L"<no TransInfo>";
        markup.IntoElem();
        if (!markup.FindElem(L"Dropped")) return L"";
        markup.IntoElem();
        return DumpElements(markup);
    }
    // `pairs` requests and replies of type 5 arrive while both batches wait for the sampler,
    // which then analyses them; a request and reply of type 6 cut the next batches, which the
    // sampler analyses in turn.
    void BurstBetweenTwoSamples(size_t pairs) {
        for (std::int32_t serial = 1; serial <= 800; ++serial) Send(5, serial);
        Recv(5, 1);
        ASSERT_EQ(A::m_bRecvBatchReady(monitor).load(), 1);
        for (size_t i = 0; i < pairs; ++i) {
            Send(5, static_cast<std::int32_t>(1000 + i));
            Recv(5, static_cast<std::int32_t>(1000 + i));
        }
        EXPECT_LE(Storage() * sizeof(TRANS_INFO), 20u << 20);
        A::AnalyseTransInfo(monitor);
        Send(6, 1);
        Recv(6, 1);
        A::AnalyseTransInfo(monitor);
        // The peak is given back once the burst is analysed.
        EXPECT_LE(Storage(), 4 * kKeptRecords);
    }
    static TRANS_STAT Pairs(std::int32_t count) { return TRANS_STAT{count, 25 * count, 10 * count, 20 * count}; }
};

TEST_F(CaptureBound, AServerThatNeverRepliesCostsNoMoreThanTheBound) {
    // 800 requests cut the send batch; without a reply no receive batch is cut, the analysis never
    // runs, and every later request waits in the send buffer.
    const size_t requests = 800 + kMaxRecords + 1000;
    for (size_t i = 0; i < requests; ++i) Send(5, static_cast<std::int32_t>(i + 1));
    EXPECT_EQ(A::m_vecSendBatch(monitor).size(), 800u);
    EXPECT_EQ(A::m_vecSendInfo(monitor).size(), kMaxRecords);
    EXPECT_LE(Storage() * sizeof(TRANS_INFO), 10u << 20);
    EXPECT_EQ(Dropped(), L"Send=1000,Recv=0");

    // The server answers at last: the waiting batch is paired and the count of drops stays.
    Recv(5, 1);
    A::AnalyseTransInfo(monitor);
    EXPECT_EQ(A::m_mapNormalStat(monitor)[5], Pairs(1));
    EXPECT_EQ(Dropped(), L"Send=1000,Recv=0");
}

TEST_F(CaptureBound, ABurstWithinTheBoundIsCountedWhole) {
    BurstBetweenTwoSamples(kMaxRecords - 1);  // the request of type 6 fills the send buffer
    EXPECT_EQ(A::m_mapNormalStat(monitor)[5], Pairs(kMaxRecords));
    EXPECT_EQ(A::m_mapNormalStat(monitor)[6], Pairs(1));
    EXPECT_EQ(Dropped(), L"");
}

TEST_F(CaptureBound, ABurstBeyondTheBoundDropsWhatFindsTheBuffersFull) {
    BurstBetweenTwoSamples(kMaxRecords + 1000);
    EXPECT_EQ(A::m_mapNormalStat(monitor)[5], Pairs(1 + kMaxRecords));
    EXPECT_EQ(A::m_mapNormalStat(monitor).count(6), 0u);  // both records of type 6 found full buffers
    EXPECT_EQ(Dropped(), L"Send=1001,Recv=1001");
}

TEST_F(CaptureBound, RequestTypesBeyondTheBoundAreDroppedAndCounted) {
    // One pair and one push receive of each of 100 more types than a statistics map takes.
    std::vector<TRANS_INFO> sends, recvs;
    for (std::int32_t type = 0; type < static_cast<std::int32_t>(kMaxRequestTypes) + 100; ++type) {
        sends.push_back(TRANS_INFO{1, type, 0, 10, false});
        recvs.push_back(TRANS_INFO{1, type, 25, 20, false});
        recvs.push_back(TRANS_INFO{1, type, 0, 30, true});
    }
    auto analyse = [&] {
        A::m_vecSendBatch(monitor) = sends;
        A::m_vecRecvBatch(monitor) = recvs;
        A::m_bSendBatchReady(monitor) = 1;
        A::m_bRecvBatchReady(monitor) = 1;
        A::AnalyseTransInfo(monitor);
    };
    analyse();
    EXPECT_EQ(A::m_mapNormalStat(monitor).size(), kMaxRequestTypes);
    EXPECT_EQ(A::m_mapPushStat(monitor).size(), kMaxRequestTypes);

    // The types already kept go on counting; the others are dropped again.
    analyse();
    EXPECT_EQ(A::m_mapNormalStat(monitor)[0], Pairs(2));
    EXPECT_EQ(A::m_mapPushStat(monitor)[kMaxRequestTypes - 1], (TRANS_STAT{2, 0, 0, 60}));
    EXPECT_EQ(A::m_mapNormalStat(monitor).size(), kMaxRequestTypes);
    EXPECT_EQ(Dropped(), L"Send=200,Recv=400");
}

}  // namespace
