/*
 * Turns the tables handed over at the end of an input into labelled records of what PIDs are used
 * for, collected in a PidUsageMap. PAT, CAT and SI tables become table records directly. What a
 * PMT lists is split into an owner ("Program 5 ") and a use, so that programs listing a PID for
 * the same use share one record, found again through programRecords_. Uses already described are
 * remembered, which saves asking the describer again. Labels of shared records are worded last, in
 * takeMap(), which hands over the map and leaves the builder empty.
 */
#include "engine/model/store/PidUsageListBuilder.h"

#include <cstdio>
#include <string_view>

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
    // programRecords_ points at records the map holds, so the two are emptied together. An entry
    // left behind would make the next addUse() of the same PID and use write to a record that is
    // no longer in the map.
    map_->clear();
    programRecords_.clear();
    siTableRecords_.clear();
    describedUses_.clear();
    describedEcms_.clear();
}

std::unique_ptr<PidUsageMap> PidUsageListBuilder::takeMap()
{
    // Comes before programRecords_ is cleared, because the records to relabel are reached through
    // it.
    labelSharedUses();
    std::unique_ptr<PidUsageMap> built = std::move(map_);
    // The add methods use map_ without a null check, so a new map takes the place of the one moved
    // out.
    map_ = std::make_unique<PidUsageMap>();
    programRecords_.clear();
    siTableRecords_.clear();
    describedUses_.clear();
    describedEcms_.clear();
    return built;
}

void PidUsageListBuilder::addTableRecord(uint16_t pid, TableKind kind, const char* label)
{
    auto record = std::make_unique<PidUsageRecord>();
    record->pid = pid;
    // A PMT PID is flagged both as SI and as PMT; an EMM PID is flagged as neither.
    record->isSi = kind != TableKind::Emm ? 1 : 0;
    record->isPmt = kind == TableKind::Pmt ? 1 : 0;
    record->setLabel(label);
    map_->add(std::move(record));
}

void PidUsageListBuilder::addProgramRecord(uint16_t pid, uint16_t programNumber, uint8_t version, bool isPcr,
                                           const char* text)
{
    // The use without its owner ("MPEG-1 Audio Stream"): what the programs that list the PID so
    // share. Merged only with that same use: a table record of the PID (the PMT of another program
    // carried there, say) and its other uses stay as they are, beside it.
    addWords(pid, programNumber, version, isPcr, text != nullptr ? text : "", ownerOf(programNumber));
}

std::string PidUsageListBuilder::ownerOf(uint16_t programNumber)
{
    return PidDescriber::programLabel(programNumber, 0) + " ";
}

bool PidUsageListBuilder::addWords(uint16_t pid, uint16_t programNumber, uint8_t version, bool isPcr,
                                   std::string_view words, std::string_view owner)
{
    // With the owner "Program 5 ", the words "Program 5 PCR PID" give the use "PCR PID" and count
    // as owned. Words that begin otherwise, or are shorter than the owner, are kept whole as the
    // use.
    const bool owned = words.substr(0, owner.size()) == owner;
    addUse(pid, programNumber, version, isPcr, std::string(owned ? words.substr(owner.size()) : words), owned);
    return owned;
}

