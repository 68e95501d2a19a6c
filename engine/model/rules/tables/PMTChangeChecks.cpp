/*
 * Compares a PMT with the previous one of its program and logs what differs. Both tables arrive
 * already read into PmtViews inside one context, and the functions keep no state between calls.
 * Without a previous PMT only checkServiceMove can report anything; the others return at once.
 * checkComponentChanges goes from coarse to fine: a PCR that appears or goes, then the number of
 * streams, then PIDs that moved, and it stops at the first level that differs.
 */
#include "engine/model/rules/tables/PMTChangeChecks.h"

#include <array>
#include <string>

#include "engine/model/rules/RuleLocation.h"
#include "engine/model/rules/tables/PmtView.h"
#include "engine/model/rules/tables/VersionChange.h"

namespace orv {

namespace {

constexpr uint16_t kNoPcr = 0x1FFF;
// One slot for each 13-bit PID, 0 to 0x1FFF. It must stay one above kElementaryPidMask, or a
// masked PID could index past the end of typeBefore.
constexpr size_t kPidSlots = 0x2000;
constexpr uint16_t kElementaryPidMask = 0x1FFF;

template <size_t Row, class... Args>
void report(const PmtChangeContext& context, Args... args)
{
    reportRow<kPmtChangeFormats, Row>(context.log, &context.location, args...);
}

template <size_t WhenTrue, size_t WhenFalse, class... Args>
void reportEither(bool condition, const PmtChangeContext& context, Args... args)
{
    orv::reportEither<kPmtChangeFormats, WhenTrue, WhenFalse>(condition, context.log, &context.location, args...);
}

// The kinds of component whose numbers a new PMT version reports.
enum Kind : uint8_t { Video, Audio, Subtitling, KindCount, NotCounted = KindCount };

// The first kind that fits the stream.
Kind kindOf(const PmtStreamView& stream)
{
    // These stream types settle the kind alone. A 0x0F stream that also carries tag 0x6A never
    // reaches the descriptor tests and counts once, as Audio.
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
    // Tested before the audio tags, so a 0x06 stream with both 0x59 and 0x6A is Subtitling. The
    // audio tags below count under whatever stream_type is left.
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
        // NotCounted equals KindCount, one past the last element of counts, so it must not be used
        // as an index.
        if (kind != NotCounted)
            ++counts[kind];
    }
    return counts;
}

// The change of the number of streams of one kind: row Added with the streams gained, row
// Removed with the streams lost.
template <size_t Added, size_t Removed>
void reportKind(const PmtChangeContext& context, int now, int before)
{
    // Only the net difference shows: one video stream replaced by another reports nothing, while 3
    // now against 1 before reports Added with 2.
    if (now > before)
        report<Added>(context, context.location.getLoopText(), now - before);
    else if (now < before)
        report<Removed>(context, context.location.getLoopText(), before - now);
}

}  // namespace

void checkVersionChange(const PmtChangeContext& context)
{
    if (context.previous == nullptr)
        return;
    const std::string subject =
        std::string(context.location.getTableName()) + " program " + std::to_string(context.pmt.programNumber);
    reportVersionChange(context.log, context.location, subject,
                        {.previousVersion = context.previousVersion,
                         .version = context.version,
                         .sameContent = context.sameContentAsPrevious,
                         .contentsUnchanged = context.equalsPrevious});
}

void checkScramblingChange(const PmtChangeContext& context)
{
    if (context.previous == nullptr || context.previous->scrambled == context.pmt.scrambled)
        return;
    // The two flags are known to differ here, so a previous PMT that was scrambled means the new
    // one is in the clear.
    reportEither<PmtChangeRows::BecameFreeToView, PmtChangeRows::BecameScrambled>(
        context.previous->scrambled, context, context.location.getText(), context.pmt.programNumber);
}

