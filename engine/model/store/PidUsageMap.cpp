#include "engine/model/store/PidUsageMap.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "engine/model/violations/ViolationText.h"

namespace orv {

namespace {

// The size hint of the map: every PID of a multiplex fits without growing.
constexpr int kMapSizeHint = 2048;

// The labels of the records that `chosen` keeps, each once, in order: the first kNamedUses joined by
// " / ", then how many more there are.
template <class Chosen>
std::string everyUse(PidUsageRecords records, Chosen chosen)
{
    std::vector<std::string_view> named;
    std::unordered_set<std::string_view> further;
    for (const std::unique_ptr<PidUsageRecord>& record : records) {
        if (!chosen(*record))
            continue;
        const std::string_view label = record->label;
        if (std::find(named.begin(), named.end(), label) != named.end())
            continue;
        if (named.size() < PidIdentity::kNamedUses)
            named.push_back(label);
        else
            further.insert(label);
    }
    std::string text;
    for (std::string_view label : named)
        text.append(text.empty() ? "" : " / ").append(label);
    if (!further.empty())
        text.append(" / " + std::to_string(further.size()) + (further.size() == 1 ? " more use" : " more uses"));
    return text;
}

bool anyUse(const PidUsageRecord&) { return true; }
bool programUse(const PidUsageRecord& record) { return record.isProgramPid != 0; }
bool pcrUse(const PidUsageRecord& record) { return !record.pcrPrograms.empty(); }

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
    return std::any_of(records.begin(), records.end(), [](const auto& r) { return programUse(*r); });
}

uint16_t PidIdentity::firstProgram() const
{
    uint16_t first = 0;
    for (const std::unique_ptr<PidUsageRecord>& record : records)
        if (programUse(*record) && (first == 0 || record->firstProgramNumber < first))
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
