#pragma once

// What every PID of an input is used for, by the PSI/SI that references it: one record per table
// use of a PID (the SDT and the BAT on 0x0011 give two), one record per PID for what the PMTs list
// (elementary streams, ECM PIDs, PCR PIDs), merged over the programs that list it. What the PMTs
// list of a PID stands beside whatever else it carries: a PID that carries a PMT and is the PCR
// PID of programs has its table record and its program record. Built from the kept tables when an
// input ends; beside them, what an earlier version of the PAT, the CAT or a PMT named a PID that
// no kept table names (PidNamings). The list reports and the PID summary read it, each asking the
// one question "what is this PID, and since when" (whatIs).

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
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
    // A program that lists it uses the PID as its PCR PID (see pcrPrograms).
    uint8_t isPcr = 0;
    // Carries PSI/SI sections (PAT, CAT, NIT, SDT, BAT, TDT/TOT, PMT).
    uint8_t isSi = 0;
    uint8_t isPmt = 0;
    // 0 for table and EMM records, else as firstProgramNumber.
    uint16_t programNumber = 0;
    // Programs that listed the PID (1 when made).
    uint32_t referenceCount = 1;
    // The first kMaxPrograms of them, in order (0 for a table or EMM record).
    std::array<uint16_t, kMaxPrograms> programs{};
    // The programs whose PMT names the PID its PCR_PID, in order: of these programs the PID is the
    // PCR PID, whatever else it carries for them or for others.
    std::vector<uint16_t> pcrPrograms;
    std::string label;

    // Keeps at most kMaxLabelBytes of text, never half a UTF-8 character.
    void setLabel(const char* text);
    // The programs that list the PID, in order (at most the kMaxPrograms kept).
    std::span<const uint16_t> listingPrograms() const;
};

// A PID that no table kept at the end of the input names, as the last earlier version of the
// PAT, the CAT or a PMT that named it gave it (PidNamings).
struct EarlierPidUse {
    // What that version called the PID ("Program 3 PMT", "Program 1 MPEG-2 Video Stream").
    std::string label;
    // The program whose PMT named the PID its PCR_PID; 0 when that version did not.
    uint16_t pcrProgram = 0;
    // Stream positions (bytes routed) where the PID was named from, and where the version that
    // stopped naming it was taken.
    uint64_t from = 0;
    uint64_t to = 0;
    // Packets of the PID came after that, or all of them before it was named: it was carried
    // while no table named it.
    bool sentUnnamed = false;
};

// What a PID is, and since when: the one answer every list asks of the PID usage model.
struct PidIdentity {
    // Uses named in the label, at most; the further ones are counted.
    static constexpr std::size_t kNamedUses = 4;

    enum class Naming : uint8_t {
        Never,    // no table of the input named the PID
        Now,      // a table kept at the end of the input names it (records)
        Earlier,  // only earlier versions named it, and none of its packets came after the last did
        Dropped,  // earlier versions named it, and packets of it came after the last stopped naming
                  // it (or every packet of it before the first named it)
    };
    Naming naming = Naming::Never;
    // Every record of the PID (Now), in the order they were made.
    std::span<const PidUsageRecord* const> records;
    // Of them, the record of what the PMTs list of the PID; null when no PMT lists it.
    const PidUsageRecord* programUse = nullptr;
    // What an earlier version named it (Earlier, Dropped).
    const EarlierPidUse* earlier = nullptr;

    // Every use the kept tables name, in the order their records were made, each once, joined by
    // " / " ("Program 2 PMT / Program 1 MPEG-2 Audio Stream"; past kNamedUses, " / 3 more uses");
    // else what the last earlier version called it; empty when nothing named it.
    std::string label() const;
    // A table named the PID while its packets came: the SI references it.
    bool referenced() const { return naming == Naming::Now || naming == Naming::Earlier; }
    // A record marks it as carrying a PMT; as carrying PSI/SI sections of any table.
    bool carriesPmt() const;
    bool carriesSi() const;
};

// PID -> records. A record added for a PID that already has one stays beside it. Records come out
// of values() in the map's own order: the pre-order of its search tree, which follows the order the
// PIDs were first added (never sorted). The map owns its records.
class PidUsageMap {
public:
    PidUsageMap();
    PidUsageMap(const PidUsageMap&) = delete;
    PidUsageMap& operator=(const PidUsageMap&) = delete;

    // Adds the record beside any held for its PID; the stored record.
    PidUsageRecord* add(std::unique_ptr<PidUsageRecord> record);
    // What an earlier version named a PID; kept only for a PID that no record names (one per PID,
    // the last given).
    void addEarlier(uint16_t pid, EarlierPidUse use);
    // Every record of the PID, in the order they were added; empty for none.
    std::span<const PidUsageRecord* const> recordsOf(uint16_t pid) const;
    // What the PID is, and since when (the span and pointers live as long as the map, unchanged).
    PidIdentity whatIs(uint16_t pid) const;
    // A record names the PID.
    bool containsKey(uint16_t pid) const { return byPid_.count(pid) != 0; }
    // Every record, in the map's order.
    std::vector<const PidUsageRecord*> values() const;
    // At most `max` records into out, in the map's order; how many.
    int values(const PidUsageRecord** out, int max) const;
    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    // Frees every record, and forgets every earlier use.
    void clear();

private:
    IntMap<PidUsageRecord*> map_;
    std::vector<std::unique_ptr<PidUsageRecord>> records_;
    // Of each PID, its records in the order added (a PID may carry thousands of table records, one
    // per program of a PAT that maps them all to it), and the one of them of what the PMTs list.
    struct OfPid {
        std::vector<const PidUsageRecord*> records;
        const PidUsageRecord* programUse = nullptr;
    };
    std::unordered_map<uint16_t, OfPid> byPid_;
    std::unordered_map<uint16_t, EarlierPidUse> earlier_;
};

}  // namespace orv
