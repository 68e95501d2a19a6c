#pragma once

// Rebuilds the PES packets of one PID, stamps each with the PCR current at its completion (of
// the program's PCR PID, or of any PID) and the milliseconds since the previous PES start of the
// PID, and writes it into the record ring; hands every PES packet to the raw sink when one is
// set. A bounded PES packet reaches 65541 bytes (PES_packet_length 65535 + 6). An unbounded one
// (PES_packet_length 0) never goes to the ring; it reaches the raw sink whole when the next PES
// packet starts, or in pieces once it outgrows kUnboundedHold.
//
// Only clear payload is assembled. A packet whose transport_scrambling_control is not 0 carries
// cipher text: it starts nothing and continues nothing, and a PES packet in progress on the PID
// is dropped there (a bounded one cut by a scrambled start is not counted as cut, since nothing
// was lost that could have been read). A PES packet whose first three bytes are not the
// packet_start_code_prefix 00 00 01 is counted and dropped: its header fields would be read from
// bytes that are no header.
//
// A record carries the spacing of the PTS values that arrived on the PID (PtsSpacing): measured over
// the PTS in every PES header read in the clear, also of a PES packet that then never reached the
// ring (cut short by a packet missing from the stream, unbounded), so that its consumer judges the
// spacing of what the stream carried, not of the PES packets it was handed.

#include "engine/core/demux/ContinuityChecker.h"
#include "engine/core/demux/DemuxPorts.h"
#include "engine/core/demux/PidHandler.h"
#include "engine/core/demux/PtsSpacing.h"
#include "engine/core/demux/TsPacketView.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace orv {

class LastPcrStore;
class PendingRecords;
class StreamClock;
class RecordRing;

class PesAssembler final : public PidHandler {
public:
    static constexpr size_t kMaxBoundedLength = 65535 + 6;
    static constexpr size_t kUnboundedHold = 16u << 20;

    // clock: the stream's time, for the milliseconds between two PES starts (none: 0).
    PesAssembler(LastPcrStore* lastPcr, TableRepetitionMonitorPort* monitor, const StreamClock* clock,
                 PendingRecords* pending);
    ~PesAssembler() override;

    int onPacket(uint64_t bytePosition, uint16_t pid, const uint8_t* packet, uint32_t length) override;
    void setRing(std::shared_ptr<RecordRing> ring) override;
    void clearRing() override;
    void setPcrPid(uint16_t pid) override { pcrPid_ = pid; }
    void setRawSink(PesRawSink* sink) override { rawSink_ = sink; }
    uint32_t getPacketCount() const override { return packets_; }

    uint64_t pesCompleted() const { return pesCompleted_; }
    // Packets of the PID left unassembled because they were scrambled.
    uint32_t scrambledPackets() const { return scrambledPackets_; }
    // PES packets dropped because they did not begin with 00 00 01.
    uint32_t pesWithoutStartCode() const { return pesWithoutStartCode_; }
    // How much of an unbounded PES packet is held before it goes out in pieces (kUnboundedHold).
    void setUnboundedHold(size_t bytes) { unboundedHold_ = bytes < 188 ? 188 : bytes; }

private:
    void start(const uint8_t* data, size_t n);
    // The PES packet in progress cannot be completed from clear payload: it is forgotten.
    void drop();
    void append(const uint8_t* data, size_t n);
    // false when the header just completed does not start with the prefix (the packet is dropped).
    bool readLength();
    // Keeps the first bytes of the PES packet in progress until they reach past a PTS, then reads it.
    void keepHead(const uint8_t* data, size_t n);
    // The PES packet in progress ends without reaching the ring: the step to its PTS stays in the
    // spacing that the next record carries.
    void keepUndeliveredStep();
    void appendUnbounded(const uint8_t* data, size_t n);
    void finishUnbounded();
    void complete();

    LastPcrStore* lastPcr_;
    TableRepetitionMonitorPort* monitor_;
    const StreamClock* clock_;
    PendingRecords* pending_;
    std::shared_ptr<RecordRing> ring_;
    PesRawSink* rawSink_ = nullptr;
    TsPacketView view_;
    ContinuityChecker continuity_;
    uint16_t pid_ = 0x1FFF;
    uint16_t pcrPid_ = 0;
    uint32_t packets_ = 0;
    bool active_ = false;         // a PES packet is being rebuilt
    bool haveLength_ = false;
    bool lengthUnknown_ = false;  // PES_packet_length 0
    bool streaming_ = false;      // an unbounded PES already went out in pieces
    // The first bytes of the PES packet in progress, up to the end of a PTS, kept apart from the
    // buffer (which an unbounded packet empties as it goes); headHeld_ stops growing once the PTS
    // was read or when bytes went missing before it.
    static constexpr size_t kPtsEnd = 14;
    uint8_t head_[kPtsEnd] = {};
    size_t headHeld_ = 0;
    bool headPending_ = false;
    // The PTS spacing, in 90 kHz ticks: the PTS read last on the PID (none before the first, nor
    // after a scrambled start), the step from it to the PTS of the PES packet in progress, and the
    // widest step since the PTS of the last PES packet delivered with one.
    bool hasLastPts_ = false;
    uint64_t lastPts_ = 0;
    bool ownPts_ = false;
    uint64_t ownStep_ = 0;
    uint64_t undeliveredStep_ = 0;
    uint64_t bytePosition_ = 0;
    uint64_t startPosition_ = 0;
    uint64_t previousStartPosition_ = 0;
    uint16_t delayMs_ = 0;
    size_t expected_ = 0;
    size_t collected_ = 0;
    uint64_t pesCompleted_ = 0;
    uint32_t scrambledPackets_ = 0;
    uint32_t pesWithoutStartCode_ = 0;
    size_t unboundedHold_ = kUnboundedHold;
    std::vector<uint8_t> buffer_;
};

} // namespace orv
