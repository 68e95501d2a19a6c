#pragma once

// Measures how often the sections of every (PID, table_id) pair repeat, counts the repetitions
// that exceed the limit of their table, and keeps the transport-level counters of the stream
// health report. Fed on the demux read thread: every section an assembler completes, with the
// position of the packet that completed it and whether its CRC checked. Intervals are measured in
// bytes of the stream and turned into milliseconds with the byte rate the PCR analyser measures
// first in the scan (its rate listener); before that rate arrives an interval enters the average
// and the maximum but is held against no limit.
//
// Positions are 64-bit byte offsets (188 bytes per packet routed): a table absent for more than
// 4 GiB of stream still gets its whole interval.
//
// No lock: section intake, the packet reader's calls and the rate arrive on the demux read thread
// (reset runs under the router lock); the counters other threads bump (PTS errors from the audio
// handlers, EIT present/following errors from "Searcher", the file size and the stop mark from the
// input's threads) are atomic; the snapshot and the queries run on "ScanRunner" once the input has
// drained.

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/core/demux/DemuxPorts.h"
#include "engine/model/timing/PcrAnalyser.h"

namespace orv {

class PidStatistics;

// Repetition intervals over the limit of their table, by class. Only the class of an item's own
// limit is ever counted; over100ms has no table and stays 0.
struct RepetitionCounters {
    uint32_t total = 0;
    uint32_t over300s = 0;
    uint32_t over30s = 0;
    uint32_t over20s = 0;
    uint32_t over10s = 0;
    uint32_t over2s = 0;
    uint32_t over500ms = 0;
    uint32_t over100ms = 0;
};

// The repetition limit of a table_id (milliseconds), and the class an interval over it counts in;
// 0 for a table_id without a limit.
uint32_t repetitionLimitMs(uint8_t tableId);
// Holds one interval against the table's limit: an interval strictly longer counts once in the
// total and once in its class.
void checkRepetition(RepetitionCounters& counters, uint8_t tableId, uint32_t intervalMs);

// One (PID, table_id) pair as the REPETITION list shows it.
struct RepetitionSnapshotRecord {
    uint16_t pid = 0;
    uint8_t tableId = 0;
    uint16_t referenceExtension = 0;  // table_id_extension of the reference section (a PMT's program)
    uint32_t sections = 0;
    uint32_t crcErrors = 0;
    bool hasRate = false;             // the item knew the byte rate
    uint32_t averageMs = 0;
    uint32_t maxMs = 0;
    uint32_t minMs = 0;               // smallest gap between two sections of the item
    RepetitionCounters counters;
};

// The monitor's operations, in the order its callers know them.
class TableRepetitionMonitor : public TableRepetitionMonitorPort, public PcrRateListener {
public:
    static constexpr int kMaxSnapshotRecords = 1024;

    // Starts afresh for a new scan: every item, count, record and rate 0, packet size 188.
    virtual void reset() = 0;
    // -1 for a null section or a length of 0; else 0.
    int onSection(uint16_t pid, uint64_t position, uint32_t packetCount, const uint8_t* section, uint32_t length,
                  uint8_t crcOk) override = 0;
    // The byte rate the snapshot converts with.
    virtual void setRate(uint32_t bytesPerSecond) = 0;
    // Appends one record per item with sections (in the order the items were first seen) while
    // fewer than 1024 are held; the number of items visited.
    virtual int takeSnapshot() = 0;
    // Null at or past the number held.
    virtual const RepetitionSnapshotRecord* getSnapshotRecord(int index) = 0;
    void setInputFileSize(uint64_t bytes) override = 0;
    void markInputStopped() override = 0;
    // The bytes of stream the scan covered, 188 to a packet whatever the stride: the whole input
    // file, or, for an input stopped before its end, the packets routed until it stopped.
    virtual uint64_t getStreamBytesScanned() = 0;
    // Where (byte position, as the sections are timed) a PMT section with a sound CRC first named
    // the PID its PCR_PID; none when no PMT did.
    virtual std::optional<uint64_t> getPcrPidNamedAt(uint16_t pid) = 0;
    void setPacketSize(uint8_t stride) override = 0;
    void countSyncLoss() override = 0;
    void countBytesWithoutSync(uint64_t bytes) override = 0;
    void markTransportStreamFound() override = 0;
    // A PES packet of the PID cut short by the next one.
    void countPidSection(uint16_t pid) override = 0;
    void updatePidMax(uint16_t pid, uint16_t sections) override = 0;
    void countPointerFieldError() override = 0;
    // A PTS error an audio handler found (any thread).
    virtual void countPtsError() = 0;
    // An "EITpf.Error" finding of the EIT present/following rule ("Searcher").
    virtual void countEitPfError() = 0;
    virtual uint64_t getInputFileSize() = 0;
    virtual uint32_t getSyncLossCount() = 0;
    virtual uint64_t getBytesWithoutSync() = 0;
    // False when the scan never found three packets in a row: no transport stream.
    virtual bool isTransportStreamFound() = 0;
    // Packets with transport_error_indicator set, all PIDs and one PID.
    virtual uint32_t getTransportErrorCount() = 0;
    virtual uint32_t streamInfoPidValue(uint16_t pid) = 0;
    virtual uint32_t getPointerFieldErrorCount() = 0;
    virtual uint32_t getCrcErrorCount() = 0;
    virtual uint32_t getPtsErrorCount() = 0;
    virtual uint32_t getEitPfErrorCount() = 0;
    // PES packets partly delivered: all PIDs, one PID; the most sections completed in one packet.
    virtual uint32_t getPidSectionTotal() = 0;
    virtual uint32_t getPidSectionCount(uint16_t pid) = 0;
    virtual uint32_t getPidSectionMax(uint16_t pid) = 0;
    // Over-500-ms repetitions of the PAT (PID 0, table_id 0); 1 when no PAT section came.
    virtual uint32_t patViolations() = 0;
    virtual uint32_t pmtViolations() = 0;
    virtual uint32_t nitActualViolations() = 0;
    // Neither a NIT actual nor a NIT other section came.
    virtual bool isNitMissing() = 0;
    virtual uint32_t nitOtherViolations() = 0;
    virtual uint32_t sdtActualViolations() = 0;
    virtual uint32_t sdtOtherViolations() = 0;
    virtual uint32_t eitPfActualViolations() = 0;
    virtual bool isEitPfActualMissing() = 0;
    virtual uint32_t eitPfOtherViolations() = 0;
    virtual uint32_t totalViolations() = 0;
    virtual uint8_t getPacketSize() = 0;
    virtual uint32_t tdtViolations() = 0;
    virtual bool isTdtMissing() = 0;
    // Without a CAT section: the PIDs seen scrambled; with one, 0.
    virtual uint32_t isCatMissing() = 0;
};

// Both borrowed, either may be null; registers itself as the analyser's rate listener.
std::unique_ptr<TableRepetitionMonitor> newTableRepetitionMonitor(PcrAnalyser* pcrAnalyser,
                                                                  PidStatistics* pidStatistics);

} // namespace orv
