#pragma once

// What a scan covered, settled once where each input ends and asked by every list, check and rule
// that measures a stretch of the input or would call something absent, and by the findings log:
// - the part of the input read: its packets, its length by the stream's clock, and whether a Stop
//   ended the read before the end of the file (or kept it from starting);
// - what it read of each program (ProgramsRead, kept by the SI cache where it takes the PAT and the
//   PMTs): listed, its PMT read, kept or turned away by the PMT store's bound, taken by the tables,
//   or not asked for because of a Stop;
// - what a Stop kept from the rules: EIT tables not handed on, PMTs not asked for or not taken,
//   tables past the Stop's allowance of tables;
// - whether the work at the end of an input was cut short after an abort.
//
// A stretch of an input read to its end is one of the capture ("the 4.8 s of the capture"); in a
// stopped scan it is one of the part read ("the 4.8 s read before the scan was stopped"). Whether
// something the part read did not carry is missing is asked of its period (CaptureSpan): an input
// read to its end keeps each row's own rule; a stopped one calls a PID, table or section missing
// only when the part read ran its period after it became due (a PID: since its present naming began,
// whenever that came), since the rest of the file may carry it, and says so of the part read
// ("PID not transmitted in the 12 s read before the scan was stopped"). A Stop before the scan
// could tell what its input is (no packet read, or too few to show a transport stream) leaves
// nothing to say of the file.
//
// Kept per scan by the SI report coordinator: reset at scan start, the part read replaced as each
// input ends, what was kept from the rules and cut short gathered over the scan's inputs. Read and
// written on one thread at a time (see SIReportCoordinator).

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/sicache/ProgramsRead.h"
#include "engine/model/rules/CaptureSpan.h"

namespace orv {

// The words a row says of the end of what was read, as they read in an input read to its end and
// in a stopped one: one table for every list that says them (its list or rule id beside), so that
// they read alike everywhere.
enum class EndWords {
    NoViolations,        // the findings list's placeholder
    NoDynamicUpdates,    // the dynamic changes list's placeholder
    NotSeenAfter,        // a section not seen after another, the length read unknown
    LastSentBeforeTheEnd,  // after "last sent N" (seconds)
    NotDecoded,          // records a Stop kept from the decoding (stopped only)
    NoneFound,           // after the one row of a list with nothing to show ("No Mpeg Programs found")
    NoTimingSource,      // the repetition list's note of a stream without a clock
};
struct EndWording {
    EndWords words;
    const char* saidBy;   // the list or rule id that says them
    const char* whole;    // read to its end
    const char* stopped;  // stopped
};
inline constexpr EndWording kEndWordings[] = {
    {EndWords::NoViolations, "VIOLATIONS", "No SI Violations detected",
     "No SI Violations detected before the scan was stopped"},
    {EndWords::NoDynamicUpdates, "DYNAMICCHANGES", "No SI Dynamic updates detected",
     "No SI Dynamic updates detected before the scan was stopped"},
    {EndWords::NotSeenAfter, "EITPFLIST", "(length unknown)", "before the scan was stopped"},
    {EndWords::LastSentBeforeTheEnd, "REPETITION", " s before the end of the capture", " s before the scan was stopped"},
    {EndWords::NotDecoded, "SUBTITLES, TELETEXT, VBI, AUDIOLIST, carousel lists", "", "not decoded (scan stopped)"},
    {EndWords::NoneFound, "every list's row of nothing found", "", " before the scan was stopped"},
    {EndWords::NoTimingSource, "REPETITION", "No Timing Source Detected in Stream",
     "No Timing Source Detected before the scan was stopped"},
};
// The words of the case, of a stopped input or of one read to its end.
constexpr const char* endWords(EndWords words, bool stopped)
{
    for (const EndWording& wording : kEndWordings)
        if (wording.words == words)
            return stopped ? wording.stopped : wording.whole;
    return "";
}

class ScanCoverage {
public:
    // The part of one input read.
    struct Read {
        bool stopped = false;        // a Stop ended the read before the end of the input
        uint64_t packets = 0;        // packets routed (up to the Stop's cut: see StopCut)
        std::optional<uint64_t> ms;  // the stream time they cover; none when the stream gives none
        // They showed that the input holds a transport stream (a stopped input may end before
        // they could tell).
        bool transportStream = true;
        // The bytes of the input the reader handed on before the Stop (0 for an input read to its
        // end: not asked of one).
        uint64_t bytesRead = 0;
        // Of every PID a table of the input named, the milliseconds the part read ran since its
        // present naming began (PIDs the clock cannot time are not in it).
        std::unordered_map<uint16_t, uint64_t> msAfterNamed{};
        // The part read held a CAT (with a PAT and the PMT of every program it lists, every table
        // that names PIDs).
        bool cat = false;
        // What it read of each program, as the input ended.
        ProgramsRead programs{};
        // The Stop's allowance of tables kept tables the part read completed from the tables (set
        // also when the input was read to its end before the Stop).
        bool tablesKept = false;
    };

    // A scan that ended no input yet.
    ScanCoverage() = default;

    // An input ended, having read `read`.
    void inputEnded(Read read);
    // What a Stop kept from the rules of the input that ends (its EIT tables not handed on, the
    // PMT of a program not asked for), or the work at the end of the input cut short.
    void keptFromRules() { findingsCutShort_ = true; }

