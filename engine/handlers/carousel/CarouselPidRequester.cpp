/*
 * Leads from a tap to an open PID: AssociationTagMap learns the tags from each PMT, and
 * CarouselPidRequester looks a tap's tag up there and has the worker open the PID once. Refusals
 * are reported to the sink once per PID and reason. leaveAll and rejoinAll close and reopen the
 * requested set around a suspension of the worker. The map and the requester each guard their
 * state with their own mutex.
 */
#include "engine/handlers/carousel/CarouselPidRequester.h"

#include <memory>

#include "engine/handlers/carousel/CarouselOutputSink.h"
#include "engine/handlers/carousel/CarouselSectionWorker.h"
#include "engine/si/descriptors/dvb/StreamIdentifierDescriptor.h"
#include "engine/si/tables/PmtTable.h"

namespace orv {

namespace {
constexpr int kStreamIdentifierTag = 0x52;
}

int AssociationTagMap::onPmt(PmtTable* pmt)
{
    if (pmt == nullptr)
        return 0;
    // The PMT is the caller's: walk a copy, so that its loop positions stay as they were.
    std::unique_ptr<TableObject> copy = pmt->clone();
    auto* table = dynamic_cast<PmtTable*>(copy.get());
    if (table == nullptr)
        return 0;
    // Gathered without the lock, which is then held only for the short merge, so lookup does not
    // wait for the walk. If two streams carry the same tag, the later one in the loop wins.
    std::unordered_map<uint16_t, uint16_t> found;
    EntryIterator<PmtStream>* streams = table->getStreamLoop();
    while (streams != nullptr && streams->hasNext()) {
        PmtStream* stream = streams->next();
        if (stream == nullptr)
            continue;
        DescriptorIterator* descriptors = stream->getDescriptorsByTag(kStreamIdentifierTag, -1);
        while (descriptors != nullptr && descriptors->hasNext()) {
            const DescriptorAccessor* accessor = descriptors->next();
            if (accessor == nullptr || accessor->getKind() != DescriptorKind::StreamIdentifier)
                continue;
            // The kind check above is what makes this static_cast valid.
            const int tag = static_cast<const StreamIdentifierDescriptor*>(accessor)->getComponentTag();
            if (tag >= 0)
                found[uint16_t(tag)] = stream->getElementaryPid();
        }
    }
    // Merged, not replaced: a tag seen again takes its new PID, and one absent from this PMT keeps
    // the PID it had.
    std::lock_guard lock(mutex_);
    for (const auto& [tag, pid] : found)
        pids_[tag] = pid;
    return 0;
}

uint16_t AssociationTagMap::lookup(uint16_t tag) const
{
    std::lock_guard lock(mutex_);
    auto found = pids_.find(tag);
    // 0 means unknown. It cannot be confused with a component's PID, as PID 0 is reserved for the
    // PAT; requestTap relies on this.
    return found == pids_.end() ? 0 : found->second;
}

size_t AssociationTagMap::size() const
{
    std::lock_guard lock(mutex_);
    return pids_.size();
}

int CarouselPidRequester::requestPid(uint16_t pid)
{
    // The upper bound also keeps the index into requested_ within the range that leaveAll walks.
    if (pid >= kNullPid || worker_ == nullptr)
        return -1;
    // Held across openPid, so testing and setting the flag are one step and two threads asking for
    // the same PID open it once.
    std::lock_guard lock(mutex_);
    if (requested_[pid])
        return 0;
    FilterRefusal why = FilterRefusal::Refused;
    if (worker_->openPid(pid, &why) != 0) {
        noteRefusal(pid, why);
        return -1;
    }
    // Set only on success, so a refused PID is tried again at the next request.
    requested_[pid] = true;
    return 0;
}

void CarouselPidRequester::noteRefusal(uint16_t pid, FilterRefusal why)
{
    // Expects mutex_ to be held, as requestPid does. PID and reason share one number, the reason
    // in the low 8 bits: PID 0x0101 with reason 1 gives 0x010101. A pair already in the set is not
    // reported again.
    if (!refusalsReported_.insert(uint32_t(pid) << 8 | uint32_t(why)).second)
        return;
    const std::string text = filterRefusalText(why, pid);
    // Only the first refusal is kept for refusal(); later ones go to the sink alone.
    if (refusal_.empty())
        refusal_ = text;
    if (sink_ != nullptr)
        sink_->reportFilterRefusal(text);
}

std::string CarouselPidRequester::refusal() const
{
    std::lock_guard lock(mutex_);
    return refusal_;
}

void CarouselPidRequester::leaveAll()
{
    if (worker_ == nullptr)
        return;
    // Not under mutex_: the sections handed on meanwhile may request taps. Those the worker would
    // take are flagged without being opened, and remembered below with the others; those it would
    // be refused are refused as ever.
    worker_->suspend();
    std::lock_guard lock(mutex_);
    for (uint16_t pid = 0; pid < kNullPid; ++pid) {
        if (requested_[pid]) {
            left_.push_back(pid);
            requested_[pid] = false;
        }
    }
}

void CarouselPidRequester::rejoinAll()
{
    if (worker_ == nullptr)
        return;
    // Resumed first, because a suspended worker would only flag the PIDs requested below without
    // opening them.
    worker_->resume();
    std::vector<uint16_t> left;
    {
        std::lock_guard lock(mutex_);
        // Swapped out so that the lock is free again before the loop, since requestPid takes
        // mutex_ itself. A PID refused on rejoining is not put back into left_.
        left.swap(left_);
    }
    for (const uint16_t pid : left)
        requestPid(pid);
}

int CarouselPidRequester::requestTap(const DsmccTap& tap)
{
    // An unknown tag and a refused PID both end in a tap error. For a refused PID that row comes
    // with each request, while the refusal itself is reported once per reason.
    const uint16_t pid = tags_ != nullptr ? tags_->lookup(tap.associationTag) : 0;
    if (pid != 0 && requestPid(pid) == 0)
        return 0;
    if (sink_ != nullptr)
        sink_->reportTapError(tap);
    return -1;
}

}  // namespace orv
