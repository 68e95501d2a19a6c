#include "engine/model/store/PidUsageListBuilder.h"

#include <cstdio>

#include "engine/model/classify/ClassifierDescriptors.h"
#include "engine/model/store/TableReading.h"
#include "engine/si/descriptors/mpeg/CADescriptor.h"
#include "engine/si/tables/CatTable.h"
#include "engine/si/tables/NitTable.h"
#include "engine/si/tables/PatTable.h"
#include "engine/si/tables/PmtTable.h"
#include "engine/si/tables/SdtTable.h"
#include "engine/si/tables/TdtTotTable.h"

namespace orv {

namespace {

using namespace classify;

constexpr uint16_t kPidPat = 0x0000;
constexpr uint16_t kPidCat = 0x0001;
constexpr uint16_t kNoPcrPid = 0x1FFF;

}  // namespace

PidUsageListBuilder::PidUsageListBuilder() : map_(std::make_unique<PidUsageMap>()) {}

PidUsageListBuilder::~PidUsageListBuilder() = default;

void PidUsageListBuilder::reset()
{
    map_->clear();
    programRecords_.clear();
    siTableRecords_.clear();
}

std::unique_ptr<PidUsageMap> PidUsageListBuilder::takeMap()
{
    std::unique_ptr<PidUsageMap> built = std::move(map_);
    map_ = std::make_unique<PidUsageMap>();
    programRecords_.clear();
    siTableRecords_.clear();
    return built;
}

uint32_t PidUsageListBuilder::referenceCountOf(uint16_t pid) const
{
    const auto record = programRecords_.find(pid);
    return record != programRecords_.end() ? record->second->referenceCount : 0;
}

void PidUsageListBuilder::addTableRecord(uint16_t pid, TableKind kind, const char* label)
{
    auto record = std::make_unique<PidUsageRecord>();
    record->pid = pid;
    record->isSi = kind != TableKind::Emm ? 1 : 0;
    record->isPmt = kind == TableKind::Pmt ? 1 : 0;
    record->setLabel(label);
    map_->add(std::move(record));
}

void PidUsageListBuilder::addProgramRecord(uint16_t pid, uint16_t programNumber, uint8_t version, bool isPcr,
                                           const char* label)
{
    // Merged only with what other PMTs list of the PID: a table record of the same PID (the PMT of
    // another program carried there, say) stays as it is, beside it.
    if (const auto found = programRecords_.find(pid); found != programRecords_.end()) {
        PidUsageRecord* held = found->second;
        // One more program lists the PID: the first program's values stay, the label is the new one;
        // a program that takes it as its PCR PID makes it a PCR PID whoever listed it first.
        if (held->referenceCount < PidUsageRecord::kMaxPrograms)
            held->programs[held->referenceCount] = programNumber;
        ++held->referenceCount;
        // (A PMT that lists its PCR PID twice names it once: no other program comes between.)
        if (isPcr && (held->pcrPrograms.empty() || held->pcrPrograms.back() != programNumber)) {
            held->isPcr = 1;
            held->pcrPrograms.push_back(programNumber);
        }
        held->setLabel(label);
        return;
    }
    auto record = std::make_unique<PidUsageRecord>();
    record->pid = pid;
    record->isProgramPid = 1;
    record->recordClass = PidUsageRecord::kProgramRecordClass;
    record->firstProgramNumber = programNumber;
    record->programNumber = programNumber;
    record->pmtVersion = version;
    record->isPcr = isPcr ? 1 : 0;
    if (isPcr)
        record->pcrPrograms.push_back(programNumber);
    record->programs[0] = programNumber;
    record->setLabel(label);
    programRecords_[pid] = map_->add(std::move(record));
}

void PidUsageListBuilder::addPat(const PatTable* pat)
{
    if (pat == nullptr)
        return;
    addTableRecord(kPidPat, TableKind::Table, "PAT");
    EntryIterator<PatProgram>* programs = readable(pat)->getProgramLoop();
    while (programs != nullptr && programs->hasNext() && nextItem(work_)) {
        const PatProgram* program = programs->next();
        if (program == nullptr)
            continue;
        if (program->getProgramNumber() == 0) {
            addTableRecord(program->getPid(), TableKind::Table, "NIT");
            continue;
        }
        char label[32];
        std::snprintf(label, sizeof label, "Program %d PMT", program->getProgramNumber());
        addTableRecord(program->getPid(), TableKind::Pmt, label);
    }
}

void PidUsageListBuilder::addCat(const CatTable* cat)
{
    if (cat == nullptr)
        return;
    addTableRecord(kPidCat, TableKind::Table, "CAT");
    forEachCaPid(readable(cat)->getDescriptorsByTag(kTagCa, 0), [&](uint16_t caSystemId, uint16_t pid) {
        addTableRecord(pid, TableKind::Emm, describer_.describeEmm(caSystemId));
    });
}

void PidUsageListBuilder::addEcms(DescriptorIterator* caDescriptors, uint16_t programNumber, uint8_t version)
{
    forEachCaPid(caDescriptors, [&](uint16_t caSystemId, uint16_t pid) {
        const char* label = describer_.describeEcm(programNumber, referenceCountOf(pid), caSystemId);
        addProgramRecord(pid, programNumber, version, false, label);
    });
}

void PidUsageListBuilder::addPmt(uint16_t /*transportStreamId*/, const PmtTable* table)
{
    if (table == nullptr)
        return;
    PmtTable* pmt = readable(table);
    const uint16_t programNumber = pmt->getProgramNumber();
    const uint8_t version = pmt->getVersionNumber();
    const uint16_t pcrPid = pmt->getPcrPid();
    addEcms(pmt->getProgramDescriptorsByTag(kTagCa, 0), programNumber, version);

    bool pcrOnStream = false;
    EntryIterator<PmtStream>* streams = pmt->getStreamLoop();
    while (streams != nullptr && streams->hasNext()) {
        PmtStream* stream = streams->next();
        if (stream == nullptr)
            continue;
        const uint16_t pid = stream->getElementaryPid();
        const bool isPcr = pid == pcrPid;
        pcrOnStream = pcrOnStream || isPcr;
        const char* label = describer_.describeComponent(programNumber, isPcr, referenceCountOf(pid), stream);
        addProgramRecord(pid, programNumber, version, isPcr, label);
        addEcms(stream->getDescriptorsByTag(kTagCa, 0), programNumber, version);
    }

    if (pcrOnStream || pcrPid == kNoPcrPid)
        return;
    const uint32_t sharedWith = referenceCountOf(pcrPid);
    const std::string owner = PidDescriber::programLabel(programNumber, sharedWith);
    char label[PidUsageRecord::kMaxLabelBytes + 1];
    std::snprintf(label, sizeof label, "%s PCR PID", owner.c_str());
    addProgramRecord(pcrPid, programNumber, version, true, label);
}

void PidUsageListBuilder::addSiTableRecord(uint16_t pid, uint8_t tableId, const char* label)
{
    // The map's look-up finds a PID's first record, and a table's PID carried its packets, so a
    // second record of the same PID and table_id changes nothing a list shows.
    if (siTableRecords_.emplace(pid, tableId).second)
        addTableRecord(pid, TableKind::Table, label);
}

void PidUsageListBuilder::addSdt(const SdtTable* sdt)
{
    if (sdt != nullptr)
        addSiTableRecord(sdt->getPid(), sdt->getTableId(), "SDT");
}

void PidUsageListBuilder::addNit(const NitTable* nit)
{
    if (nit != nullptr)
        addSiTableRecord(nit->getPid(), nit->getTableId(), "NIT");
}

void PidUsageListBuilder::addBat(const BatTable* bat)
{
    if (bat != nullptr)
        addSiTableRecord(bat->getPid(), bat->getTableId(), "BAT");
}

void PidUsageListBuilder::addTimeTable(const TdtTotTable* table)
{
    if (table != nullptr)
        addSiTableRecord(table->getPid(), table->getTableId(), "TDT/TOT");
}

std::unique_ptr<PidUsageListBuilder> newPidUsageListBuilder()
{
    return std::make_unique<PidUsageListBuilder>();
}

}  // namespace orv
