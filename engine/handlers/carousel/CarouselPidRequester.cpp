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
            const int tag = static_cast<const StreamIdentifierDescriptor*>(accessor)->getComponentTag();
            if (tag >= 0)
                found[uint16_t(tag)] = stream->getElementaryPid();
        }
    }
    std::lock_guard lock(mutex_);
    for (const auto& [tag, pid] : found)
        pids_[tag] = pid;
    return 0;
}

uint16_t AssociationTagMap::lookup(uint16_t tag) const
{
    std::lock_guard lock(mutex_);
    auto found = pids_.find(tag);
    return found == pids_.end() ? 0 : found->second;
}

size_t AssociationTagMap::size() const
{
    std::lock_guard lock(mutex_);
    return pids_.size();
}

int CarouselPidRequester::requestPid(uint16_t pid)
{
    if (pid >= kNullPid || worker_ == nullptr)
        return -1;
    std::lock_guard lock(mutex_);
    if (requested_[pid])
        return 0;
    if (worker_->openPid(pid) != 0)
        return -1;
    requested_[pid] = true;
    return 0;
}

int CarouselPidRequester::requestTap(const DsmccTap& tap)
{
    const uint16_t pid = tags_ != nullptr ? tags_->lookup(tap.associationTag) : 0;
    if (pid != 0 && requestPid(pid) == 0)
        return 0;
    if (sink_ != nullptr)
        sink_->reportTapError(tap);
    return -1;
}

}  // namespace orv
