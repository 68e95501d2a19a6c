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

// What both dumpers are: the PID, the per-table_id writers and the worker that feeds them.
class SectionDump {
public:
    // budget: the open-file budget of its files (the engine's dump-file budget when null).
    SectionDump(const std::string& folder, FilterFacility* facility, OpenFileBudget* budget);
    ~SectionDump();  // the worker ends before the writers it feeds

    void setPid(uint16_t pid) { pid_ = pid; }
    uint16_t pid() const { return pid_; }
    // Whether the PID's sections are timed for the repetition list (see SectionFilter::setTimed).
    void setTimed(bool timed) { timed_ = timed; }
    int start()
    {
        return worker_.start(pid_, [this](SectionFilter& filter) { filter.setTimed(timed_); });
    }
    // Why the last start found no filter on the PID (None when it had one).
    FilterRefusal startError() const { return worker_.startError(); }
    // Tells the worker to end without waiting for it (see FilterWorker::beginStop).
    void beginStop() { worker_.beginStop(); }
    // Ends the worker, then completes every table file.
    int stop();
    SectionDumpTables& tables() { return tables_; }

private:
    uint16_t pid_ = 0x1FFF;
    bool timed_ = true;
    SectionDumpTables tables_;
    SectionWorker worker_;
};

class PrivateTableDumper final : public TableDumperPort {
public:
    // budget: the open-file budget of its files (the engine's dump-file budget when null).
    PrivateTableDumper(const std::string& folder, ViolationSink* violationSink, FilterFacility* facility,
                       OpenFileBudget* budget = nullptr);

    int setPid(uint16_t pid) override;
    int setAuxiliaryValue(uint16_t value) override;
    int start() override;
    void beginStop() override { dump_.beginStop(); }
    int stop() override { return dump_.stop(); }
    uint32_t getSectionCount() override { return dump_.tables().sectionCount(); }
    int listTableIds(uint8_t* out, int max) override { return dump_.tables().listTableIds(out, max); }
    void closeWriters() override { dump_.tables().closeAll(); }
    std::string getFilterRefusal() override { return refusal_; }

    uint16_t getAuxiliaryValue() const { return auxiliary_; }
    void setWriteObserver(SectionDumpTables::WriteObserver observer)
    {
        dump_.tables().setWriteObserver(std::move(observer));
    }

private:
    uint16_t auxiliary_ = 0;
    ViolationSink* violationSink_;
    SectionDump dump_;
    std::string refusal_;  // set by start
};

class PrivateSectionDumper final : public SectionDumperPort {
public:
    // The sections of a hidden PID are no table the stream signals: they are not timed, so the
    // repetition list is the same with hidden PIDs dumped or not.
    // violationSink (may be null) hears that its PID had no section filter.
    PrivateSectionDumper(const std::string& folder, FilterFacility* facility, ViolationSink* violationSink = nullptr,
                         OpenFileBudget* budget = nullptr)
        : violationSink_(violationSink), dump_(folder, facility, budget)
    {
        dump_.setTimed(false);
    }

    int setPid(uint16_t pid) override
    {
        dump_.setPid(pid);
        return 0;
    }
    uint16_t getPid() override { return dump_.pid(); }
    // Counts no scanned item.
    int start() override;
    void beginStop() override { dump_.beginStop(); }
    int stop() override { return dump_.stop(); }
    std::string getFilterRefusal() override { return refusal_; }
    bool hasTables() override { return getSectionCount() > 0; }
    uint32_t getSectionCount() override { return dump_.tables().sectionCount(); }
    int listTableIds(uint8_t* out, int max) override { return dump_.tables().listTableIds(out, max); }
    int listTableIdExtensions(uint16_t* out, int max) override
    {
        return dump_.tables().listTableIdExtensions(out, max);
    }

private:
    ViolationSink* violationSink_;
    SectionDump dump_;
    std::string refusal_;  // set by start
};

std::unique_ptr<TableDumperPort> newPrivateTableDumper(const std::string& folder, ViolationSink* violationSink,
                                                       FilterFacility* facility);
std::unique_ptr<SectionDumperPort> newPrivateSectionDumper(const std::string& folder, FilterFacility* facility,
                                                           ViolationSink* violationSink = nullptr);

}  // namespace orv
