#pragma once

// Rebuilds the PSI/SI sections of one PID from its packets, checks their CRC over the section's
// own length, reports each to the table repetition monitor, matches it against up to 16 filter
// specs and writes it, with the ids of the specs it matched and its CRC flag, into the record
// ring. Runs on the demux read thread under the router lock. Every pointer_field and
// section_length is checked against the bytes really in the packet.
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

namespace orv {

class PendingRecords;
class RecordRing;
class SectionSpec;

class SectionAssembler final : public PidHandler {
public:
    static constexpr size_t kMaxSpecs = 16;
    static constexpr size_t kMaxSectionLength = 4096;

    SectionAssembler(TableRepetitionMonitorPort* monitor, PendingRecords* pending);
    ~SectionAssembler() override;

    int onPacket(uint64_t bytePosition, uint16_t pid, const uint8_t* packet, uint32_t length) override;
    void setRing(std::shared_ptr<RecordRing> ring) override;
    void clearRing() override;
    int addSpec(SectionSpec* spec) override;
    int removeSpec(SectionSpec* spec) override;
    uint32_t getPacketCount() const override { return packets_; }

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

    TableRepetitionMonitorPort* monitor_;
    PendingRecords* pending_;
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
    uint8_t buffer_[kMaxSectionLength + 188] = {};
};

} // namespace orv
