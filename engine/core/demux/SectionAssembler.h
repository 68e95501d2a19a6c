#pragma once

// Rebuilds the PSI/SI sections of one PID from its packets, checks their CRC over the section's
// own length, reports each to the table repetition monitor, matches it against up to 16 filter
// specs and writes it, with the ids of the specs it matched and its CRC flag, into the record
// ring. Runs on the demux read thread under the router lock. Every pointer_field and
// section_length is checked against the bytes really in the packet.
//
// A PID whose sections the router assembles itself (see PacketRouter) has its filters' assembler
// leave the monitor to the router's, so that each section is timed once. The router's assembler
// begins at the next section that starts: one under way when it took over is still timed here once
// complete. The router's own assembler also hands every section to its sink.
//
// A packet whose transport_scrambling_control is not 0 carries cipher text: nothing of it is
// assembled, and a section in progress on the PID is dropped there.

#include "engine/core/demux/ContinuityChecker.h"
#include "engine/core/demux/DemuxPorts.h"
#include "engine/core/demux/PidHandler.h"
#include "engine/core/demux/TsPacketView.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace orv {

class PendingRecords;
class RecordRing;
class SectionSpec;

class SectionAssembler final : public PidHandler {
public:
    static constexpr size_t kMaxSpecs = 16;
    static constexpr size_t kMaxSectionLength = 4096;

    // What a section is assembled in grows to the longest section of the PID; a compact assembler
    // (the router's own, one for each of up to thousands of timed PIDs) gives back more than
    // kCompactBytes once the section is done.
    static constexpr size_t kCompactBytes = 1024;

    // sink (may be null) receives every section completed, as the monitor does.
    SectionAssembler(TableRepetitionMonitorPort* monitor, PendingRecords* pending, bool compact = false,
                     RouterSectionSink* sink = nullptr);
    ~SectionAssembler() override;

    int onPacket(uint64_t bytePosition, uint16_t pid, const uint8_t* packet, uint32_t length) override;
    void setRing(std::shared_ptr<RecordRing> ring) override;
    void clearRing() override;
    int addSpec(SectionSpec* spec) override;
    int removeSpec(SectionSpec* spec) override;
    uint32_t getPacketCount() const override { return packets_; }
    bool assemblesSections() const override { return true; }
    void setTimedElsewhere(bool elsewhere) override;

    // Counters for tests and reports.
    uint64_t sectionsCompleted() const { return sectionsCompleted_; }
    uint64_t sectionsDiscarded() const { return sectionsDiscarded_; }
    // Payload packets left unassembled because they were scrambled.
    uint32_t scrambledPackets() const { return scrambledPackets_; }

private:
    void dropPartial();
    size_t startSection(const uint8_t* data, size_t n);
    void continueSection(const uint8_t* data, size_t n);
    bool readHeader();
    void complete();
    // The assembly buffer, at least bytes long.
    uint8_t* room(size_t bytes);
    // The monitor, unless the PID's sections are timed by another assembler.
    TableRepetitionMonitorPort* monitor() const { return timedElsewhere_ ? nullptr : monitor_; }

    TableRepetitionMonitorPort* monitor_;
    PendingRecords* pending_;
    RouterSectionSink* sink_;
    std::shared_ptr<RecordRing> ring_;
    SectionSpec* specs_[kMaxSpecs] = {};
    TsPacketView view_;
    ContinuityChecker continuity_;
    uint64_t bytePosition_ = 0;
    uint32_t packets_ = 0;
    uint16_t pid_ = 0x1FFF;
    uint16_t sectionsInPacket_ = 0;
    bool haveHeader_ = false;
    size_t expected_ = 0;
    size_t collected_ = 0;
    uint64_t sectionsCompleted_ = 0;
    uint64_t sectionsDiscarded_ = 0;
    uint32_t scrambledPackets_ = 0;
    bool compact_;
    bool timedElsewhere_ = false;
    // The section under way when another assembler took over the timing: still timed here.
    bool finishingHandedOver_ = false;
    std::vector<uint8_t> buffer_;
};

} // namespace orv
