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
// A record says when PES data of the PID was lost since the record before it: packets missing (a
// continuity break), or a PES packet begun that never reached the ring (cut short, scrambled,
// without start code, unbounded). What its consumer measures from one PES packet to the next (the
// spacing of time stamps) then spans packets it never saw.

#include "engine/core/demux/ContinuityChecker.h"
#include "engine/core/demux/DemuxPorts.h"
#include "engine/core/demux/PidHandler.h"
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
    bool lost_ = false;           // PES data lost since the last record written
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
