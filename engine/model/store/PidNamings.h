#pragma once

// Which versions of the PAT, the CAT and the PMTs named each PID over an input, and from when to
// when. The tables kept at the end of an input say what names a PID then (PidUsageMap); a PID
// that only an earlier version named (a component a new PMT version replaced, the PMT PID of a
// program that left the PAT or moved) is judged by what named it while its packets came, and
// described by the last version that named it.
//
// A namer is the PAT, the CAT, or the PMT of one program; a PID is named while the current version
// of at least one namer names it. Each version taken is compared with the one it replaces: a PID
// it stops naming ends a naming, recorded with the use the old version gave the PID, the stretch
// the PID was named (stream positions, bytes routed, where the tables were taken) and how many
// packets of the PID had come by then. Packets that come after a PID's last naming ended came
// while no table named it; so did all of a PID's packets when none came while one lasted (a PID
// carried only before a version named it). The demultiplexer is ahead of the tables, so the packets counted when
// a version is taken include every packet that came before that version: none of them is taken
// for one that came after.
//
// A PMT is compared with the one the SI table store still holds for its program (the coordinator
// takes the new one before the store keeps it); one the store did not keep starts afresh, which
// can only keep a PID named, never end a naming.
//
// Bounded whatever the input: a record of each PID ever named (at most 8192), with the last
// kKeptEnded ended namings of it, the earlier ones counted; the PAT's and the CAT's PIDs once each.
//
// Kept by the SI report coordinator where it takes the PAT, the CAT and the PMTs ("Searcher"),
// read when the input ends ("ScanRunner"); the two never overlap.

#include <cstddef>
#include <cstdint>
#include <span>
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

class PidNamings {
public:
    // Ended namings kept per PID, the last ones.
    static constexpr std::size_t kKeptEnded = 4;

    // One namer's naming of one PID, ended.
    struct Naming {
        enum class By : uint8_t { Pat, Cat, Pmt };
        By by = By::Pat;
        // The PAT: the program whose PMT PID it was (0: the network PID); a PMT: its program; the
        // CAT: the CA_system_ID of its EMM PID.
        uint16_t id = 0;
        // version_number of the version that named the PID.
        uint8_t version = 0;
        // A PMT named the PID its PCR_PID.
        bool pcr = false;
        // Stream positions (bytes routed) where the PID was named from (any namer), and where the
        // version that ended this naming was taken.
        uint64_t from = 0;
        uint64_t to = 0;
        // What a PMT called the PID (the PAT's and the CAT's words are made from id).
        std::string text;
    };

    // statistics: the packets of each PID, counted when its naming ends (borrowed; null: none).
    explicit PidNamings(const PidStatistics* statistics);
    ~PidNamings();
    PidNamings(const PidNamings&) = delete;
    PidNamings& operator=(const PidNamings&) = delete;

    // A new input: nothing named.
    void reset();
    // A version taken at position (bytes routed). previous: the PMT of the program the store holds
    // (null: none).
    void takePat(PatTable& pat, uint64_t position);
    void takeCat(CatTable& cat, uint64_t position);
    void takePmt(const PmtTable* previous, PmtTable& pmt, uint64_t position);

    // The current version of a namer names the PID.
    bool isNamed(uint16_t pid) const;
    // The PID's ended namings kept, oldest first, and how many before them were not kept.
    std::span<const Naming> ended(uint16_t pid) const;
    uint64_t endedLeftOut(uint16_t pid) const;
    // What the words of a naming are ("Program 3 PMT", "NIT", "EMM ... (0x0100)", a PMT's text).
    std::string label(const Naming& naming);

    // Tells the map, for every PID no namer names any more, what the last naming that ended said
    // of it, and whether packets of it came after (asked once the input has ended).
    void tellEarlierUses(PidUsageMap& map);

private:
    struct OfPid {
        // Namers whose current version names the PID.
        uint32_t namers = 0;
        // Where its current naming began (while namers > 0).
        uint64_t since = 0;
        // Its packets when its current naming began, and when its last naming ended.
        uint64_t packetsWhenNamed = 0;
        uint64_t packetsWhenUnnamed = 0;
        // Its packets that came while a naming lasted (as far as the namings ended).
        uint64_t packetsWhileNamed = 0;
        uint64_t leftOut = 0;
        std::vector<Naming> ended;
    };
    // (PID, id) pairs of one version, sorted by PID, each PID once (the first in loop order).
    using Named = std::vector<std::pair<uint16_t, uint16_t>>;

    // Starts the namings the new version adds and ends those it drops through endNaming (given the
    // PID and id the old version named).
    template <class End>
    void replace(const Named& before, const Named& after, uint64_t position, End&& endNaming);
    void start(uint16_t pid, uint64_t position);
    void end(uint16_t pid, Naming naming);
    // The PIDs a PMT names: its elementary PIDs, its PCR_PID (not 0x1FFF) and the CA_PIDs of both
    // its descriptor loops.
    static Named namedBy(PmtTable& pmt);
    // The ended namings of PIDs the PMT named (ascending): what it called each.
    std::vector<Naming> describe(PmtTable& pmt, const std::vector<uint16_t>& pids);
    uint64_t packets(uint16_t pid) const;
    const OfPid* find(uint16_t pid) const;

    const PidStatistics* statistics_;
    Named pat_;
    uint8_t patVersion_ = 0;
    Named cat_;
    uint8_t catVersion_ = 0;
    // Of every PID a version named in this input (PIDs below 0x2000 only).
    std::unordered_map<uint16_t, OfPid> pids_;
    PidDescriber describer_;
};

}  // namespace orv
