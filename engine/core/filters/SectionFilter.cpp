/*
 * Feeds one consumer with every section of a PID. start() registers this object as the receiver of
 * a match-all manager filter, onSection() packs each section with its CRC flag and PID into a ring
 * record on the dispatch thread, and read() unpacks the next record on the consumer's thread.
 */
#include "engine/core/filters/SectionFilter.h"

namespace orv {

SectionFilter::SectionFilter(PidFilterManager& manager, size_t size, DeferredFreeList& deferred)
    : FilterEndpoint(manager, deferred, size + kRingExtra, kHeaderSize, 2, kLinearCopySize),
      accessor_(SectionAccessor::kFilterCapacity)
{
}

SectionFilter::~SectionFilter()
{
    // Stops here, while the onSection and cancelDelivery overrides still exist for a running call.
    stop();
}

int SectionFilter::start(uint16_t pid)
{
    std::lock_guard lock(control_);
    // Set first, so the early returns below report Refused.
    startError_ = FilterRefusal::Refused;
    if (!canStart())
        return -1;
    auto low = manager_.newSectionFilter();
    // Every section of the PID passes: 8 match bytes 0 under masks that ignore every bit.
    static constexpr uint8_t kMatch[8] = {};
    static constexpr uint8_t kMask[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    low->setCallback(this);
    low->setTimed(timed_);
    if (low->setPid(pid) != 0 || low->setFilter(8, kMatch, kMask) != 0)
        return -1;
    const int result = startLow(low, pid);
    startError_ = result == 0 ? FilterRefusal::None : low->startError();
    return result;
}

void SectionFilter::onSection(const uint8_t* section, uint32_t length, int valid, uint16_t pid)
{
    // The record header holds the length in 2 bytes, so a longer section is dropped.
    if (released() || length > 0xFFFF)
        return;
    uint8_t header[kHeaderSize];
    header[6] = valid == 1 ? 1 : 0;
    header[7] = uint8_t(pid);
    header[8] = uint8_t(pid >> 8);
    delivery_.deliver(header, section, length, this);
}

SectionAccessor* SectionFilter::read()
{
    FilterRing::Record record;
    if (!nextRecord(record)) {
        accessor_.clear();
        return nullptr;
    }
    const uint16_t pid = uint16_t(record.header[7] | (record.header[8] << 8));
    accessor_.set(record.data, uint32_t(record.length), record.header[6], pid);
    return &accessor_;
}

void SectionFilter::flush()
{
    // Cleared first, because the accessor points at a record the flush drops.
    accessor_.clear();
    flushRing();
}

} // namespace orv