void checkServiceMove(const PmtChangeContext& context)
{
    const auto& now = context.pmt.serviceMove;
    if (context.previous == nullptr) {
        if (now)
            report<PmtChangeRows::MoveScheduled>(context, context.location.getText(), now->newTransportStreamId,
                   now->newServiceId);
        return;
    }
    const auto& before = context.previous->serviceMove;
    // A move present in both PMTs reports nothing, even when its target differs. A removed move is
    // described with the old values, as the new PMT has none.
    if (now && !before)
        report<PmtChangeRows::MoveIntroduced>(context, context.location.getText(), now->newTransportStreamId,
               now->newServiceId);
    else if (before && !now)
        report<PmtChangeRows::MoveRemoved>(context, context.location.getText(), before->newTransportStreamId,
               before->newServiceId);
}

void checkComponentChanges(const PmtChangeContext& context)
{
    if (context.previous == nullptr)
        return;
    const PmtView& now = context.pmt;
    const PmtView& before = *context.previous;
    // As the two PIDs differ, at most one can be 0x1FFF. Going from 0x1FFF to 0x0100 is a start
    // and the reverse a stop; 0x0100 to 0x0200 passes on and is counted as a move below.
    if (now.pcrPid != before.pcrPid && (before.pcrPid == kNoPcr || now.pcrPid == kNoPcr)) {
        reportEither<PmtChangeRows::TimeExclusiveStarted, PmtChangeRows::TimeExclusiveStopped>(
            before.pcrPid == kNoPcr, context, context.location.getText(), now.programNumber);
        return;
    }
    const int streams = static_cast<int>(now.streams.size());
    const int streamsBefore = static_cast<int>(before.streams.size());
    if (streams != streamsBefore) {
        if (streams > streamsBefore)
            report<PmtChangeRows::ComponentsAddition>(context, context.location.getLoopText(), streams - streamsBefore);
        else
            report<PmtChangeRows::ComponentsRemoval>(context, context.location.getLoopText(), streamsBefore - streams);
        // The kinds are reported besides the total and need not add up to it. If two audio streams
        // come and one video stream goes, the total says 1 added, video 1 removed and audio 2
        // added.
        const std::array<int, KindCount> counts = countKinds(now);
        const std::array<int, KindCount> countsBefore = countKinds(before);
        reportKind<PmtChangeRows::VideoAdded, PmtChangeRows::VideoRemoved>(context, counts[Video], countsBefore[Video]);
        reportKind<PmtChangeRows::AudioAdded, PmtChangeRows::AudioRemoved>(context, counts[Audio], countsBefore[Audio]);
        reportKind<PmtChangeRows::SubtitlingAdded, PmtChangeRows::SubtitlingRemoved>(context, counts[Subtitling],
                                                                                     countsBefore[Subtitling]);
        return;
    }
    // elementary_PID -> stream_type of its first stream before, -1 for none: by PID, so that a PMT of
    // hundreds of streams asks the heap for nothing.
    std::array<int16_t, kPidSlots> typeBefore;
    // The array is not initialised by its declaration, and 0 could be mistaken for a stream_type,
    // so every slot gets -1, which no stream_type equals.
    typeBefore.fill(-1);
    for (const PmtStreamView& stream : before.streams)
        if (typeBefore[stream.elementaryPid & kElementaryPidMask] < 0)
            typeBefore[stream.elementaryPid & kElementaryPidMask] = stream.streamType;
    int moves = now.pcrPid != before.pcrPid ? 1 : 0;
    // Swapping the types of 0x0100 and 0x0101 counts 2; moving one stream to an unused PID counts
    // 1. A changed PCR PID has already added 1 above.
    for (const PmtStreamView& stream : now.streams)
        if (typeBefore[stream.elementaryPid & kElementaryPidMask] != stream.streamType)
            ++moves;
    if (moves > 0)
        report<PmtChangeRows::PidMovement>(context, context.location.getText(), moves);
}

}  // namespace orv
