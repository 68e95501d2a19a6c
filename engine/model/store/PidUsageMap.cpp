#include "engine/model/store/PidUsageMap.h"

#include <utility>

#include "engine/model/violations/ViolationText.h"

namespace orv {

namespace {

// The size hint of the map: every PID of a multiplex fits without growing.
constexpr int kMapSizeHint = 2048;

}  // namespace

void PidUsageRecord::setLabel(const char* text)
{
    label.assign(text != nullptr ? cutUtf8(text, kMaxLabelBytes) : std::string_view());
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
    if (ofPid.first == nullptr)
        ofPid.first = kept;
    if (ofPid.program == nullptr && kept->isProgramPid != 0)
        ofPid.program = kept;
    return kept;
}

const PidUsageRecord* PidUsageMap::get(uint16_t pid) const
{
    const auto found = byPid_.find(pid);
    return found != byPid_.end() ? found->second.first : nullptr;
}

PidUsageRecord* PidUsageMap::get(uint16_t pid)
{
    return const_cast<PidUsageRecord*>(std::as_const(*this).get(pid));
}

const PidUsageRecord* PidUsageMap::getProgramRecord(uint16_t pid) const
{
    const auto found = byPid_.find(pid);
    return found != byPid_.end() ? found->second.program : nullptr;
}

PidUsageRecord* PidUsageMap::getProgramRecord(uint16_t pid)
{
    return const_cast<PidUsageRecord*>(std::as_const(*this).getProgramRecord(pid));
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
}

}  // namespace orv