void PidUsageListBuilder::addUse(uint16_t pid, uint16_t programNumber, uint8_t version, bool isPcr, std::string use,
                                 bool owned)
{
    // The key is the PID and the use, without the program. If programs 5 and 9 both list PID
    // 0x0100 as "PCR PID", the call for 9 finds the record made for 5 and adds itself there, while
    // firstProgramNumber stays 5.
    const auto [found, made] = programRecords_.try_emplace({pid, use});
    ProgramUse& held = found->second;
    if (!made) {
        PidUsageRecord& record = *held.record;
        // One more program lists the PID so: the first program's values stay, the label says how
        // many share it (worded once every program was added).
        if (held.lastProgram != programNumber) {
            // The count goes on past kMaxPrograms, but the numbers of further programs are not
            // stored, which keeps the write inside the array.
            if (record.referenceCount < PidUsageRecord::kMaxPrograms)
                record.programs[record.referenceCount] = programNumber;
            ++record.referenceCount;
            // Only the latest program is remembered, so the uses of one program have to be added
            // in one run. A PMT that lists the same PID and use twice then counts as one program.
            held.lastProgram = programNumber;
            if (owned)
                held.sharedBy = record.referenceCount;
        }
        // A record begun by a program that takes no PCR from the PID becomes a PCR record as soon
        // as a later one does. Comparing with the last entry keeps a program that repeats the use
        // from being listed twice.
        if (isPcr && (record.pcrPrograms.empty() || record.pcrPrograms.back() != programNumber)) {
            record.isPcr = 1;
            record.pcrPrograms.push_back(programNumber);
        }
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
    // The label is built from the use before the use is moved into the record below.
    record->setLabel(owned ? (PidDescriber::programLabel(programNumber, 0) + " " + use).c_str() : use.c_str());
    if (owned)
        record->use = std::move(use);
    // The map takes ownership; the pointer kept here lets later programs and labelSharedUses()
    // change the record.
    held.record = map_->add(std::move(record));
    held.lastProgram = programNumber;
}

void PidUsageListBuilder::labelSharedUses()
{
    // A use shared by three programs passes 2 to programLabel(), the number of programs besides
    // the first. Words without their owner keep their first label, since addUse() updates sharedBy
    // for owned uses only.
    for (auto& [key, held] : programRecords_)
        if (held.sharedBy > 1)
            held.record->setLabel((PidDescriber::programLabel(0, held.sharedBy - 1) + " " + key.second).c_str());
}

void PidUsageListBuilder::addStream(uint16_t programNumber, uint8_t version, bool isPcr, PmtStream* stream,
                                    std::string_view owner)
{
    const uint16_t pid = stream->getElementaryPid();
    const std::span<const uint8_t> esInfo = stream->getEsInfo();
    // The key holds what the description is asked with, apart from the program: PID, PCR flag,
    // stream type and the raw descriptor bytes. PID 0x0101 with the PCR and stream type 0x1B
    // starts with the bytes 01 01 01 1B. Two streams differing in a single descriptor byte are
    // described separately.
    std::string key(4 + esInfo.size(), '\0');
    key[0] = char(pid >> 8);
    key[1] = char(pid & 0xFF);
    key[2] = isPcr ? 1 : 0;
    key[3] = char(stream->getStreamType());
    std::copy(esInfo.begin(), esInfo.end(), key.begin() + 4);
    if (const auto found = describedUses_.find(key); found != describedUses_.end()) {
        addUse(pid, programNumber, version, isPcr, found->second, true);
        return;
    }
    // The describer's words stay valid until it is asked again. Only words that begin with their
    // owner are worded alike for every program; others are described for each.
    const std::string_view words = describer_.describeComponent(programNumber, isPcr, 0, stream);
    // Nothing may ask the describer between this call and the emplace, as both read the same
    // words.
    if (addWords(pid, programNumber, version, isPcr, words, owner))
        describedUses_.emplace(std::move(key), words.substr(owner.size()));
}

void PidUsageListBuilder::addPat(const PatTable* pat)
{
    if (pat == nullptr)
        return;
    addTableRecord(kPidPat, TableKind::Table, "PAT");
    EntryIterator<PatProgram>* programs = readable(pat)->getProgramLoop();
    // The walk also ends when nextItem(work_) returns false; programs after that point get no
    // record.
    while (programs != nullptr && programs->hasNext() && nextItem(work_)) {
        const PatProgram* program = programs->next();
        if (program == nullptr)
            continue;
        // Program number 0 marks the network PID in a PAT, not a PMT.
        if (program->getProgramNumber() == 0) {
            addTableRecord(program->getPid(), TableKind::Table, "NIT");
            continue;
        }
        // The longest label, "Program 65535 PMT", takes 18 bytes with its terminator.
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

void PidUsageListBuilder::addEcms(DescriptorIterator* caDescriptors, uint16_t programNumber, uint8_t version,
                                  std::string_view owner)
{
    forEachCaPid(caDescriptors, [&](uint16_t caSystemId, uint16_t pid) {
        // An ECM is worded by its CA system alone: described once for each.
        if (const auto found = describedEcms_.find(caSystemId); found != describedEcms_.end()) {
            // The PCR flag is false even if the PID is also the program's PCR_PID; addPmt()
            // records that use separately.
            addUse(pid, programNumber, version, false, found->second, true);
            return;
        }
        const std::string_view words = describer_.describeEcm(programNumber, 0, caSystemId);
        if (addWords(pid, programNumber, version, false, words, owner))
            describedEcms_.emplace(caSystemId, words.substr(owner.size()));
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
    // "Program N ", which every use the program's words begin with.
    const std::string owner = ownerOf(programNumber);
    addEcms(pmt->getProgramDescriptorsByTag(kTagCa, 0), programNumber, version, owner);

    // Tells whether a component already carries the PCR, in which case its own record has the flag
    // and needs no second one.
    bool pcrOnStream = false;
    EntryIterator<PmtStream>* streams = pmt->getStreamLoop();
    while (streams != nullptr && streams->hasNext()) {
        PmtStream* stream = streams->next();
        if (stream == nullptr)
            continue;
        const uint16_t pid = stream->getElementaryPid();
        const bool isPcr = pid == pcrPid;
        pcrOnStream = pcrOnStream || isPcr;
        addStream(programNumber, version, isPcr, stream, owner);
        addEcms(stream->getDescriptorsByTag(kTagCa, 0), programNumber, version, owner);
    }

    if (pcrOnStream || pcrPid == kNoPcrPid)
        return;
    // Reached when the PCR has a PID of its own: with PCR_PID 0x0100 and components on 0x0101 and
    // 0x0102, this adds the record for 0x0100. It is owned, so programs sharing that PCR PID merge
    // into it.
    addUse(pcrPid, programNumber, version, true, "PCR PID", true);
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

// TDT and TOT share one label but have different table_ids, so a PID carrying both gets two
// records.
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