    bool stopped() const { return read_.stopped; }
    // The words of the case for the part read (see kEndWordings).
    const char* words(EndWords words) const { return endWords(words, read_.stopped); }
    // The one row of a list with nothing to show: the message, and in a stopped scan that it is
    // of the part read ("No Mpeg Programs found before the scan was stopped").
    std::string noneFoundText(const char* message) const { return std::string(message) + words(EndWords::NoneFound); }
    uint64_t packetsRead() const { return read_.packets; }
    std::optional<uint64_t> readMs() const { return read_.ms; }
    // What the part read held of each program, as the input ended.
    const ProgramsRead& programs() const { return read_.programs; }
    // How long the part read ran since the PID's present naming began (a PID named, dropped and
    // named again, since it was named again): from where that table came when one did, else the
    // whole part read (none: unknown).
    std::optional<uint64_t> readMsAfterNamed(uint16_t pid) const;
    // What the part read held of the program's PMT, once it is not in the tables: read and turned
    // away by the PMT store's bound (never "not sent", said as not kept); read and kept from the
    // tables by a Stop (not judged: it was sent); not asked for because of a Stop (not judged:
    // nothing was looked for); sent, and never whole: only sections whose CRC failed, or, read to
    // its end, sound sections that never made a whole table; or nothing of it (a stopped scan
    // counts it as not read before the Stop, one read to its end judges it by the rules of what
    // was not sent). Stopped, a program is judged by what the part read carried of it, whether it
    // was asked for or not.
    // OnlyShort: sent, and every section of it too short for a PMT's fixed fields (no CRC failed).
    enum class PmtNotTaken { NotKept, ReadBeforeTheStop, NotAsked, OnlyDamaged, OnlyShort, NotWhole, NotRead };
    PmtNotTaken pmtNotTaken(uint16_t programNumber) const;
    // A Stop came before the scan could tell what its input is (before its first packet, or before
    // the packets read showed a transport stream): the scan has nothing to say of its input, and
    // writes nothing of it. Only an input read to its end, or stopped after its packets showed a
    // transport stream, is ever said to hold none.
    bool stoppedBeforeInputKnown() const { return read_.stopped && (read_.packets == 0 || !read_.transportStream); }
    // The one row of such a scan: that nothing was read, or that no transport stream was found in
    // the bytes read before the Stop ("in the 18.4 MB read"); either way nothing was written.
    std::string stoppedBeforeInputKnownText() const;

    // The largest bytes the PMT store of the input kept (its bound, for the row of what it turned
    // away).
    uint64_t pmtStoreBytes() const { return read_.programs.pmtStoreBytes(); }

    // Whether the findings log may say that the scan found no violation or dynamic change: an input
    // ended, no Stop kept anything from the rules of any input (a PMT from the tables or from
    // being asked for included), and none came before a packet was read.
    bool findingsComplete() const { return anyInputEnded_ && !findingsCutShort_; }

    // What the input showed of a period that became due ranMs (none: unknown) before the end of
    // the part read: an input read to its end as CaptureSpan says; a stopped one shows something
    // missing only when the part read ran the whole period.
    PeriodCoverage coverage(std::optional<uint64_t> ranMs, uint64_t periodMs) const
    {
        return periodCoverage(ranMs, periodMs);
    }
    // Whether a row may call missing, in red, what the input did not carry in a period that became
    // due ranMs before the end of the part read: always in an input read to its end (the row's own
    // rule decides), in a stopped one only once the part read ran the period.
    bool mayClaimMissing(std::optional<uint64_t> ranMs, uint64_t periodMs) const
    {
        return !read_.stopped || periodCoverage(ranMs, periodMs) == PeriodCoverage::Covered;
    }

    // Whether a row may call a PID that carried packets unreferenced, in red: in an input read to
    // its end unless the PMT store's bound turned away the PMT of a program the PAT lists (what it
    // names is not known); in a stopped one only when the part read held every table that could
    // name it (the PAT, the PMT of each program it lists, and a CAT, or ran the CAT's period
    // without one). Either way a stopped scan's row speaks of the SI read (partReadText).
    bool mayClaimUnreferenced() const;
    // What the row says of all that was read: "<text>" ("Not Referenced in SI", "12 seconds"), or,
    // stopped, "<text> read before the scan was stopped".
    std::string partReadText(std::string text) const;
    // A claim that the input lacked something, once mayClaimMissing allows it: "<claim>" of an
    // input read to its end; stopped, of the part read ("PID not transmitted in the 12 s read
    // before the scan was stopped", or "... before the scan was stopped" when its length is
    // unknown).
    std::string claimText(std::string claim) const;

    // A stretch of ms of the input, after `after` when given ("after the PAT named it"):
    // "4.8 s of the capture after ..." or, stopped, "4.8 s read after ... before the scan was
    // stopped".
    std::string stretchText(uint64_t ms, std::string_view after = {}) const;
    // A stretch the row names itself ("0.04 s read after the first PAT"), with " before the scan
    // was stopped" when it was.
    std::string readText(std::string text) const;
    // Where a thing was not seen when the length is unknown: "in the capture (length unknown)", or
    // "before the scan was stopped (length unknown)".
    const char* unknownLengthText() const;
    // The whole of what was read, when its length is unknown: "in the capture", or "before the
    // scan was stopped".
    const char* wholeReadText() const;

private:
    Read read_;
    bool everyListedPmtTaken_ = false;  // of read_.programs
    bool anyListedPmtNotKept_ = false;  // of read_.programs
    bool anyInputEnded_ = false;
    bool findingsCutShort_ = false;
};

}  // namespace orv
