/*
 * Writes the sections of one PID to files by feeding a worker's output into a set of table
 * writers. SectionDump joins the two, and both dumpers forward to it; they differ in what start
 * reports to the violation sink. The PID has to be set before start, which reads it, and stop ends
 * the worker before it closes the files.
 */
#include "engine/handlers/sections/PrivateSectionDumpers.h"

#include "engine/core/common/OpenFileBudget.h"
#include "engine/model/violations/HandlerRefusal.h"
#include "engine/model/violations/ViolationSink.h"

namespace orv {

SectionDump::SectionDump(const std::string& folder, FilterFacility* facility, OpenFileBudget* budget)
    : tables_(folder, budget != nullptr ? *budget : OpenFileBudget::dumpFiles()), worker_(facility)
{
    // Both callbacks use this object's tables_ from the worker thread and are set here, before any
    // start.
    worker_.setCallback([this](const SectionAccessor& section) { tables_.onSection(section); });
    // A section the abort keeps from its file was still carried by the part read: it is counted.
    worker_.setDroppedCallback([this](const SectionAccessor& section) { tables_.countSection(section); });
}

SectionDump::~SectionDump()
{
    worker_.stop();
}

int SectionDump::stop()
{
    const int result = worker_.stop();
    // Closed only after the worker has ended, since its last sections still go to these files.
    // This runs even when no worker was running and the result is -1.
    tables_.closeAll();
    return result;
}

PrivateTableDumper::PrivateTableDumper(const std::string& folder, ViolationSink* violationSink,
                                       FilterFacility* facility, OpenFileBudget* budget)
    : violationSink_(violationSink), dump_(folder, facility, budget)
{
}

int PrivateTableDumper::setPid(uint16_t pid)
{
    dump_.setPid(pid);
    return 0;
}

int PrivateTableDumper::setAuxiliaryValue(uint16_t value)
{
    // Kept for getAuxiliaryValue; the dump itself does not read it.
    auxiliary_ = value;
    return 0;
}

int PrivateTableDumper::start()
{
    const int result = dump_.start();
    // Only a start that succeeded counts as a scanned item.
    if (result == 0 && violationSink_ != nullptr)
        violationSink_->countItem();
    // Assigned on every start, successful or not, so the text of an earlier refusal does not
    // outlive a new attempt.
    refusal_ = sayFilterRefusal(violationSink_, TableDumperPort::kFilterUse, dump_.pid(), dump_.startError());
    return result;
}

std::unique_ptr<TableDumperPort> newPrivateTableDumper(const std::string& folder, ViolationSink* violationSink,
                                                       FilterFacility* facility)
{
    return std::make_unique<PrivateTableDumper>(folder, violationSink, facility);
}

int PrivateSectionDumper::start()
{
    const int result = dump_.start();
    refusal_ = sayFilterRefusal(violationSink_, SectionDumperPort::kFilterUse, dump_.pid(), dump_.startError());
    return result;
}

std::unique_ptr<SectionDumperPort> newPrivateSectionDumper(const std::string& folder, FilterFacility* facility,
                                                           ViolationSink* violationSink)
{
    return std::make_unique<PrivateSectionDumper>(folder, facility, violationSink);
}

}  // namespace orv
