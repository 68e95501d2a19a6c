#include "engine/model/store/PidNamings.h"

#include <algorithm>
#include <optional>

#include "engine/core/demux/PidStatistics.h"
#include "engine/model/classify/ClassifierDescriptors.h"
#include "engine/model/store/PidUsageMap.h"
#include "engine/model/store/TableReading.h"
#include "engine/model/violations/ViolationText.h"
#include "engine/si/descriptors/mpeg/CADescriptor.h"
#include "engine/si/tables/CatTable.h"
#include "engine/si/tables/PatTable.h"
#include "engine/si/tables/PmtTable.h"

namespace orv {

namespace {

constexpr uint16_t kPidCount = 0x2000;
// The PCR_PID of a program without a PCR: no PID named.
constexpr uint16_t kWithoutPcr = 0x1FFF;

// Sorts the pairs by PID and keeps each PID once, the first in the order given.
void keepEachPidOnce(std::vector<std::pair<uint16_t, uint16_t>>& named)
{
    const auto byPid = [](const auto& a, const auto& b) { return a.first < b.first; };
    const auto samePid = [](const auto& a, const auto& b) { return a.first == b.first; };
    std::stable_sort(named.begin(), named.end(), byPid);
    named.erase(std::unique(named.begin(), named.end(), samePid), named.end());
}

}  // namespace

PidNamings::PidNamings(const PidStatistics* statistics) : statistics_(statistics) {}

PidNamings::~PidNamings() = default;

void PidNamings::reset()
{
    pat_.clear();
    cat_.clear();
    patVersion_ = 0;
    catVersion_ = 0;
    pids_.clear();
}

const PidNamings::OfPid* PidNamings::find(uint16_t pid) const
{
    const auto found = pids_.find(pid);
    return found != pids_.end() ? &found->second : nullptr;
}

bool PidNamings::isNamed(uint16_t pid) const
{
    const OfPid* named = find(pid);
    return named != nullptr && named->namers > 0;
}

std::span<const PidNamings::Naming> PidNamings::ended(uint16_t pid) const
{
    const OfPid* named = find(pid);
    return named != nullptr ? std::span<const Naming>(named->ended) : std::span<const Naming>();
}

uint64_t PidNamings::endedLeftOut(uint16_t pid) const
{
    const OfPid* named = find(pid);
    return named != nullptr ? named->leftOut : 0;
}

uint64_t PidNamings::packets(uint16_t pid) const
{
    return statistics_ != nullptr ? statistics_->getPackets(pid) : 0;
}

void PidNamings::start(uint16_t pid, uint64_t position)
{
    if (pid >= kPidCount)
        return;
    OfPid& named = pids_[pid];
    if (named.namers++ == 0) {
        named.since = position;
        named.packetsWhenNamed = packets(pid);
    }
}

void PidNamings::end(uint16_t pid, Naming naming)
{
    const auto found = pids_.find(pid);
    if (found == pids_.end() || found->second.namers == 0)
        return;
    OfPid* named = &found->second;
    naming.from = named->since;
    if (--named->namers == 0) {
        named->packetsWhenUnnamed = packets(pid);
        named->packetsWhileNamed += named->packetsWhenUnnamed - named->packetsWhenNamed;
    }
    if (named->ended.size() == kKeptEnded) {
        named->ended.erase(named->ended.begin());
        ++named->leftOut;
    }
    named->ended.push_back(std::move(naming));
}

template <class End>
void PidNamings::replace(const Named& before, const Named& after, uint64_t position, End&& endNaming)
{
    // Both sorted by PID: one walk finds the PIDs only one of them names.
    auto old = before.begin();
    auto now = after.begin();
    while (old != before.end() || now != after.end()) {
        if (now == after.end() || (old != before.end() && old->first < now->first)) {
            endNaming(*old);
            ++old;
        } else if (old == before.end() || now->first < old->first) {
            start(now->first, position);
            ++now;
        } else {
            ++old;
            ++now;
        }
    }
}

void PidNamings::takePat(PatTable& pat, uint64_t position)
{
    Named named;
    EntryIterator<PatProgram>* programs = pat.getProgramLoop();
    while (programs != nullptr && programs->hasNext())
        if (const PatProgram* program = programs->next())
            named.emplace_back(program->getPid(), program->getProgramNumber());
    keepEachPidOnce(named);
    replace(pat_, named, position, [&](const std::pair<uint16_t, uint16_t>& gone) {
        end(gone.first, Naming{Naming::By::Pat, gone.second, patVersion_, false, 0, position, {}});
    });
    pat_.swap(named);
    patVersion_ = pat.getVersionNumber();
}

void PidNamings::takeCat(CatTable& cat, uint64_t position)
{
    Named named;
    forEachCaPid(cat.getDescriptorsByTag(classify::kTagCa, 0),
                 [&](uint16_t caSystemId, uint16_t pid) { named.emplace_back(pid, caSystemId); });
    keepEachPidOnce(named);
    replace(cat_, named, position, [&](const std::pair<uint16_t, uint16_t>& gone) {
        end(gone.first, Naming{Naming::By::Cat, gone.second, catVersion_, false, 0, position, {}});
    });
    cat_.swap(named);
    catVersion_ = cat.getVersionNumber();
}

PidNamings::Named PidNamings::namedBy(PmtTable& pmt)
{
    Named named;
    const auto add = [&named](uint16_t, uint16_t pid) { named.emplace_back(pid, 0); };
    forEachCaPid(pmt.getProgramDescriptorsByTag(classify::kTagCa, 0), add);
    EntryIterator<PmtStream>* streams = pmt.getStreamLoop();
    while (streams != nullptr && streams->hasNext()) {
        PmtStream* stream = streams->next();
        if (stream == nullptr)
            continue;
        named.emplace_back(stream->getElementaryPid(), 0);
        forEachCaPid(stream->getDescriptorsByTag(classify::kTagCa, 0), add);
    }
    if (pmt.getPcrPid() != kWithoutPcr)
        named.emplace_back(pmt.getPcrPid(), 0);
    keepEachPidOnce(named);
    return named;
}

void PidNamings::takePmt(const PmtTable* previous, PmtTable& pmt, uint64_t position)
{
    // The same PMT again (its program moved to another PMT PID, say) names what it named.
    if (previous != nullptr && previous->equals(&pmt))
        return;
    PmtTable* old = readable(previous);
    const Named before = old != nullptr ? namedBy(*old) : Named{};
    std::vector<uint16_t> gone;  // ascending, as the walk finds them
    replace(before, namedBy(pmt), position,
            [&](const std::pair<uint16_t, uint16_t>& dropped) { gone.push_back(dropped.first); });
    if (gone.empty())
        return;
    std::vector<Naming> namings = describe(*old, gone);
    for (size_t i = 0; i < gone.size(); ++i) {
        namings[i].to = position;
        end(gone[i], std::move(namings[i]));
    }
}

std::vector<PidNamings::Naming> PidNamings::describe(PmtTable& pmt, const std::vector<uint16_t>& pids)
{
    Naming naming;
    naming.by = Naming::By::Pmt;
    naming.id = pmt.getProgramNumber();
    naming.version = pmt.getVersionNumber();
    std::vector<Naming> namings(pids.size(), naming);
    std::vector<bool> described(pids.size());
    std::vector<std::optional<uint16_t>> caSystemIds(pids.size());
    size_t left = pids.size();
    const auto indexOf = [&pids](uint16_t pid) -> std::optional<size_t> {
        const auto found = std::lower_bound(pids.begin(), pids.end(), pid);
        return found != pids.end() && *found == pid ? std::optional<size_t>(size_t(found - pids.begin()))
                                                    : std::nullopt;
    };
    for (size_t i = 0; i < pids.size(); ++i)
        namings[i].pcr = pids[i] == pmt.getPcrPid();
    // As the PID usage list words the same use, for the one program that named it: the first
    // component on the PID, else the first CA descriptor naming it (the program's, then the
    // components'), else its PCR_PID. One walk of each loop for every PID the version drops, so
    // that a version dropping thousands of components costs no walk for each.
    EntryIterator<PmtStream>* streams = pmt.getStreamLoop();
    while (left != 0 && streams != nullptr && streams->hasNext()) {
        PmtStream* stream = streams->next();
        if (stream == nullptr)
            continue;
        if (const std::optional<size_t> i = indexOf(stream->getElementaryPid()); i && !described[*i]) {
            namings[*i].text = describer_.describeComponent(naming.id, namings[*i].pcr, 0, stream);
            described[*i] = true;
            --left;
        }
    }
    if (left != 0) {
        const auto find = [&](uint16_t system, uint16_t caPid) {
            if (const std::optional<size_t> i = indexOf(caPid); i && !described[*i] && !caSystemIds[*i])
                caSystemIds[*i] = system;
        };
        forEachCaPid(pmt.getProgramDescriptorsByTag(classify::kTagCa, 0), find);
        streams = pmt.getStreamLoop();
        while (streams != nullptr && streams->hasNext())
            if (PmtStream* stream = streams->next())
                forEachCaPid(stream->getDescriptorsByTag(classify::kTagCa, 0), find);
    }
    for (size_t i = 0; i < pids.size(); ++i) {
        if (described[i])
            continue;
        namings[i].text = caSystemIds[i] ? describer_.describeEcm(naming.id, 0, *caSystemIds[i])
                                         : PidDescriber::programLabel(naming.id, 0) + " PCR PID";
    }
    return namings;
}

std::string PidNamings::label(const Naming& naming)
{
    switch (naming.by) {
    case Naming::By::Pat:
        return naming.id == 0 ? std::string("NIT") : "Program " + std::to_string(naming.id) + " PMT";
    case Naming::By::Cat:
        return describer_.describeEmm(naming.id);
    case Naming::By::Pmt:
        break;
    }
    return naming.text;
}

void PidNamings::tellEarlierUses(PidUsageMap& map)
{
    for (const auto& [pid, named] : pids_) {
        if (named.namers > 0 || named.ended.empty())
            continue;
        const Naming& last = named.ended.back();
        EarlierPidUse use;
        use.label = cutUtf8(label(last), PidUsageRecord::kMaxLabelBytes);
        use.pcrProgram = last.by == Naming::By::Pmt && last.pcr ? last.id : 0;
        use.from = last.from;
        use.to = last.to;
        // Carried while no table named it: after the last naming ended, or only before any began.
        const uint64_t carried = packets(pid);
        use.sentUnnamed = carried > named.packetsWhenUnnamed || (carried != 0 && named.packetsWhileNamed == 0);
        map.addEarlier(pid, std::move(use));
    }
}

}  // namespace orv
