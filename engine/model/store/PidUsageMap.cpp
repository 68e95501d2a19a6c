#include "engine/model/store/PidUsageMap.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "engine/model/classify/PidDescriber.h"
#include "engine/model/violations/ViolationText.h"

namespace orv {

namespace {

// The size hint of the map: every PID of a multiplex fits without growing.
constexpr int kMapSizeHint = 2048;

// The words that wordOf gives the records (none for a record it leaves out), each once, in order:
// the first kNamedUses joined by " / ", then how many more there are.
template <class WordOf>
std::string everyUse(PidUsageRecords records, WordOf wordOf)
{
    std::vector<std::string> named;
    std::unordered_set<std::string> further;
    for (const std::unique_ptr<PidUsageRecord>& record : records) {
        std::optional<std::string> label = wordOf(*record);
        if (!label || std::find(named.begin(), named.end(), *label) != named.end())
            continue;
        if (named.size() < PidIdentity::kNamedUses)
            named.push_back(std::move(*label));
        else
            further.insert(std::move(*label));
    }
    std::string text;
    for (const std::string& label : named)
        text.append(text.empty() ? "" : " / ").append(label);
    if (!further.empty())
        text.append(" / " + std::to_string(further.size()) + (further.size() == 1 ? " more use" : " more uses"));
    return text;
}

std::optional<std::string> anyUse(const PidUsageRecord& record)
{
    return record.label;
}

bool isProgramUse(const PidUsageRecord& record)
{
    return record.isProgramPid != 0;
}

std::optional<std::string> programUse(const PidUsageRecord& record)
{
    return isProgramUse(record) ? std::optional<std::string>(record.label) : std::nullopt;
}

// A use that carries the PCR of some of the programs listing it, worded for those alone: of
// programs that share the use, not every one need name the PID its PCR PID.
std::optional<std::string> pcrUse(const PidUsageRecord& record)
{
    if (record.pcrPrograms.empty())
        return std::nullopt;
    if (record.pcrPrograms.size() == record.referenceCount || record.use.empty())
        return record.label;
    const std::string owner = PidDescriber::programLabel(record.pcrPrograms.front(),
                                                         uint32_t(record.pcrPrograms.size() - 1));
    return std::string(cutUtf8(owner + " " + record.use, PidUsageRecord::kMaxLabelBytes));
}

}  // namespace

void PidUsageRecord::setLabel(const char* text)
{
    label.assign(text != nullptr ? cutUtf8(text, kMaxLabelBytes) : std::string_view());
}

std::span<const uint16_t> PidUsageRecord::listingPrograms() const
{
    return std::span<const uint16_t>(programs.data(), std::min<std::size_t>(referenceCount, programs.size()));
}

std::string PidIdentity::label() const
{
    if (naming == Naming::Now)
        return everyUse(records, anyUse);
    return earlier != nullptr ? earlier->label : std::string();
}

std::string PidIdentity::programLabel() const
{
    return everyUse(records, programUse);
}

std::string PidIdentity::pcrLabel() const
{
    return everyUse(records, pcrUse);
}

std::vector<uint16_t> PidIdentity::pcrPrograms() const
{
    std::vector<uint16_t> programs;
    for (const std::unique_ptr<PidUsageRecord>& record : records)
        programs.insert(programs.end(), record->pcrPrograms.begin(), record->pcrPrograms.end());
    // A PID carrying the PCR of several programs in several ways has a record per way; the store
    // feeds the PMTs by ascending program_number, so that is the order they named it in.
    std::sort(programs.begin(), programs.end());
    programs.erase(std::unique(programs.begin(), programs.end()), programs.end());
    return programs;
}

bool PidIdentity::listedByPrograms() const
{
    return std::any_of(records.begin(), records.end(), [](const auto& r) { return isProgramUse(*r); });
}

uint16_t PidIdentity::firstProgram() const
{
    uint16_t first = 0;
    for (const std::unique_ptr<PidUsageRecord>& record : records)
        if (isProgramUse(*record) && (first == 0 || record->firstProgramNumber < first))
            first = record->firstProgramNumber;
    return first;
}

bool PidIdentity::carriesPmt() const
{
    return std::any_of(records.begin(), records.end(), [](const auto& r) { return r->isPmt != 0; });
}

bool PidIdentity::carriesSi() const
{
    return std::any_of(records.begin(), records.end(), [](const auto& r) { return r->isSi != 0; });
}

PidUsageMap::PidUsageMap() : order_(kMapSizeHint) {}

PidUsageRecord* PidUsageMap::add(std::unique_ptr<PidUsageRecord> record)
{
    if (!record)
        return nullptr;
    OfPid& ofPid = byPid_[record->pid];
    if (ofPid.records.empty())
        order_.put(record->pid, record->pid);
    ofPid.records.push_back(std::move(record));
    ++records_;
    return ofPid.records.back().get();
}

void PidUsageMap::tellNamings(uint16_t pid, PidNamingsOfPid namings)
{
    byPid_[pid].namings = std::move(namings);
}

PidUsageRecords PidUsageMap::recordsOf(uint16_t pid) const
{
    const auto found = byPid_.find(pid);
    return found != byPid_.end() ? PidUsageRecords(found->second.records) : PidUsageRecords();
}

PidIdentity PidUsageMap::whatIs(uint16_t pid) const
{
    PidIdentity identity;
    const auto found = byPid_.find(pid);
    if (found == byPid_.end())
        return identity;
    const OfPid& ofPid = found->second;
    identity.records = ofPid.records;
    if (!ofPid.records.empty()) {
        identity.naming = PidIdentity::Naming::Now;
        identity.carriedUnnamed = ofPid.namings.carriedUnnamed && !identity.carriesSi();
    } else if (ofPid.namings.earlier) {
        identity.naming = PidIdentity::Naming::Earlier;
        identity.earlier = &*ofPid.namings.earlier;
        identity.carriedUnnamed = ofPid.namings.carriedUnnamed;
    }
    return identity;
}

std::vector<uint16_t> PidUsageMap::pids() const
{
    return order_.values();
}

void PidUsageMap::clear()
{
    byPid_.clear();
    order_.clear();
    records_ = 0;
}

}  // namespace orv
