#include "engine/model/rules/tables/PMTChangeChecks.h"

#include <unordered_map>

#include "engine/model/rules/RuleLocation.h"
#include "engine/model/rules/tables/PmtView.h"

namespace orv {

namespace {

using Row = PmtChangeRows::Row;

constexpr uint16_t kNoPcr = 0x1FFF;

template <class... Args>
void report(const PmtChangeContext& context, Row row, Args... args)
{
    reportFinding(context.log, &context.location, kPmtChangeFindings[row], args...);
}

// The kinds of component whose numbers a new PMT version reports.
enum Kind : uint8_t { Video, Audio, Subtitling, KindCount, NotCounted = KindCount };

// The first kind that fits the stream.
Kind kindOf(const PmtStreamView& stream)
{
    switch (stream.streamType) {
    case 0x01:
    case 0x02:
    case 0x10:
    case 0x1B:
        return Video;
    case 0x03:
    case 0x04:
    case 0x0F:
    case 0x11:
        return Audio;
    default:
        break;
    }
    if (stream.streamType == 0x06 && stream.has(0x59))
        return Subtitling;
    if (stream.has(0x6A) || stream.has(0x7A) || stream.has(0x7B))
        return Audio;
    return NotCounted;
}

std::array<int, KindCount> countKinds(const PmtView& pmt)
{
    std::array<int, KindCount> counts{};
    for (const PmtStreamView& stream : pmt.streams) {
        const Kind kind = kindOf(stream);
        if (kind != NotCounted)
            ++counts[kind];
    }
    return counts;
}

// Per kind: the rows of more and of fewer streams.
constexpr std::array<std::pair<Row, Row>, KindCount> kKindRows{{
    {PmtChangeRows::VideoAdded, PmtChangeRows::VideoRemoved},
    {PmtChangeRows::AudioAdded, PmtChangeRows::AudioRemoved},
    {PmtChangeRows::SubtitlingAdded, PmtChangeRows::SubtitlingRemoved},
}};

}  // namespace

void checkVersionChange(const PmtChangeContext& context)
{
    if (context.previous == nullptr)
        return;
    report(context, context.equalsPrevious ? PmtChangeRows::VersionUnchanged : PmtChangeRows::VersionChange,
           context.location.getTableName(), context.pmt.programNumber, context.version);
}

void checkScramblingChange(const PmtChangeContext& context)
{
    if (context.previous == nullptr || context.previous->scrambled == context.pmt.scrambled)
        return;
    report(context, context.previous->scrambled ? PmtChangeRows::BecameFreeToView : PmtChangeRows::BecameScrambled,
           context.location.getText(), context.pmt.programNumber);
}

void checkServiceMove(const PmtChangeContext& context)
{
    const auto& now = context.pmt.serviceMove;
    if (context.previous == nullptr) {
        if (now)
            report(context, PmtChangeRows::MoveScheduled, context.location.getText(), now->newTransportStreamId,
                   now->newServiceId);
        return;
    }
    const auto& before = context.previous->serviceMove;
    if (now && !before)
        report(context, PmtChangeRows::MoveIntroduced, context.location.getText(), now->newTransportStreamId,
               now->newServiceId);
    else if (before && !now)
        report(context, PmtChangeRows::MoveRemoved, context.location.getText(), before->newTransportStreamId,
               before->newServiceId);
}

void checkComponentChanges(const PmtChangeContext& context)
{
    if (context.previous == nullptr)
        return;
    const PmtView& now = context.pmt;
    const PmtView& before = *context.previous;
    if (now.pcrPid != before.pcrPid && (before.pcrPid == kNoPcr || now.pcrPid == kNoPcr)) {
        report(context,
               before.pcrPid == kNoPcr ? PmtChangeRows::TimeExclusiveStarted : PmtChangeRows::TimeExclusiveStopped,
               context.location.getText(), now.programNumber);
        return;
    }
    const int streams = static_cast<int>(now.streams.size());
    const int streamsBefore = static_cast<int>(before.streams.size());
    if (streams != streamsBefore) {
        if (streams > streamsBefore)
            report(context, PmtChangeRows::ComponentsAddition, context.location.getLoopText(), streams - streamsBefore);
        else
            report(context, PmtChangeRows::ComponentsRemoval, context.location.getLoopText(), streamsBefore - streams);
        const std::array<int, KindCount> counts = countKinds(now);
        const std::array<int, KindCount> countsBefore = countKinds(before);
        for (size_t kind = 0; kind < KindCount; ++kind) {
            if (counts[kind] > countsBefore[kind])
                report(context, kKindRows[kind].first, context.location.getLoopText(), counts[kind] - countsBefore[kind]);
            else if (counts[kind] < countsBefore[kind])
                report(context, kKindRows[kind].second, context.location.getLoopText(),
                       countsBefore[kind] - counts[kind]);
        }
        return;
    }
    std::unordered_map<uint16_t, uint8_t> typeBefore;  // elementary_PID -> stream_type of its first stream
    for (const PmtStreamView& stream : before.streams)
        typeBefore.emplace(stream.elementaryPid, stream.streamType);
    int moves = now.pcrPid != before.pcrPid ? 1 : 0;
    for (const PmtStreamView& stream : now.streams) {
        auto same = typeBefore.find(stream.elementaryPid);
        if (same == typeBefore.end() || same->second != stream.streamType)
            ++moves;
    }
    if (moves > 0)
        report(context, PmtChangeRows::PidMovement, context.location.getText(), moves);
}

}  // namespace orv
