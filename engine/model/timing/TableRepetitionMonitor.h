#pragma once

// Measures how often the sections of every (PID, table_id) pair repeat, counts the repetitions
// that exceed the limit of their table, and keeps the transport-level counters of the stream
// health report. Fed on the demux read thread: every section an assembler completes, with the
// position of the packet that completed it and whether its CRC checked.
//
// An item is one (PID, table_id) pair, or one (PID, program) for a PMT, and keeps two things:
// - the table's gaps: the stretches in which no section of the table came on its PID, whichever
//   sub-table or section came. They are the table's verdict: a stretch longer than the table's
//   limit is one repetition over it, in the health check, the findings and the errors of its row,
//   in the middle of the input as at its end. A sub-table that pauses while its table goes on is
//   no error of the table, and no verdict depends on which sub-table came first;
// - the intervals of its reference: the repeats of the item's first section (its
//   table_id_extension and section_number), the figures (intervals and, once the item carried
//   another sub-table, sections) of the row, which then names the reference's sub-table. A table
//   of one sub-table per PID at a time (PAT, CAT, TSDT, NIT actual, SDT actual) follows whichever
//   is current: a section of another table_id_extension (a re-multiplex, a new
//   transport_stream_id) takes over as the reference, and the stretch from the old sub-table's
//   last section to it is an interval. A short-form table (TDT, TOT) repeats with every section.
//
// A PMT is one item per (PID, program), due while the PAT lists the program on that PID. Which
// programs the PAT lists comes from the SI cache, the one reading of the PAT, a version once it is
// whole: the monitor reads no PAT. A PMT section that comes before the first PAT the cache takes
// (the early-PMT store hands such sections over) is counted as it came, in an item the first whole
// PAT judges: kept when that PAT lists its program on its PID, dropped (no row, no count) when not;
// without any whole PAT every one stays, never due. The stretch from the PAT version that lists a
// program on a PID (anew, moved or back; in the first PAT, from that PAT) to its first PMT section
// there is one of its gaps, and its longest interval when longer than the others (a wait for the
// table, no period of it: it counts in no average). Only the PMT of a listed program names the PCR
// PID the stream clock takes (one counted before the first PAT names, once that PAT lists it, the
// first few PCR PIDs it named, from where it did).
//
// The PMTs and the tables of the PIDs from 0x0020 on have at most kMaxItems items per scan (the
// other tables of the PIDs below, at most 32 x 256, always have theirs): the tables past it are
// counted, once each (a PMT once while its program stays listed on its PID), as not timed, and
// the PMT counts of the health check are those of the PMTs timed (pmtsNotTimed says how many were
// not). The count is of what was left out: a PMT that found room later (the first PAT gives back
// the room of the PMTs it does not list) is timed from there on and no longer counted.
//
// Intervals are stream time: the stream clock times each section's position between the PCRs
// around it, so a section waits until the clock has chosen its reference PID and has its PCR after
// the section. Without a clock, or a stream that never gives one its time, sections are counted
// but not timed.
//
// endInput() ends the input, once: the sections still waiting are timed as the clock stands, and a
// table still due (the PAT; the PMT of a program the last PAT lists; any other table with a limit
// once it came) that sent no section for longer than its limit before the end counts that stretch
// as one more repetition over the limit (a PMT listed anew and not sent since, or never sent at
// all, from its listing). The
// queries read what it left and change nothing; before it they read the input so far, without the
// stretches to the end.
//
// Positions are 64-bit byte offsets (188 bytes per packet routed): a table absent for more than
// 4 GiB of stream still gets its whole interval.
//
// No lock: section intake, the listings of the SI cache (paced with the packets) and the packet
// reader's calls arrive on the demux read thread (reset runs under the router lock); the counters
// other threads bump (PTS errors from the audio handlers, EIT present/following errors from
// "Searcher", the file size and the stop from the input's thread) are atomic; endInput, the
// snapshot and the queries run on "ScanRunner" once the input has drained.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/core/demux/DemuxPorts.h"
#include "engine/core/sicache/ProgramListing.h"

