#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/core/sicache/ProgramListing.h"

namespace orv {

// What the scan read of each program of an input: one record per program_number, kept by the SI
// cache where it takes the PAT versions and the PMT sections, and by the searcher where a PMT
// reaches the tables, and read once the input has ended (ScanCoverage), so that no row calls a PMT
// the scan read "not sent", none calls a PID unreferenced in red unless every PMT of the listed
// programs reached the tables, and a stopped scan accounts for every program it listed.
//
// A record says whether the last whole PAT version lists the program (on which PID, and since
// when its PMT is due), whether a PMT section of it with a sound CRC came on that PID (the
// current_next one: what a receiver would take; wherever the section was when a Stop came, it
// was read), whether a section of it whose CRC failed came on that PID (what a row says of a PMT
// of which only such came), whether the PMT store's bound turned a section of its PMT away (read
// and not kept), whether the tables hold its PMT of the present listing, on which PID and in which
// version the last PMT of it that reached them came (after a PAT version moved the program, or left
// it out and listed it again, the tables may hold a PMT from before), and whether a Stop kept the
// engine from asking for it. Every count is derived from the records where it is asked.
//
// A PMT is the program's table, whichever PID carried it: one that comes whole again, unchanged, on
// the PID a new listing names is not taken anew (the tables hold it already). It is the program's
// PMT of the present listing once both are known, in either order: the tables took that version,
// and it came whole on the PID listed since the listing began.
//
// Not locked: the SI cache changes it under its lock and hands out copies.
class ProgramsRead {
public:
    // No PID: nothing of the program's PMT reached the tables.
    static constexpr uint16_t kNoPid = 0xFFFF;

    struct Program {
        // Where the stream was (bytes, 188 a packet routed) when a PAT first listed the program on
        // pmtPid, without a version between that left it out or moved it: from there its PMT is due.
        uint64_t since = 0;
        uint16_t pmtPid = 0x1FFF;
        bool listed = false;
        bool pmtRead = false;
        bool pmtDamaged = false;
        // A PMT section of it too short for a PMT's fixed fields came on that PID (no table takes it).
        bool pmtShort = false;
        // Until its PMT reaches the tables.
        bool pmtNotKept = false;
        // The tables hold its PMT of the present listing.
        bool pmtTaken = false;
        // Until its PMT reaches the tables.
        bool pmtNotAsked = false;
        // The PID and version the last PMT of the program that reached the tables came on,
        // wherever the program was listed then (the tables hold that PMT); kNoPid while none did.
        uint16_t pmtTakenPid = kNoPid;
        uint8_t pmtTakenVersion = 0;
        // The version of its PMT that last came whole on the PID listed, since the listing began.
        std::optional<uint8_t> wholeVersion;
    };

    // A new whole PAT version lists these programs (program_number ascending, each once; `since`
    // is ignored) at stream position `position`. A program that stays on its PID keeps its record;
    // one that comes (back) or moves is due from position, and nothing of its PMT is read, turned
    // away or taken yet. The listing as the listeners hear it, each program with its since.
    std::vector<ListedProgram> list(std::span<const ListedProgram> programs, uint64_t position);
    // A current PMT section of the program with a sound CRC came on pid.
    void pmtSectionRead(uint16_t pid, uint16_t programNumber);
    // A PMT section naming the program whose CRC failed came on pid.
    void pmtSectionDamaged(uint16_t pid, uint16_t programNumber);
    // A PMT section naming the program, too short for a PMT's fixed fields, came on pid.
    void pmtSectionShort(uint16_t pid, uint16_t programNumber);
    // The PMT store's bound turned a section of the program's PMT away.
    void pmtNotKept(uint16_t programNumber);
    // The program's PMT of that version, carried on pid, reached the tables: its PMT of the
    // present listing when it came on the PID listed, or came whole there too (a PMT of a PID the
    // program has left is not its PMT now, though the tables hold it).
    void pmtTaken(uint16_t programNumber, uint16_t pid, uint8_t version);
    // The program's PMT of that version came whole on pid (its sections completed it, the first
    // time or again): on the PID listed, and taken by the tables in that version, it is the
    // program's PMT of the present listing.
    void pmtWhole(uint16_t pid, uint16_t programNumber, uint8_t version);
    // A Stop kept the engine from asking for the program's PMT (cleared when it reaches the tables
    // all the same).
    void pmtNotAsked(uint16_t programNumber);
    // A new input: nothing is listed or read.
    void clear();

    // The record of the program (an empty one for a program never named).
    Program of(uint16_t programNumber) const;
    // The PID of the PMT the tables hold of the program when the last whole PAT version lists the
    // program and that PMT is not its PMT of the present listing (a later version moved it, or
    // left it out and listed it again, and no PMT of it came whole on the PID it is listed on
    // since): what the tables hold of it is no PMT of the program as listed. None otherwise.
    std::optional<uint16_t> pmtTakenElsewhere(uint16_t programNumber) const;
    // Whether a whole PAT version was taken, and every program the last lists has its PMT in the
    // tables.
    bool patTaken() const { return patTaken_; }
    bool everyListedPmtTaken() const;
    // Whether a program's PMT was kept from being asked for by a Stop, and has not reached the
    // tables since.
    bool anyPmtNotAsked() const;
    // Programs the last whole PAT version lists whose PMT was read and turned away by the store's
    // bound, and is not in the tables.
    size_t pmtsNotKept() const;
    // Whether a program the last whole PAT version lists had its PMT read and not taken.
    bool anyListedPmtReadNotTaken() const;
    // The bound of the PMT store that kept the PMTs (what turned those not kept away).
    void setPmtStoreBytes(uint64_t bytes) { pmtStoreBytes_ = bytes; }
    uint64_t pmtStoreBytes() const { return pmtStoreBytes_; }
    // The programs the last whole PAT version lists, with their PIDs (ascending program_number).
    std::vector<ListedProgram> listed() const;

private:
    Program& at(uint16_t programNumber);
    // The record of a program the last whole PAT version lists on pid; null when it does not.
    Program* listedOn(uint16_t pid, uint16_t programNumber);
    template <class Test>
    size_t countListed(Test test) const;

    std::vector<Program> programs_;  // by program_number, as far as one was named
    std::vector<uint16_t> listing_;  // the listed ones, ascending
    uint64_t pmtStoreBytes_ = 0;
    bool patTaken_ = false;
};

}  // namespace orv
