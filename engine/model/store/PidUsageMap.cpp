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

// The labels of the records, each once, in order: the first kNamedUses joined by " / ", then how
// many more there are.
std::string everyUse(std::span<const PidUsageRecord* const> records)
{
    std::vector<std::string_view> named;
    std::unordered_set<std::string_view> further;
    for (const PidUsageRecord* record : records) {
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
        return everyUse(records);
    return earlier != nullptr ? earlier->label : std::string();
}

bool PidIdentity::carriesPmt() const
{
    return std::any_of(records.begin(), records.end(), [](const PidUsageRecord* r) { return r->isPmt != 0; });
}

bool PidIdentity::carriesSi() const
{
    return std::any_of(records.begin(), records.end(), [](const PidUsageRecord* r) { return r->isSi != 0; });
}

PidUsageMap::PidUsageMap() : map_(kMapSizeHint) {}

PidUsageRecord* PidUsageMap::add(std::unique_ptr<PidUsageRecord> record)
{
    if (!record)
        return nullptr;
    PidUsageRecord* kept = record.get();
    records_.push_back(std::move(record));
    map_.put(kept->pid, kept);
    OfPid& ofPid = byPid_[kept->pid];
    ofPid.records.push_back(kept);
    if (ofPid.programUse == nullptr && kept->isProgramPid != 0)
        ofPid.programUse = kept;
    earlier_.erase(kept->pid);
    return kept;
}

void PidUsageMap::addEarlier(uint16_t pid, EarlierPidUse use)
{
    if (!containsKey(pid))
        earlier_[pid] = std::move(use);
}

std::span<const PidUsageRecord* const> PidUsageMap::recordsOf(uint16_t pid) const
{
    const auto found = byPid_.find(pid);
    if (found == byPid_.end())
        return {};
    return found->second.records;
}

PidIdentity PidUsageMap::whatIs(uint16_t pid) const
{
    PidIdentity identity;
    if (const auto found = byPid_.find(pid); found != byPid_.end()) {
        identity.naming = PidIdentity::Naming::Now;
        identity.records = found->second.records;
        identity.programUse = found->second.programUse;
        return identity;
    }
    if (const auto earlier = earlier_.find(pid); earlier != earlier_.end()) {
        identity.earlier = &earlier->second;
        identity.naming = earlier->second.sentUnnamed ? PidIdentity::Naming::Dropped : PidIdentity::Naming::Earlier;
    }
    return identity;
}

std::vector<const PidUsageRecord*> PidUsageMap::values() const
{
    std::vector<PidUsageRecord*> all = map_.values();
    return std::vector<const PidUsageRecord*>(all.begin(), all.end());
}

int PidUsageMap::values(const PidUsageRecord** out, int max) const
{
    if (out == nullptr || max <= 0)
        return 0;
    std::vector<PidUsageRecord*> first(static_cast<size_t>(max));
    const int count = map_.values(first.data(), max);
    for (int i = 0; i < count; ++i)
        out[i] = first[static_cast<size_t>(i)];
    return count;
}

void PidUsageMap::clear()
{
    map_.clear();
    records_.clear();
    byPid_.clear();
    earlier_.clear();
}

}  // namespace orv
