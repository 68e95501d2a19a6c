#pragma once

// What every PID of an input is used for, by the PSI/SI that references it: one record per table
// use of a PID (the SDT and the BAT on 0x0011 give two), and one record per use that the PMTs list
// of a PID (an elementary stream of a kind, an ECM PID of a CA system, a PCR PID), merged over the
// programs that list it for that same use ("Shared (3) MPEG-1 Audio Stream"). A PID serving
// programs in different ways has a record per way: 0x0112 as program 1's audio, program 3's PCR
// PID and program 4's ECM PID has three, each worded as its program words it. Built from the kept
// tables when an input ends; beside them, what the versions of the PAT, the CAT and the PMTs named
// over the input (PidNamings): whether a PID's packets came while one named it, and what an
// earlier version called a PID that no kept table names. The list reports and the PID summary
// read it, each asking the one question "what is this PID, and was it named while it was carried"
// (whatIs).

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/runtime/IntMap.h"

namespace orv {

struct PidUsageRecord {
    // Programs listed per record; further programs are counted only.
    static constexpr std::size_t kMaxPrograms = 64;
    // Longest label, in bytes.
    static constexpr std::size_t kMaxLabelBytes = 60;
    static constexpr uint8_t kTableRecordClass = 0xFF;
    static constexpr uint8_t kProgramRecordClass = 2;

    uint16_t pid = 0;
    // Made from a PMT (elementary stream, ECM PID or PCR PID).
    uint8_t isProgramPid = 0;
    // kTableRecordClass for table and EMM records, kProgramRecordClass for program records.
    uint8_t recordClass = kTableRecordClass;
    // The program that made the record; 0xFFFF for table and EMM records.
    uint16_t firstProgramNumber = 0xFFFF;
    // version_number of the PMT that made the record; 0xFF for table and EMM records.
    uint8_t pmtVersion = 0xFF;
    // A program that lists it uses the PID, this way, as its PCR PID (see pcrPrograms).
    uint8_t isPcr = 0;
    // Carries PSI/SI sections (PAT, CAT, NIT, SDT, BAT, TDT/TOT, PMT).
    uint8_t isSi = 0;
    uint8_t isPmt = 0;
    // 0 for table and EMM records, else as firstProgramNumber.
    uint16_t programNumber = 0;
    // Programs that list the PID for this use (1 when made).
    uint32_t referenceCount = 1;
    // The first kMaxPrograms of them, in order (0 for a table or EMM record).
    std::array<uint16_t, kMaxPrograms> programs{};
    // Of those programs, the ones whose PMT names the PID its PCR_PID (carried by this use: the
    // elementary stream on the PCR_PID, or the PCR PID of its own), in order.
    std::vector<uint16_t> pcrPrograms;
    std::string label;
    // Of a program record, the use without its owner ("MPEG-1 Audio Stream"), which its programs
    // share; empty for table and EMM records.
    std::string use;

    // Keeps at most kMaxLabelBytes of text, never half a UTF-8 character.
    void setLabel(const char* text);
    // The programs that list the PID, in order (at most the kMaxPrograms kept).
    std::span<const uint16_t> listingPrograms() const;
};

using PidUsageRecords = std::span<const std::unique_ptr<PidUsageRecord>>;

// What the last version of the PAT, the CAT or a PMT that named a PID called it, once no version
// names it (PidNamings).
struct EarlierPidUse {
    // What that version called the PID ("Program 3 PMT", "Program 1 MPEG-2 Video Stream").
    std::string label;
    // The program whose PMT named the PID its PCR_PID; 0 when that version did not.
    uint16_t pcrProgram = 0;
};

// What the versions of the PAT, the CAT and the PMTs named of one PID over an input (PidNamings).
struct PidNamingsOfPid {
    // Packets of the PID came, none of them while a version named it, or some came on after the
    // last version naming it was replaced: the tables did not reference it while it was carried.
    bool carriedUnnamed = false;
    // When no version names it at the end of the input: what the last one called it.
    std::optional<EarlierPidUse> earlier;
};

// What a PID is, and whether the tables named it while it was carried: the one answer every list
// asks of the PID usage model.
struct PidIdentity {
    // Uses named in a label, at most; the further ones are counted.
    static constexpr std::size_t kNamedUses = 4;

