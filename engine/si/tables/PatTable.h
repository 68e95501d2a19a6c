#pragma once

#include <memory>
#include <vector>

#include "engine/si/tables/SectionSet.h"
#include "engine/si/tables/TableObject.h"

namespace orv {

// One entry of a PAT's program loop.
class PatProgram {
public:
    uint16_t getProgramNumber() const { return programNumber_; }
    // network_PID when program_number is 0, else program_map_PID (13 bits).
    uint16_t getPid() const { return pid_; }

private:
    friend class PatTable;
    uint16_t programNumber_ = 0;
    uint16_t pid_ = 0;
};

// The program association table (table_id 0x00, PID 0x0000). Its program loops of all sections
// are kept one after another, every section's whole entries, however many there are.
class PatTable : public SectionTable, private EntryReader<PatProgram> {
public:
    static constexpr size_t kEntrySize = 4;

    explicit PatTable(const SectionSet& sections);
    PatTable(const PatTable& other);

    std::unique_ptr<TableObject> clone() const override;
    // Both exist and entry count, transport_stream_id and program loop bytes are equal
    // (version_number and table_id are not compared).
    bool equals(const TableObject* other) const override;
    bool sameContent(const TableObject& other) const override;

    // transport_stream_id of the last section parsed.
    uint16_t getTransportStreamId() const { return transportStreamId_; }
    // Entries whose program_number is not 0.
    uint16_t getProgramCount() const { return programCount_; }
    // Every 4-byte entry, the network entry included.
    uint32_t getEntryCount() const { return entryCount_; }
    // Iterator over every entry (program_number 0 included), from the first.
    EntryIterator<PatProgram>* getProgramLoop();
    // 0 and the 13-bit PID of the first entry with that program_number; -1 when none has it (pid
    // is 0 then). Looked up in an index of the entries made with the table, so that each of
    // thousands of programs (a request each) may be looked up at every PAT.
    int findPmtPid(uint16_t programNumber, uint16_t& pid) const;

private:
    void addSection(std::span<const uint8_t> section);
    PatProgram* readEntryAt(uint32_t& position) override;

    uint16_t transportStreamId_ = 0;
    uint32_t entryCount_ = 0;
    uint16_t programCount_ = 0;
    std::vector<uint8_t> loop_;
    struct ProgramPid {
        uint16_t programNumber;
        uint16_t pid;
    };
    std::vector<ProgramPid> pmtPids_;  // of every entry, by program_number (the first entry first)
    EntryIterator<PatProgram> programs_;
    PatProgram program_;
};

std::unique_ptr<PatTable> newPatTable(const SectionSet& sections);

}  // namespace orv
