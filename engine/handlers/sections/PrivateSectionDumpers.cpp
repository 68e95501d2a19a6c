#include "engine/handlers/sections/PrivateSectionDumpers.h"

#include "engine/core/common/OpenFileBudget.h"
#include "engine/model/violations/ViolationSink.h"

namespace orv {

namespace {

OpenFileBudget& budgetOr(OpenFileBudget* budget)
{
    return budget != nullptr ? *budget : OpenFileBudget::dumpFiles();
}

}  // namespace

PrivateTableDumper::PrivateTableDumper(const std::string& folder, ViolationSink* violationSink,
                                       FilterFacility* facility, OpenFileBudget* budget)
    : violationSink_(violationSink), tables_(folder, budgetOr(budget)), worker_(facility)
{
    worker_.setCallback([this](const SectionAccessor& section) { tables_.onSection(section); });
}

PrivateTableDumper::~PrivateTableDumper()
{
    // The worker ends before the writers it feeds.
    worker_.stop();
}

int PrivateTableDumper::setPid(uint16_t pid)
{
    pid_ = pid;
    return 0;
}

int PrivateTableDumper::setAuxiliaryValue(uint16_t value)
{
    auxiliary_ = value;
    return 0;
}

int PrivateTableDumper::start()
{
    const int result = worker_.start(pid_);
    if (result == 0 && violationSink_ != nullptr)
        violationSink_->countItem();
    return result;
}

int PrivateTableDumper::stop()
{
    const int result = worker_.stop();
    tables_.closeAll();
    return result;
}

PrivateSectionDumper::PrivateSectionDumper(const std::string& folder, FilterFacility* facility, OpenFileBudget* budget)
    : tables_(folder, budgetOr(budget)), worker_(facility)
{
    worker_.setCallback([this](const SectionAccessor& section) { tables_.onSection(section); });
}

PrivateSectionDumper::~PrivateSectionDumper()
{
    worker_.stop();
}

int PrivateSectionDumper::setPid(uint16_t pid)
{
    pid_ = pid;
    return 0;
}

int PrivateSectionDumper::start()
{
    return worker_.start(pid_);
}

int PrivateSectionDumper::stop()
{
    const int result = worker_.stop();
    tables_.closeAll();
    return result;
}

std::unique_ptr<TableDumperPort> newPrivateTableDumper(const std::string& folder, ViolationSink* violationSink,
                                                       FilterFacility* facility)
{
    return std::make_unique<PrivateTableDumper>(folder, violationSink, facility);
}

std::unique_ptr<SectionDumperPort> newPrivateSectionDumper(const std::string& folder, FilterFacility* facility)
{
    return std::make_unique<PrivateSectionDumper>(folder, facility);
}

}  // namespace orv
