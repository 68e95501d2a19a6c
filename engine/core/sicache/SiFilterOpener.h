#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <memory>
#include <vector>

#include "engine/core/runtime/Mutex.h"

namespace orv {

class FilterFacility;
class MessageQueue;
class SectionAccessor;
class SectionFilter;
class SectionFilterGroup;
struct SectionFilterRelease;

// Opens and closes the section filters that feed the SI cache: one filter per PID, shared by every
// user of the PID through a reference count, each telling the SI cache's message queue of its
// sections. Every section of an opened PID is delivered; the table_id given to open only chooses
// the filter's buffer size.
//
// The SI cache calls every operation with its own lock held (and never the reverse), and reads the
// filters' sections under that lock, so a filter is never read while it is being closed.
class SiFilterOpener {
public:
    static constexpr size_t kSmallBuffer = 1024 * 64;
    static constexpr size_t kLargeBuffer = 4096 * 172;

    // facility may be null: nothing can be opened then.
    explicit SiFilterOpener(FilterFacility* facility);
    virtual ~SiFilterOpener();
    SiFilterOpener(const SiFilterOpener&) = delete;
    SiFilterOpener& operator=(const SiFilterOpener&) = delete;

    // 0 when it created and started a filter; -1 otherwise, also when it only counted another
    // user of a PID already open.
    virtual int open(uint16_t pid, uint8_t tableId);
    // 0 when it closed the filter; -1 otherwise, also when it only counted a user off.
    virtual int close(uint16_t pid, uint8_t tableId);
    // The queue told of the sections of every filter opened afterwards.
    virtual int setDestination(MessageQueue* queue);
    virtual int clearDestination();
    // Every open filter drops the sections it holds; 0.
    virtual int flushAll();
    // Closes every filter whatever its users (before the destination queue goes); 0.
    virtual int closeAll();

    // The next section of the filter a section-ready message names, or null when it has none or
    // is no longer open (its message outlived it).
    virtual SectionAccessor* readFrom(const void* filter);
    // The open filters, by PID, as message payloads (for a sweep at the end of the input).
    virtual std::vector<const void*> openFilters() const;

    // Users counted on a PID (0 when closed).
    uint32_t userCount(uint16_t pid) const;
    // Buffer size a filter opened for this table_id gets.
    static size_t bufferSizeFor(uint8_t tableId);

protected:
    mutable Mutex mutex_;
    // Users per PID; counts are full words, so no number of users can wrap.
    std::array<uint32_t, 0x2000> users_{};

private:
    std::unique_ptr<SectionFilterGroup> group_;
    MessageQueue* destination_ = nullptr;
    std::map<uint16_t, std::unique_ptr<SectionFilter, SectionFilterRelease>> filters_;
    // The same filters by address, to check the payload of a message at each section.
    std::unordered_map<const void*, SectionFilter*> byAddress_;
};

}  // namespace orv
