#pragma once

// What every PID of an input is used for, by the PSI/SI that references it: one record per table
// use of a PID (the SDT and the BAT on 0x0011 give two), one record per PID for what the PMTs list
// (elementary streams, ECM PIDs, PCR PIDs), merged over the programs that list it. What the PMTs
// list of a PID stands beside whatever else it carries: a PID that carries a PMT and is the PCR
// PID of programs has its table record and its program record. Built from the kept tables when an
// input ends; the list reports and the PID summary read it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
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
};

// PID -> records. A record added for a PID that already has one stays beside it; a look-up finds
// the one added first. Records come out in the map's own order: the pre-order of its search tree,
// which follows the order the PIDs were first added (never sorted). The map owns its records.
class PidUsageMap {
public:
    PidUsageMap();
    PidUsageMap(const PidUsageMap&) = delete;
    PidUsageMap& operator=(const PidUsageMap&) = delete;

    // Adds the record beside any held for its PID; the stored record.
    PidUsageRecord* add(std::unique_ptr<PidUsageRecord> record);
    // The record added first for the PID, or null (the map's look-up finds it too, walking down a
    // tree that the PIDs of a PAT's programs in ascending order make as deep as they are many).
    const PidUsageRecord* get(uint16_t pid) const;
    PidUsageRecord* get(uint16_t pid);
    // The record of what the PMTs list of the PID (isProgramPid), or null: it stands beside the
    // PID's table records, which get may find first.
    const PidUsageRecord* getProgramRecord(uint16_t pid) const;
    PidUsageRecord* getProgramRecord(uint16_t pid);
    bool containsKey(uint16_t pid) const { return byPid_.count(pid) != 0; }
    // Every record, in the map's order.
    std::vector<const PidUsageRecord*> values() const;
    // At most `max` records into out, in the map's order; how many.
    int values(const PidUsageRecord** out, int max) const;
    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    // Frees every record.
    void clear();

private:
    IntMap<PidUsageRecord*> map_;
    std::vector<std::unique_ptr<PidUsageRecord>> records_;
    // Of each PID: the record added first, and the first program record (a PID may carry
    // thousands of table records, one per program of a PAT that maps them all to it).
    struct OfPid {
        PidUsageRecord* first = nullptr;
        PidUsageRecord* program = nullptr;
    };
    std::unordered_map<uint16_t, OfPid> byPid_;
};

}  // namespace orv
