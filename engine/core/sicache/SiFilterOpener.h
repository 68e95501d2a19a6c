#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/filters/FilterRefusal.h"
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
// the filter's buffer size. The PMTs take none (the packet router reads them for the SI cache):
// its users are the fixed SI PIDs, the AIT and RCT requests and the private-SI runner.
//
// The demultiplexer has few filter ids (255 for every section filter of the engine, the stream
// handlers' included), so a PID whose filter cannot be had waits, in the order asked, and is opened
// as soon as one can be: when another SI filter closes, or after the next SI section once any
// filter of the engine stopped (a stream handler gave its id back, or left a PID). A PID refused a
// filter for a reason of its own (it carries PES packets, 16 section filters read it already) goes
// to the back of the line, so that it holds up none of the PIDs behind it however long it cannot
// start, and is named, once until its users leave, to the refusal listener.
//
// A PID is in one of three states:
//   closed   no user                        open: a filter starts (open), or it waits (waiting)
//   open     users, a filter                the last close: closed, and the first PID waiting is served
//   waiting  users, in line for a filter    a filter can be had: open; the last close: closed;
//                                           refused for a reason of its own: to the back, named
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
    // user of a PID already open, or when the PID waits for a filter (the user is counted).
    virtual int open(uint16_t pid, uint8_t tableId);
    // 0 when it closed the filter; -1 otherwise, also when it only counted a user off.
    virtual int close(uint16_t pid, uint8_t tableId);
    // Whether the PID has a filter of the opener now. Asked with the SI cache's lock held, as every
    // operation that opens or closes one is called: it takes no lock of its own.
    virtual bool isOpen(uint16_t pid) const;
    // Opens the PIDs that wait, in order, while filter ids can be had (the stream handlers may have
    // given some back); cheap when none waits, and when no filter of the engine stopped since the
    // last time every PID in line was refused.
    void serveWaiting();
    // Told of each PID refused a filter for a reason of its own (not for want of a filter id), once
    // until its users leave; called with the opener's lock held, so it must only note or report.
    using RefusalListener = std::function<void(uint16_t pid, FilterRefusal why)>;
    void setRefusalListener(RefusalListener listener);
    // At the end of an input: names each PID still in line for a filter to the refusal listener
    // (those not named yet, for want of an id), so that what was never read for want of a filter
    // is said to be so.
    void nameWaiting();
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

    // Entries in the line of PIDs waiting for a filter (tests).
    size_t queuedCount() const;
    // Users counted on a PID (0 when closed).
    uint32_t userCount(uint16_t pid) const;
    // Buffer size a filter opened for this table_id gets.
    static size_t bufferSizeFor(uint8_t tableId);

protected:
    mutable Mutex mutex_;
    // Users per PID; counts are full words, so no number of users can wrap.
    std::array<uint32_t, 0x2000> users_{};

private:
    struct Waiting {
        uint16_t pid;
        uint8_t tableId;
    };
    // Makes and starts the filter of pid: None, or why none can be had.
    FilterRefusal startFilterLocked(uint16_t pid, uint8_t tableId);
    // A PID refused for a reason of its own: named to the listener, once until its users leave.
    void nameRefusalLocked(uint16_t pid, FilterRefusal why);
    void closeFilterLocked(uint16_t pid);
    bool isWaitingLocked(uint16_t pid) const;
    // Into the line of waiting PIDs (first: at its head) and out of its head, counted by PID.
    void pushWaitingLocked(const Waiting& waiting, bool first);
    Waiting popWaitingLocked();
    // Opens the PIDs that wait, in order, while filters can be had.
    void serveWaitingLocked();

    std::unique_ptr<SectionFilterGroup> group_;
    MessageQueue* destination_ = nullptr;
    std::map<uint16_t, std::unique_ptr<SectionFilter, SectionFilterRelease>> filters_;
    // The same filters by address, to check the payload of a message at each section.
    std::unordered_map<const void*, SectionFilter*> byAddress_;
    // PIDs with users but no filter yet, in the order they asked.
    std::deque<Waiting> waiting_;
    // Entries of each PID in waiting_, so that whether a PID waits is a look-up.
    std::array<uint32_t, 0x2000> waitingEntries_{};
    // The PIDs of filters_, for isOpen.
    std::bitset<0x2000> open_;
    // The engine's filter stops when the line was last served to no avail (none: never).
    uint64_t stopsAtLastPass_ = ~uint64_t{0};
    RefusalListener refusalListener_;
    // The PIDs named to the listener since their first user came.
    std::bitset<0x2000> named_;
};

}  // namespace orv
