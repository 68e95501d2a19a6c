#pragma once

// A filter that listens to the PES packets of one PID for a stream handler. The PES dispatch
// thread hands it each complete PES packet with the PCR current at its completion, the
// milliseconds since the previous PES start of the PID and the spacing of the PTS values that
// arrived on the PID up to it (PtsSpacing); it keeps them in a ring of its own and pushes (the
// filter, 10) into the handler's MessageQueue. The handler's worker reads them one at a time
// through the filter's PesHeader. The consumer contract is that of SectionFilter: read until
// read() gives null; the header stays valid until the next read.
//
// Records in the ring: a 25-byte header ("meta", the packet length as 4 bytes, the PID as 2, bits
// 32-1 of the PCR base as 4, bit 0 as 1, the PCR extension as 2, the delay as 2; little-endian;
// then the PTS spacing as PtsSpacing encodes it) and the packet. The ring holds bufferSize + 32
// bytes; a packet of up to 65541 bytes whose bytes wrap is handed out whole from a linear copy.

#include "engine/core/filters/FilterEndpoint.h"
#include "engine/core/filters/PesHeader.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace orv {

class PesFilter final : public FilterEndpoint<PfmPesFilter>, public PesReceiver {
public:
    static constexpr size_t kRingExtra = 32;
    static constexpr size_t kHeaderSize = 19 + PtsSpacing::kEncodedSize;
    static constexpr size_t kLinearCopySize = PidFilterManager::kMaxPesLength;

    // The dispatch thread's delivery (see the receiver interface).
    void onPes(const uint8_t* pes, uint32_t length, uint16_t pid, uint32_t pcrBaseHigh, uint8_t pcrBaseLowBit,
               uint16_t pcrExtension, uint16_t delayMs, PtsSpacing ptsSpacing) override;
    void cancelDelivery() override { cancelWriter(); }

    // Use PesFilterGroup::newPesFilter.
    PesFilter(PidFilterManager& manager, size_t bufferSize, DeferredFreeList& deferred);
    ~PesFilter() override;

    // 0, or -1 when already started or when the PID cannot carry a PES filter now (startError says
    // why). A filter started without a destination stores nothing.
    int start(uint16_t pid);
    // Why the last start failed; None after a start that succeeded (read on the starting thread).
    FilterRefusal startError() const { return startError_; }
    // Stamp the packets with the latest PCR of that PID instead of the latest PCR of any PID
    // (taken at the next start).
    int setPcrPid(uint16_t pid);
    // The next PES packet, or null when none is pending.
    PesHeader* read();
    // Drops every pending packet (the consumer's thread).
    void flush();
    // Receives every PES packet of the PID on the demux read thread (taken at the next start).
    int setRawSink(PesRawSink* sink);
    // Stops, forgets the queued notifications and hands the filter to the deferred-free list.
    void release() { releaseSelf(this); }

    uint64_t droppedPackets() const { return droppedRecords(); }

private:
    FilterRefusal startError_ = FilterRefusal::None;  // under control_
    PesRawSink* rawSink_ = nullptr;
    bool hasPcrPid_ = false;
    uint16_t pcrPid_ = 0;
    PesHeader header_;
};

struct PesFilterRelease {
    void operator()(PesFilter* filter) const
    {
        if (filter != nullptr)
            filter->release();
    }
};
using PesFilterPtr = std::unique_ptr<PesFilter, PesFilterRelease>;

} // namespace orv
