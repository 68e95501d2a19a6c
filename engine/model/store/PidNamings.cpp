#include "engine/model/store/PidNamings.h"

#include <algorithm>
#include <optional>

#include "engine/core/common/StreamClock.h"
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
    patTaken_ = false;
    catTaken_ = false;
    firstPatPrograms_.clear();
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

uint64_t PidNamings::packets(uint16_t pid) const
{
    return statistics_ != nullptr ? statistics_->getPackets(pid) : 0;
}

std::optional<uint64_t> PidNamings::placeOf(const SectionTable& table) const
{
    if (clock_ == nullptr)
        return std::nullopt;
    return table.streamPosition() ? table.streamPosition() : std::optional<uint64_t>(clock_->position());
}

void PidNamings::start(uint16_t pid, bool first, std::optional<uint64_t> at)
{
    if (pid >= kPidCount)
        return;
    const auto [found, made] = pids_.try_emplace(pid);
    OfPid& named = found->second;
    if (named.namers++ != 0)
        return;
    // A naming begins (the first, or one after a stretch no version named it).
    named.namedSince = at;
    const uint64_t now = packets(pid);
    // Carried while no version named it, unless no version could have yet: before the first
    // version of the first namer naming it.
    if (!(made && first))
        named.packetsWhileUnnamed += now - std::min(now, named.packetsAtChange);
    named.packetsAtChange = now;
}

void PidNamings::end(uint16_t pid, std::string label, uint16_t pcrProgram)
{
    const auto found = pids_.find(pid);
    if (found == pids_.end() || found->second.namers == 0)
        return;
    OfPid& named = found->second;
    if (--named.namers == 0) {
        const uint64_t now = packets(pid);
        named.packetsWhileNamed += now - std::min(now, named.packetsAtChange);
        named.packetsAtChange = now;
    }
    named.lastLabel.assign(cutUtf8(label, PidUsageRecord::kMaxLabelBytes));
    named.lastPcrProgram = pcrProgram;
}

template <class End>
void PidNamings::replace(const Named& before, const Named& after, bool first, std::optional<uint64_t> at,
                         End&& endNaming)
{
    // Both sorted by PID: one walk finds the PIDs only one of them names.
    auto old = before.begin();
    auto now = after.begin();
    while (old != before.end() || now != after.end()) {
        if (now == after.end() || (old != before.end() && old->first < now->first)) {
            endNaming(*old);
            ++old;
        } else if (old == before.end() || now->first < old->first) {
            start(now->first, first, at);
            ++now;
        } else {
            ++old;
            ++now;
        }
    }
}

void PidNamings::takePat(PatTable& pat)
{
    Named named;
    EntryIterator<PatProgram>* programs = pat.getProgramLoop();
    while (programs != nullptr && programs->hasNext())
        if (const PatProgram* program = programs->next())
            named.emplace_back(program->getPid(), program->getProgramNumber());
    if (!patTaken_) {
        for (const auto& [pid, program] : named)
            firstPatPrograms_.push_back(program);
        std::sort(firstPatPrograms_.begin(), firstPatPrograms_.end());
        firstPatPrograms_.erase(std::unique(firstPatPrograms_.begin(), firstPatPrograms_.end()),
                                firstPatPrograms_.end());
    }
    keepEachPidOnce(named);
    replace(pat_, named, !patTaken_, placeOf(pat), [&](const std::pair<uint16_t, uint16_t>& gone) {
        end(gone.first, gone.second == 0 ? std::string("NIT") : "Program " + std::to_string(gone.second) + " PMT", 0);
    });
    pat_.swap(named);
    patTaken_ = true;
}

