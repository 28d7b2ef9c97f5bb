// Capture of the host's traffic records.
//
// Every accepted message costs one append to a buffer under m_mtxCapture. The send buffer is cut
// into a batch at 800 records; the receive buffer is cut by the first receive after a send cut.
// A batch belongs to the analysis from the moment its flag is set (release) until the analysis
// clears the flag again; the handlers touch a batch only while its flag is clear.
//
// Memory stays bounded whatever the traffic: a buffer or a batch never holds more than
// kMaxRecords records, and its storage never grows past them. Without the bound a server that
// never replies would make the send buffer grow until shutdown (no receive cuts the receive batch,
// so the analysis never runs), and a burst between two samples would keep its peak storage for
// the rest of the run. A record that finds its buffer full is dropped and counted in
// m_nTransSendDropped or m_nTransRecvDropped; the statistics report writes the counts.
#include <algorithm>
#include <exception>
#include <mutex>

#include "shell/MonitorControl.h"

namespace {

// Send records buffered before the send batch is cut.
constexpr size_t kSendBatchSize = 800;

// The most records a buffer or a batch holds: 2.5 MiB of records, so the four hold at most 10 MiB.
// Far above a heavy terminal's traffic between two samples (some 6 000 records a side).
constexpr size_t kMaxRecords = 131072;

// Appends a copy of the record unless the vector is full; false when it was not appended. The
// storage doubles up to kMaxRecords and never past it. An allocation failure drops the record
// alone.
bool Append(std::vector<TRANS_INFO>& records, const TRANS_INFO& record) {
    if (records.size() >= kMaxRecords) return false;
    try {
        if (records.size() == records.capacity())
            records.reserve(std::min(std::max<size_t>(records.capacity() * 2, 64), kMaxRecords));
        records.push_back(record);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// Moves every buffered record behind whatever the batch still holds (records that an interrupted
// analysis could not group stay in front). Returns the number of records that found no room.
size_t CutBatch(std::vector<TRANS_INFO>& buffer, std::vector<TRANS_INFO>& batch) {
    size_t dropped = 0;
    if (batch.empty()) {
        batch.swap(buffer);  // the usual case: the buffers trade storage, nothing is copied
    } else {
        for (const TRANS_INFO& record : buffer)
            if (!Append(batch, record)) ++dropped;
    }
    buffer.clear();
    return dropped;
}

// The "TransInfoSend" payload: a pointer to the host's record (const or not).
const TRANS_INFO* SendRecord(const boost::any& payload) {
    if (auto* record = boost::any_cast<TRANS_INFO*>(&payload)) return *record;
    return boost::any_cast<const TRANS_INFO*>(payload);  // any other type raises bad_any_cast
}

}  // namespace

void CMonitorControl::GetLogonServerInfo(boost::any payload) {
    MONITOR_SERVER_INFO info = boost::any_cast<MONITOR_SERVER_INFO>(payload);
    std::lock_guard<std::mutex> lock(m_mtxCapture);
    m_vecLogonServer.push_back(std::move(info));
}

void CMonitorControl::GetTransInfoSend(boost::any payload) {
    if (m_bStopping) return;
    const TRANS_INFO* record = SendRecord(payload);
    // The host hands a pointer; a null one carries no record.
    if (!record || record->nReqType < 0) return;

    std::lock_guard<std::mutex> lock(m_mtxCapture);
    if (!Append(m_vecSendInfo, *record)) m_nTransSendDropped.fetch_add(1, std::memory_order_relaxed);
    if (m_bSendBatchReady.load(std::memory_order_acquire) == 0 && m_vecSendInfo.size() >= kSendBatchSize) {
        m_nTransSendDropped.fetch_add(CutBatch(m_vecSendInfo, m_vecSendBatch), std::memory_order_relaxed);
        m_bSendBatchReady.store(1, std::memory_order_release);
    }
}

void CMonitorControl::GetTransInfoRecv(boost::any payload) {
    if (m_bStopping) return;
    const TRANS_INFO& record = boost::any_cast<const TRANS_INFO&>(payload);
    if (record.nReqType < 0) return;

    std::lock_guard<std::mutex> lock(m_mtxCapture);
    if (!Append(m_vecRecvInfo, record)) m_nTransRecvDropped.fetch_add(1, std::memory_order_relaxed);
    if (m_bRecvBatchReady.load(std::memory_order_acquire) == 0 &&
        m_bSendBatchReady.load(std::memory_order_acquire) == 1) {
        m_nTransRecvDropped.fetch_add(CutBatch(m_vecRecvInfo, m_vecRecvBatch), std::memory_order_relaxed);
        m_bRecvBatchReady.store(1, std::memory_order_release);
    }
}
