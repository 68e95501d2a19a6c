#pragma once

// Measures the program clock reference of every PID that carries one: the interval between
// consecutive PCRs, how often it exceeds 100 ms without a signalled discontinuity, the spread of
// the intervals and their histogram, and the bytes between PCRs. The packet
// router hands it every packet whose adaptation field carries a PCR (demux read thread, under the
// router lock); the PCR list and the stream health report read the summaries and histograms at
// the end of an input, once the demultiplexer has drained. Each PCR after the first of a PID is
// also written to the PID's dump file while the dumps are on. The stream's time (durations, rates,
// repetition intervals) is the stream clock's, not the analyser's.
//
// Positions are byte offsets at 188 bytes per packet routed, 64-bit: intervals, rates and dump
// rows stay right past 4 GiB of input.

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/core/demux/DemuxPorts.h"
#include "engine/core/scan/InputFileList.h"
#include "engine/model/timing/PcrStatistics.h"

namespace orv {

class OutputFolders;

// The measurements of one PID. The interval figures are those of the PID's spacing (see
// PcrTracker::statistics): 0 before its second PCR.
struct PcrSummary {
    uint16_t pid = 0;
    uint32_t pcrCount = 0;
    uint32_t averageBytes = 0;      // bytes between two PCRs
    uint32_t modalIntervalMs = 0;
    uint32_t minIntervalMs = 0;
    uint32_t maxIntervalMs = 0;
    double deviationMs = 0;          // standard deviation of the intervals
    uint8_t percentNearMode = 0;     // intervals within 1 ms of the modal one ("regularity")
    uint8_t percentWithinDeviation = 0;
    uint32_t intervalErrors = 0;     // intervals over 100 ms without discontinuity_indicator
    uint32_t repetitionErrors = 0;   // intervals of its spacing of more than 40 ms
    // The sound steps of its PCRs as the stream clock follows them (PcrTracker::getSoundSteps): a
    // PID with PCRs but none is one whose PCRs cannot be timed.
    uint32_t soundSteps = 0;
};

// The analyser's operations, in the order its callers know them.
class PcrAnalyser : public PcrAnalyserPort, public PcrDumpControl {
public:
    static constexpr int kMaxSummaries = 1024;
    // A PID counts as carrying PCRs from this many on.
    static constexpr uint32_t kMinPcrs = 6;

    // Forgets every measurement and summary.
    virtual int reset() = 0;
    // The dump files of the input at name begin; they end with endDump.
    int beginDump(const char* name) override = 0;
    int endDump() override = 0;
    // -1 for a missing or short packet, a PID of 0x2000 or more, transport_error_indicator set,
    // or a packet without a PCR; else 0.
    int onPacket(uint64_t bytePosition, uint16_t pid, const uint8_t* packet, uint32_t length) override = 0;
    // More than 5 PCRs seen on the PID.
    virtual bool hasPcrs(uint16_t pid) = 0;
    // The histogram of the PID's intervals; null when the PID carried no PCR.
    virtual std::unique_ptr<PcrHistogram> getIntervalHistogram(uint16_t pid) = 0;
    // Appends a summary per PID (ascending) with more than 5 PCRs while fewer than 1024 are held;
    // the number appended.
    virtual int collect() = 0;
    // Null at or past the number held.
    virtual const PcrSummary* getRecord(int index) = 0;
    virtual uint32_t getTotalIntervalErrors() = 0;
    virtual uint32_t getIntervalErrors(uint16_t pid) = 0;
    // The measurements of any PID that carried a PCR, however few; none for a PID without one.
    virtual std::optional<PcrSummary> summarize(uint16_t pid) = 0;
    // Intervals of more than 40 ms between consecutive PCRs of a PID, without
    // discontinuity_indicator, over all PIDs.
    virtual uint32_t getTotalRepetitionErrors() = 0;
    // The same of one PID (0 for a PID without PCRs or of 0x2000 or more).
    virtual uint32_t getRepetitionErrors(uint16_t pid) = 0;
};

// Folders borrowed (null: no dump file is ever opened).
std::unique_ptr<PcrAnalyser> newPcrAnalyser(OutputFolders* folders);

} // namespace orv