namespace orv {

class PidStatistics;
class StreamClock;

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

// The repetition limit of a table_id (milliseconds); 0 for a table_id without a limit. An interval
// strictly longer (to the 27 MHz tick) counts once in the total and once in the limit's class.
uint32_t repetitionLimitMs(uint8_t tableId);

// One (PID, table_id) pair as the REPETITION list shows it.
struct RepetitionSnapshotRecord {
    uint16_t pid = 0;
    uint8_t tableId = 0;
    uint16_t referenceExtension = 0;  // table_id_extension of the reference section (a PMT's program)
    // The item carried several sub-tables: its sections and intervals are those of the
    // reference's (referenceExtension), whose row says which.
    bool oneSubTableOfMany = false;
    uint32_t sections = 0;
    uint32_t crcErrors = 0;           // of those sections
    bool timed = false;               // the stream clock timed the item's sections
    uint32_t intervals = 0;           // repeats of the reference section (0: it never repeated)
    uint32_t averageMs = 0;
    uint32_t maxMs = 0;
    uint32_t minMs = 0;               // smallest gap between two sections (largest value with fewer than two)
    // The table's gaps over the limit, the stretch from the last section to the end of the input
    // included when the table stopped (stoppedBeforeEnd: still due, and it last sent a section
    // sinceLastMs before the end, more than its limit). endIsStop: that end is where the scan was
    // stopped, not the end of the capture.
    RepetitionCounters counters;
    bool stoppedBeforeEnd = false;
    uint32_t sinceLastMs = 0;
    bool endIsStop = false;
};

// What a monitor keeps at most (a test reaches smaller bounds sooner).
struct RepetitionBounds {
    // Items of the PMTs and of the tables of the PIDs from 0x0020 on, in a scan.
    size_t items = size_t(1) << 14;
    // PMTs (PID, program) without room for their item kept before the first whole PAT, for it to
    // judge: more than any PAT lists. Past it, a program that PAT lists without an item may have
    // been one of them: it is counted as not timed (until a PMT of it finds room), never called
    // unsent.
    size_t untimedBeforePat = size_t(1) << 16;
};

// The items with sections that the snapshot had no room for (kMaxSnapshotRecords), and the tables
// that had no room for an item (RepetitionBounds::items).
struct RepetitionLeftOut {
    uint32_t items = 0;
    uint32_t withErrors = 0;  // of them, those with repetitions over their limit
    uint32_t untimed = 0;
};

// The monitor's operations, in the order its callers know them.
class TableRepetitionMonitor : public TableRepetitionMonitorPort, public ProgramListingListener {
public:
    static constexpr int kMaxSnapshotRecords = 1024;
    // Sections waiting for the clock's next PCR, at most: past that (a clock that lost its PCRs,
    // or none yet), the oldest is timed as the clock stands, or, without any time, left untimed.
    static constexpr size_t kMaxWaitingSections = size_t(1) << 16;
    // Items of the PMTs and of the tables of the PIDs from 0x0020 on, at most, in a scan (unless
    // the monitor was made with other bounds).
    static constexpr size_t kMaxItems = RepetitionBounds{}.items;

