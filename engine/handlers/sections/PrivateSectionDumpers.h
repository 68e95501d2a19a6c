#pragma once

// The two section dumpers: each writes every section received on one PID as text, one file per
// table_id ("Table0x%x.txt" in its folder), through a section filter and a worker thread of its own.
// The PrivateTableDumper serves the EMM and ECM components (its start counts a scanned item); the
// PrivateSectionDumper serves the hidden-PID tracker (it counts none). An empty folder makes a dumper
// that counts sections and writes no file.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/streams/StreamHandlers.h"
#include "engine/handlers/sections/SectionDumpTables.h"
#include "engine/handlers/sections/SectionWorker.h"

namespace orv {

class FilterFacility;
class OpenFileBudget;
class ViolationSink;

class PrivateTableDumper final : public TableDumperPort {
public:
    // budget: the open-file budget of its files (the engine's dump-file budget when null).
    PrivateTableDumper(const std::string& folder, ViolationSink* violationSink, FilterFacility* facility,
                       OpenFileBudget* budget = nullptr);
    ~PrivateTableDumper() override;

    int setPid(uint16_t pid) override;
    int setAuxiliaryValue(uint16_t value) override;
    int start() override;
    int stop() override;
    uint32_t getSectionCount() override { return tables_.sectionCount(); }
    int listTableIds(uint8_t* out, int max) override { return tables_.listTableIds(out, max); }
    void closeWriters() override { tables_.closeAll(); }

    uint16_t getAuxiliaryValue() const { return auxiliary_; }
    void setWriteObserver(SectionDumpTables::WriteObserver observer) { tables_.setWriteObserver(std::move(observer)); }

private:
    uint16_t pid_ = 0x1FFF;
    uint16_t auxiliary_ = 0;
    ViolationSink* violationSink_;
    SectionDumpTables tables_;
    SectionWorker worker_;
};

class PrivateSectionDumper final : public SectionDumperPort {
public:
    PrivateSectionDumper(const std::string& folder, FilterFacility* facility, OpenFileBudget* budget = nullptr);
    ~PrivateSectionDumper() override;

    int setPid(uint16_t pid) override;
    uint16_t getPid() override { return pid_; }
    int start() override;
    int stop() override;
    bool hasTables() override { return getSectionCount() > 0; }
    uint32_t getSectionCount() override { return tables_.sectionCount(); }
    int listTableIds(uint8_t* out, int max) override { return tables_.listTableIds(out, max); }
    int listTableIdExtensions(uint16_t* out, int max) override { return tables_.listTableIdExtensions(out, max); }
    void setWriteObserver(SectionDumpTables::WriteObserver observer) { tables_.setWriteObserver(std::move(observer)); }

private:
    uint16_t pid_ = 0x1FFF;
    SectionDumpTables tables_;
    SectionWorker worker_;
};

std::unique_ptr<TableDumperPort> newPrivateTableDumper(const std::string& folder, ViolationSink* violationSink,
                                                       FilterFacility* facility);
std::unique_ptr<SectionDumperPort> newPrivateSectionDumper(const std::string& folder, FilterFacility* facility);

}  // namespace orv
