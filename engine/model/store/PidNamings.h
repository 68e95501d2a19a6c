#pragma once

// Which versions of the PAT, the CAT and the PMTs named each PID over an input, and whether its
// packets came while one did. The tables kept at the end of an input say what a PID is then
// (PidUsageMap); whether the SI referenced it is judged by when its packets came: a PID carried
// only while no version named it (before the version that names it at the end, in a gap between
// two namings, or after the last naming ended) was not referenced while it was carried, whatever
// names it at the end. A PID that only an earlier version named (a component a new PMT version
// replaced, the PMT PID of a program that left the PAT or moved) is described by the last version
// that named it.
//
// A namer is the PAT, the CAT, or the PMT of one program; a PID is named while the current version
// of at least one namer names it. Each version taken is compared with the one it replaces: a PID
// it starts or stops naming starts or ends a naming, and the packets of the PID that came since the
// last such change came while it was named, or not. The packets a PID carried before the first
// version of the namer that first names it came before the tables could say anything of it: they
// count as neither (the PES packets of a program whose PMT the tables take after the first PAT, or
// after a Stop, came before the PMT was taken, not while it failed to name them). That holds of the
// PAT, the CAT and the PMT of a program the first PAT lists; a program a later PAT version adds was
// named by no table before, so the packets of the PIDs its first PMT names came unnamed. The
// demultiplexer waits while the tables completed by a packet are taken, so the packets counted
// when a version is taken are exactly those that came before it.
//
// A PMT is compared with the one the SI table store still holds for its program (the coordinator
// takes the new one before the store keeps it); one the store did not keep starts afresh, which
// can only keep a PID named, never end a naming.
//
// Where in the stream the present naming of each PID began is kept too (where the section that
// completed the version naming it was, as the SI cache placed the table; else the stream clock's
// position as the version is taken): a PID named, dropped and named again is due from its naming
// again, and a stopped scan calls a PID missing only once the part read ran the PID's period after
// that.
//
// Bounded whatever the input: one small record of each PID ever named (at most 8192); the PAT's and
// the CAT's PIDs once each; the programs of the first PAT (at most 65,536).
//
// Kept by the SI report coordinator where it takes the PAT, the CAT and the PMTs ("Searcher"),
// read when the input ends ("ScanRunner"); the two never overlap.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/model/classify/PidDescriber.h"

namespace orv {

class CatTable;
class PatTable;
class PidStatistics;
class PidUsageMap;
class PmtTable;
class SectionTable;
class StreamClock;

class PidNamings {
public:
    // What the versions named one PID, as far as the last version taken.
    struct OfPid {
        // Namers whose current version names the PID.
        uint32_t namers = 0;
        // Its packets that came while a version named it, and while none did (from the first version
        // of a namer on), up to the last change; and its packets at that change.
        uint64_t packetsWhileNamed = 0;
        uint64_t packetsWhileUnnamed = 0;
        uint64_t packetsAtChange = 0;
        // What the last naming that ended called it, and the program whose PMT named it its PCR_PID
        // then (0: none).
        std::string lastLabel;
        uint16_t lastPcrProgram = 0;
        // Where the present naming began (bytes of stream), or the last one when none names it
        // now; none without a clock.
        std::optional<uint64_t> namedSince;
    };

    // statistics: the packets of each PID, counted when its naming changes (borrowed; null: none).
    explicit PidNamings(const PidStatistics* statistics);
    ~PidNamings();
    PidNamings(const PidNamings&) = delete;
    PidNamings& operator=(const PidNamings&) = delete;

    // Where the versions are placed in the stream (borrowed; null: nowhere). Set before an input.
    void setStreamClock(const StreamClock* clock) { clock_ = clock; }
    // A new input: nothing named.
    void reset();
    // A version taken (placed where the SI cache placed it, else where the clock is now).
    // previous: the PMT of the program the store holds (null: none).
    void takePat(PatTable& pat);
    void takeCat(CatTable& cat);
    void takePmt(const PmtTable* previous, PmtTable& pmt);

    // What the versions named of the PID so far; null for a PID no version named.
    const OfPid* find(uint16_t pid) const;
    // The current version of a namer names the PID.
    bool isNamed(uint16_t pid) const;

    // Tells the map, of every PID a version named, whether its packets came while none named it,
    // and what the last naming that ended called a PID that no namer names any more (asked once
    // the input has ended).
    void tellNamings(PidUsageMap& map) const;
    // Of every PID a version named, the milliseconds of stream from where its present naming began
    // (its last one, when none names it now) to `end` (a position of the stream): 0 for a naming
    // that began at or after `end` (a table the part read completed, taken as the cut passed);
    // PIDs the clock cannot time are left out.
    std::unordered_map<uint16_t, uint64_t> msNamedBefore(uint64_t end) const;

private:
    // (PID, id) pairs of one version, sorted by PID, each PID once (the first in loop order). The
    // id: the PAT, the program whose PMT PID it is (0: the network PID); the CAT, the CA_system_ID.
    using Named = std::vector<std::pair<uint16_t, uint16_t>>;

    // Starts the namings the new version adds and ends those it drops through endNaming (given the
    // PID and id the old version named). first: the new version is its namer's first.
    template <class End>
    void replace(const Named& before, const Named& after, bool first, std::optional<uint64_t> at, End&& endNaming);
    // A namer started naming the PID, in a version placed at `at`.
    void start(uint16_t pid, bool first, std::optional<uint64_t> at);
    // Where the table was placed: where the SI cache placed it, else where the clock is now.
    std::optional<uint64_t> placeOf(const SectionTable& table) const;
    // A namer stopped naming the PID, which it called label.
    void end(uint16_t pid, std::string label, uint16_t pcrProgram);
    // The PIDs a PMT names: its elementary PIDs, its PCR_PID (not 0x1FFF) and the CA_PIDs of both
    // its descriptor loops.
    static Named namedBy(PmtTable& pmt);
    // What the PMT called each of the PIDs (ascending).
    std::vector<std::string> describe(PmtTable& pmt, const std::vector<uint16_t>& pids);
    uint64_t packets(uint16_t pid) const;

    const PidStatistics* statistics_;
    const StreamClock* clock_ = nullptr;
    Named pat_;
    Named cat_;
    bool patTaken_ = false;
    bool catTaken_ = false;
    // The program_numbers of the first PAT version taken, ascending, each once.
    std::vector<uint16_t> firstPatPrograms_;
    // Of every PID a version named in this input (PIDs below 0x2000 only).
    std::unordered_map<uint16_t, OfPid> pids_;
    PidDescriber describer_;
};

}  // namespace orv