    // The clock that times the sections (borrowed; null: nothing is timed). Set before a scan.
    virtual void setStreamClock(const StreamClock* clock) = 0;
    // Starts afresh for a new scan: every item, count and record 0, packet size 188.
    virtual void reset() = 0;
    // -1 for a null section or a length of 0; else 0.
    int onSection(uint16_t pid, uint64_t position, uint32_t packetCount, const uint8_t* section, uint32_t length,
                  uint8_t crcOk) override = 0;
    // The programs a whole PAT version lists from now on (ProgramListingListener).
    void onProgramsListed(std::span<const ListedProgram> programs) override = 0;
    // The input has ended (read to its end, or stopped: see markInputStopped): times what waits and
    // measures the stretches to the end. Once per input, before the snapshot and the queries.
    virtual void endInput() = 0;
    // Appends one record per item with sections (in the order the items were first seen) while
    // fewer than 1024 are held; the number of items visited.
    virtual int takeSnapshot() = 0;
    // Null at or past the number held.
    virtual const RepetitionSnapshotRecord* getSnapshotRecord(int index) = 0;
    // What the snapshots had no room for.
    virtual RepetitionLeftOut getSnapshotLeftOut() = 0;
    // Where (byte position) a PMT section with a sound CRC of a program a whole PAT version lists on
    // its PID first named the PID its PCR_PID, so far; none when no such PMT did. A section counted
    // before the first PAT names it from where it came, once that PAT lists its program. The
    // stream clock asks during the scan, on the demux read thread: it times nothing and asks
    // nothing of the clock, so the clock may ask while it holds its own lock.
    virtual std::optional<uint64_t> getPcrPidNamedAt(uint16_t pid) = 0;
    // Whether one has (getPcrPidNamedAt), so far.
    virtual bool isPcrPidNamed(uint16_t pid) const = 0;
    // The programs a whole PAT version lists now whose PMTs (their last section with a sound CRC
    // on the program's PID) name the PID their PCR_PID: the programs whose clock it is, so far.
    // Asked as getPcrPidNamedAt is.
    virtual uint32_t getPcrPidPrograms(uint16_t pid) = 0;
    // Whether a PMT section of the program with a sound CRC came on the PID while a whole PAT
    // version listed the program there (without any PAT: at all; one without room for its item
    // counts whatever its CRC); asked after endInput.
    virtual bool isPmtSectionSeen(uint16_t pid, uint16_t programNumber) = 0;
    // The items this monitor has at most (RepetitionBounds::items).
    virtual size_t itemBound() const = 0;
    // PMTs that came (or, past the bound of those kept before the first PAT, may have come) and
    // had no room for an item, each counted once (see the bound above): the PMT repetitions
    // counted are those of the other PMTs.
    virtual uint32_t pmtsNotTimed() const = 0;
    // Every table that had no room for an item, PMTs included, each counted once: the repetitions
    // of the SI tables counted are those of the others.
    virtual uint32_t tablesNotTimed() const = 0;
    void setPacketSize(uint8_t stride) override = 0;
    void countSyncLoss() override = 0;
    void countBytesWithoutSync(uint64_t bytes) override = 0;
    void markTransportStreamFound() override = 0;
    void markInputStopped() override = 0;
    // A PES packet of the PID cut short by the next one.
    void countPidSection(uint16_t pid) override = 0;
    void updatePidMax(uint16_t pid, uint16_t sections) override = 0;
    void countPointerFieldError() override = 0;
    // A PTS error an audio handler found (any thread).
    virtual void countPtsError() = 0;
    // An "EITpf.Error" finding of the EIT present/following rule ("Searcher").
    virtual void countEitPfError() = 0;
    virtual uint32_t getSyncLossCount() = 0;
    virtual uint64_t getBytesWithoutSync() = 0;
    // False when the scan never found three packets in a row: no transport stream.
    virtual bool isTransportStreamFound() = 0;
    // Packets with transport_error_indicator set, all PIDs and one PID.
    virtual uint32_t getTransportErrorCount() = 0;
    virtual uint32_t streamInfoPidValue(uint16_t pid) = 0;
    virtual uint32_t getPointerFieldErrorCount() = 0;
    // Sections whose CRC failed, every one as it came, whatever table or program its header names
    // (one of a program no PAT lists too): all PIDs, one PID.
    virtual uint32_t getCrcErrorCount() = 0;
    virtual uint32_t getPidCrcErrorCount(uint16_t pid) = 0;
    virtual uint32_t getPtsErrorCount() = 0;
    virtual uint32_t getEitPfErrorCount() = 0;
    // PES packets partly delivered: all PIDs, one PID; the most sections completed in one packet.
    virtual uint32_t getPidSectionTotal() = 0;
    virtual uint32_t getPidSectionCount(uint16_t pid) = 0;
    virtual uint32_t getPidSectionMax(uint16_t pid) = 0;
    // Over-500-ms repetitions of the PAT (PID 0, table_id 0); 1 when no PAT section came.
    virtual uint32_t patViolations() = 0;
    // No PAT section (PID 0, table_id 0) came.
    virtual bool isPatMissing() = 0;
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

// Both borrowed, either may be null.
std::unique_ptr<TableRepetitionMonitor> newTableRepetitionMonitor(PidStatistics* pidStatistics,
                                                                  const StreamClock* clock = nullptr,
                                                                  RepetitionBounds bounds = {});

} // namespace orv