    enum class Naming : uint8_t {
        Never,    // no table of the input named the PID
        Now,      // a table kept at the end of the input names it (records)
        Earlier,  // only earlier versions named it (earlier)
    };
    Naming naming = Naming::Never;
    // Its packets came only while no version named it, or on after the last one that did (see
    // PidNamingsOfPid); never said of a PID whose sections the kept tables read (a PMT PID, say):
    // the tables that name it came from it.
    bool carriedUnnamed = false;
    // Every record of the PID (Now), in the order they were made.
    PidUsageRecords records;
    // What an earlier version named it (Earlier).
    const EarlierPidUse* earlier = nullptr;

    // Every use the kept tables name, in the order their records were made, each once, joined by
    // " / " ("Program 2 PMT / Program 1 MPEG-2 Audio Stream"; past kNamedUses, " / 3 more uses");
    // else what the last earlier version called it; empty when nothing named it.
    std::string label() const;
    // The uses the PMTs list of it, named as label() names them; empty when no PMT lists it.
    std::string programLabel() const;
    // The uses that carry the PCR of the programs naming it their PCR PID, each worded for those
    // programs alone ("Program 3 PCR PID", "Program 2 MPEG-1 Audio Stream" of an audio stream that
    // program 1 lists too); empty when no kept PMT names it its PCR PID.
    std::string pcrLabel() const;
    // The programs whose kept PMT names the PID its PCR PID, each once, in the order the PMTs were
    // fed (ascending program_number).
    std::vector<uint16_t> pcrPrograms() const;
    // A kept PMT lists the PID; the first program that does (0 for none).
    bool listedByPrograms() const;
    uint16_t firstProgram() const;
    // A table named the PID while its packets came: the SI references it.
    bool referenced() const { return naming != Naming::Never && !carriedUnnamed; }
    // A record marks it as carrying a PMT; as carrying PSI/SI sections of any table.
    bool carriesPmt() const;
    bool carriesSi() const;
};

// PID -> its records, and what the versions named it over the input. A record added for a PID
// that already has one stays beside it. PIDs come out of pids() in the map's own order: the
// pre-order of a search tree of the PIDs as they were first added (never sorted). The map owns its
// records.
class PidUsageMap {
public:
    PidUsageMap();
    PidUsageMap(const PidUsageMap&) = delete;
    PidUsageMap& operator=(const PidUsageMap&) = delete;

    // Adds the record beside any held for its PID; the stored record.
    PidUsageRecord* add(std::unique_ptr<PidUsageRecord> record);
    // What the versions named of the PID over the input (told once the input ended).
    void tellNamings(uint16_t pid, PidNamingsOfPid namings);
    // Every record of the PID, in the order they were added; empty for none.
    PidUsageRecords recordsOf(uint16_t pid) const;
    // What the PID is (the span and pointers live as long as the map, unchanged).
    PidIdentity whatIs(uint16_t pid) const;
    // A record names the PID.
    bool containsKey(uint16_t pid) const { return !recordsOf(pid).empty(); }
    // Every PID a record names, each once, in the map's order.
    std::vector<uint16_t> pids() const;
    // Records, over every PID.
    std::size_t size() const { return records_; }
    bool empty() const { return records_ == 0; }
    // Frees every record, and forgets what was told.
    void clear();

private:
    // Everything known of one PID.
    struct OfPid {
        // In the order added (a PID may carry thousands of table records, one per program of a
        // PAT that maps them all to it).
        std::vector<std::unique_ptr<PidUsageRecord>> records;
        PidNamingsOfPid namings;
    };

    std::unordered_map<uint16_t, OfPid> byPid_;
    // The PIDs with records, each put once when its first record came: their order.
    IntMap<uint16_t> order_;
    std::size_t records_ = 0;
};

}  // namespace orv