void PidNamings::takeCat(CatTable& cat)
{
    Named named;
    forEachCaPid(cat.getDescriptorsByTag(classify::kTagCa, 0),
                 [&](uint16_t caSystemId, uint16_t pid) { named.emplace_back(pid, caSystemId); });
    keepEachPidOnce(named);
    replace(cat_, named, !catTaken_, placeOf(cat), [&](const std::pair<uint16_t, uint16_t>& gone) {
        end(gone.first, describer_.describeEmm(gone.second), 0);
    });
    cat_.swap(named);
    catTaken_ = true;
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

void PidNamings::takePmt(const PmtTable* previous, PmtTable& pmt)
{
    // The same PMT again (its program moved to another PMT PID, say) names what it named.
    if (previous != nullptr && previous->equals(&pmt))
        return;
    PmtTable* old = readable(previous);
    const Named before = old != nullptr ? namedBy(*old) : Named{};
    std::vector<uint16_t> gone;  // ascending, as the walk finds them
    // The program's first PMT version may have named its PIDs before the capture showed it only
    // when the first PAT taken lists the program (or none was taken yet): a program a later PAT
    // version adds was named by no table before.
    const bool listedFromTheStart =
        !patTaken_ || std::binary_search(firstPatPrograms_.begin(), firstPatPrograms_.end(), pmt.getProgramNumber());
    replace(before, namedBy(pmt), old == nullptr && listedFromTheStart, placeOf(pmt),
            [&](const std::pair<uint16_t, uint16_t>& dropped) { gone.push_back(dropped.first); });
    if (gone.empty())
        return;
    std::vector<std::string> labels = describe(*old, gone);
    for (size_t i = 0; i < gone.size(); ++i)
        end(gone[i], std::move(labels[i]), gone[i] == old->getPcrPid() ? old->getProgramNumber() : 0);
}

std::vector<std::string> PidNamings::describe(PmtTable& pmt, const std::vector<uint16_t>& pids)
{
    const uint16_t program = pmt.getProgramNumber();
    std::vector<std::string> labels(pids.size());
    std::vector<bool> described(pids.size());
    std::vector<std::optional<uint16_t>> caSystemIds(pids.size());
    size_t left = pids.size();
    const auto indexOf = [&pids](uint16_t pid) -> std::optional<size_t> {
        const auto found = std::lower_bound(pids.begin(), pids.end(), pid);
        return found != pids.end() && *found == pid ? std::optional<size_t>(size_t(found - pids.begin()))
                                                    : std::nullopt;
    };
    // As the PID usage list words the same use, for the one program that named it: the first
    // component on the PID, else the first CA descriptor naming it (the program's, then the
    // components'), else its PCR_PID. One walk of each loop for every PID the version drops, so
    // that a version dropping thousands of components costs no walk for each.
    EntryIterator<PmtStream>* streams = pmt.getStreamLoop();
    while (left != 0 && streams != nullptr && streams->hasNext()) {
        PmtStream* stream = streams->next();
        if (stream == nullptr)
            continue;
        const uint16_t pid = stream->getElementaryPid();
        if (const std::optional<size_t> i = indexOf(pid); i && !described[*i]) {
            labels[*i] = describer_.describeComponent(program, pid == pmt.getPcrPid(), 0, stream);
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
        labels[i] = caSystemIds[i] ? describer_.describeEcm(program, 0, *caSystemIds[i])
                                   : PidDescriber::programLabel(program, 0) + " PCR PID";
    }
    return labels;
}

void PidNamings::tellNamings(PidUsageMap& map) const
{
    for (const auto& [pid, named] : pids_) {
        const uint64_t carried = packets(pid);
        const uint64_t sinceChange = carried - std::min(carried, named.packetsAtChange);
        const bool namedNow = named.namers > 0;
        PidNamingsOfPid told;
        // Carried while no version named it: some of its packets came so and none while one did
        // (before a version that names it, or in a gap between two), or some came on after the
        // last one ended.
        const uint64_t whileNamed = named.packetsWhileNamed + (namedNow ? sinceChange : 0);
        told.carriedUnnamed =
            (named.packetsWhileUnnamed != 0 && whileNamed == 0) || (!namedNow && sinceChange != 0);
        if (!namedNow)
            told.earlier = EarlierPidUse{named.lastLabel, named.lastPcrProgram};
        map.tellNamings(pid, std::move(told));
    }
}

std::unordered_map<uint16_t, uint64_t> PidNamings::msNamedBefore(uint64_t end) const
{
    std::unordered_map<uint16_t, uint64_t> named;
    if (clock_ == nullptr)
        return named;
    for (const auto& [pid, of] : pids_) {
        if (!of.namedSince)
            continue;
        if (*of.namedSince >= end)
            named.emplace(pid, 0);
        else if (const std::optional<uint64_t> ms = clock_->msBetween(*of.namedSince, end))
            named.emplace(pid, *ms);
    }
    return named;
}

}  // namespace orv
