#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <unordered_map>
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
// The demultiplexer has few filter ids (255 for every section filter of the engine), so a PID
// whose filter cannot be had waits, in the order asked, and is opened as soon as one can be: when
// another SI filter closes, or by taking the filter of a PID whose users all have what they wanted
// (a PMT already collected; see setCollected). Such filters stay open while ids are to spare,
// however many there are, so that every collected PMT's new versions are still seen; they are
// given back only while fewer than kIdsLeftForHandlers ids are free for the stream handlers (a
// carousel of each program, say, which needs its PID for the whole scan, while a collected PMT's
// filter only looks for a new version): when one is collected, and after each SI section, so
// that ids the handlers took are soon to spare again. A PID that had to wait is remembered until the next
// tuning (waitedForFilter): for a while its table was not looked for, and a table missing there is
// not the stream's fault alone; a PID whose filter was given back while its users still followed
// it, or that waits when the input ends, is not followed (notFollowed): new versions of its table
// were not looked for.
//
// The SI cache calls every operation with its own lock held (and never the reverse), and reads the
// filters' sections under that lock, so a filter is never read while it is being closed.
class SiFilterOpener {
public:
    static constexpr size_t kSmallBuffer = 1024 * 64;
    static constexpr size_t kLargeBuffer = 4096 * 172;
    // Filter ids the filters of fully collected PIDs are given back for when fewer are free.
    static constexpr size_t kIdsLeftForHandlers = 16;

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
    // One user of an open PID has what it wanted (true: a PMT request whose PMT came) or no longer
    // has (false, before it closes the PID). A PID whose users all have theirs may give its filter
    // to a PID that waits.
    virtual void setCollected(uint16_t pid, bool collected);
    // Gives back the filters of fully collected PIDs, oldest first, while fewer than
    // kIdsLeftForHandlers filter ids are free (the stream handlers took them); cheap when none
    // is collected.
    virtual void keepIdsForHandlers();
    // Whether the PID had to wait for a filter since the last forgetRefused.
    bool waitedForFilter(uint16_t pid) const;
    // Whether the PID is not followed to the end (since the last forgetRefused): its filter went to
    // another PID, or to the stream handlers, while its users still followed it, or its users
    // waited for one when they left it, or wait now.
    bool notFollowed(uint16_t pid) const;
    // Forgets the PIDs that never got a filter or gave theirs back (a new input is tuned).
    void forgetRefused();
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

    // Entries in the lines of PIDs waiting for a filter and of PIDs fully collected (tests).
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
    // Makes and starts the filter of pid; 0, or -1 when none can be had.
    int startFilterLocked(uint16_t pid, uint8_t tableId);
    // Starts the filter, taking one from a fully collected PID when needed; 0 or -1.
    int startOrTakeLocked(uint16_t pid, uint8_t tableId);
    void closeFilterLocked(uint16_t pid);
    // Closes the filter of the fully collected PID that became so first; false when there is none.
    bool yieldCollectedLocked();
    bool fullyCollectedLocked(uint16_t pid) const;
    bool isWaitingLocked(uint16_t pid) const;
    // Into the line of waiting PIDs (first: at its head) and out of its head, counted by PID.
    void pushWaitingLocked(const Waiting& waiting, bool first);
    Waiting popWaitingLocked();
    // Opens the PIDs that wait, in order, while filters can be had; idFreed: a filter was just
    // closed, so the first PID failing to open fails for a reason of its own.
    void serveWaitingLocked(bool idFreed);
    // Into the line of fully collected PIDs (once each).
    void pushCollectedLocked(uint16_t pid);
    // Gives back the filters of fully collected PIDs while fewer than kIdsLeftForHandlers filter
    // ids are free.
    void trimCollectedLocked();

    std::unique_ptr<SectionFilterGroup> group_;
    MessageQueue* destination_ = nullptr;
    std::map<uint16_t, std::unique_ptr<SectionFilter, SectionFilterRelease>> filters_;
    // The same filters by address, to check the payload of a message at each section.
    std::unordered_map<const void*, SectionFilter*> byAddress_;
    // PIDs with users but no filter yet, in the order they asked.
    std::deque<Waiting> waiting_;
    // Entries of each PID in waiting_, so that whether a PID waits is a look-up.
    std::array<uint32_t, 0x2000> waitingEntries_{};
    // Users per PID that have what they wanted.
    std::array<uint32_t, 0x2000> collected_{};
    // PIDs in the order their users all came to have theirs, each at most once (an entry may be
    // stale: a PID no longer fully collected, or closed, is passed over when its turn comes).
    std::deque<uint16_t> collectedOrder_;
    std::bitset<0x2000> inCollectedOrder_;
    std::bitset<0x2000> refused_;
    // PIDs whose filter was given back while they had users, or whose last user left them
    // waiting.
    std::bitset<0x2000> unfollowed_;
};

}  // namespace orv
