#pragma once

// A filter that listens to every section of one PID for one consumer. The section dispatch thread
// hands it the sections; it keeps them in a ring of its own and tells its consumer by pushing
// (the filter, 10) into the consumer's MessageQueue. The consumer's worker then reads the sections
// one at a time through the filter's SectionAccessor.
//
// Consumer contract:
// - On a message of type 10, read until read() gives null: notifications may be merged or lost
//   (a full queue), never the sections.
// - The accessor read() returns stays valid until the next read() (or flush, or release).
// - read() and flush() run on the consumer's one worker thread.
// - Stop the filter before releasing it (release stops it anyway); the destination queue must
//   outlive the filter or be cleared first.
//
// Records in the ring: a 9-byte header ("meta", the section length as 2 bytes little-endian, 1
// when the section's CRC checked or it has none, the PID as 2 bytes little-endian) and the
// section. The ring holds size + 32 bytes.

#include "engine/core/filters/FilterEndpoint.h"
#include "engine/core/filters/SectionAccessor.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace orv {

class SectionFilter final : public FilterEndpoint<PfmSectionFilter>, public SectionReceiver {
public:
    static constexpr size_t kMinimumSize = 1024;
    static constexpr size_t kRingExtra = 32;
    static constexpr size_t kHeaderSize = 9;
    static constexpr size_t kLinearCopySize = 4128;

    // The dispatch thread's delivery (see the receiver interface).
    void onSection(const uint8_t* section, uint32_t length, int valid, uint16_t pid) override;
    void cancelDelivery() override { cancelWriter(); }

    // Use SectionFilterGroup::newSectionFilter.
    SectionFilter(PidFilterManager& manager, size_t size, DeferredFreeList& deferred);
    ~SectionFilter() override;

    // Starts taking every section of the PID: 0, or -1 when already started, for a PID of 0x1FFF
    // or more, or when the PID cannot carry a section filter now (startError says why).
    int start(uint16_t pid);
    // Whether the sections of the PID are timed for the repetition list while this filter alone
    // reads them (yes unless said; set before start). The filters of an analysis the settings
    // switch (carousels, hidden PIDs) say no, so the list shows the same whatever is switched on.
    void setTimed(bool timed)
    {
        std::lock_guard lock(control_);
        timed_ = timed;
    }
    // Why the last start failed (None after one that succeeded); read on the starting thread.
    FilterRefusal startError() const { return startError_; }
    // The next section, or null when none is pending.
    SectionAccessor* read();
    // Drops every pending section (the consumer's thread).
    void flush();
    // Stops the filter, forgets its notifications still queued at its destination and hands it to
    // the deferred-free list: it is freed at the end of the scan, since a consumer may still hold
    // a message naming it. The filter must not be used afterwards.
    void release() { releaseSelf(this); }

    uint64_t droppedSections() const { return droppedRecords(); }

private:
    SectionAccessor accessor_;
    FilterRefusal startError_ = FilterRefusal::None;  // under control_
    bool timed_ = true;                               // under control_
};

// Releases the filter (to the deferred-free list) instead of deleting it.
struct SectionFilterRelease {
    void operator()(SectionFilter* filter) const
    {
        if (filter != nullptr)
            filter->release();
    }
};
using SectionFilterPtr = std::unique_ptr<SectionFilter, SectionFilterRelease>;

} // namespace orv
