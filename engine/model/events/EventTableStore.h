#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/model/ModelIterator.h"
#include "engine/model/events/LinkageInfo.h"
#include "engine/model/services/ContentManagement.h"

namespace orv {

class DvbString;
class EitTable;

// One EIT event as the event store keeps it for the model.
struct EventSummary {
    int64_t start = 0;       // ((MJD * 24 + hour) * 60 + minute) * 60 + second; 0 without a start time
    uint32_t duration = 0;   // seconds
    uint16_t eventId = 0;
    uint8_t tableId = 0;
    uint8_t sectionNumber = 0;
    uint8_t versionNumber = 0;
    uint8_t freeCaMode = 0;
    uint8_t runningStatus = 0;
    uint8_t repeatCount = 0;  // other events with this event_id in the same schedule table (at most 255)
    uint8_t contentManagementState = kContentManagementNotPresent;
    bool changed = false;     // present/following: the latest earlier event of this event_id had another time
    bool hasName = false;     // present/following events with a short_event_descriptor only
    // The event_name field as broadcast (decoded when asked), so a summary costs its bytes only.
    std::vector<uint8_t> name;
    // Only for an event with linkage descriptors.
    std::unique_ptr<std::vector<LinkageInfo>> linkages;
};

// What the last present/following table delivered for a service held: its present section
// (section 0) and its following one, each with or without events. A table handed on held has only
// one of them; heldAtEndMs is then the stream its version ran until it was held, because the input
// ended or the next version began (see EitTable::getHeldAtEndMs).
struct PresentFollowingSections {
    bool actual = true;  // table_id 0x4E; 0x4F describes another transport stream
    bool present = false;
    bool following = false;
    std::optional<uint64_t> heldAtEndMs;

    // Some present/following section of the service came.
    bool came() const { return present || following; }
    bool isComplete() const { return present && following; }
};

// The model's view of one stored event, handed out per service when the model is built. It reads
// its summary in the event store, so it is valid until the store is cleared; the name is decoded
// into the record the first time it is asked for.
class EventRecord {
public:
    explicit EventRecord(const EventSummary& summary);
    ~EventRecord();
    EventRecord(EventRecord&&) noexcept;
    EventRecord& operator=(EventRecord&&) noexcept;

    uint8_t getTableId() const { return summary_->tableId; }
    uint8_t getSectionNumber() const { return summary_->sectionNumber; }
    uint16_t getEventId() const { return summary_->eventId; }
    uint8_t getRunningStatus() const { return summary_->runningStatus; }
    uint8_t getFreeCaMode() const { return summary_->freeCaMode; }
    // version_number of the EIT that carried the event.
    uint8_t getVersionNumber() const { return summary_->versionNumber; }
    // From a present/following table (0x4E, 0x4F): section 0 is the present event, the others the
    // following.
    bool isPresent() const { return isPresentFollowingTable() && summary_->sectionNumber == 0; }
    bool isFollowing() const { return isPresentFollowingTable() && summary_->sectionNumber > 0; }
    // MJD seconds, as EventSummary::start.
    int64_t getStart() const { return summary_->start; }
    uint32_t getDuration() const { return summary_->duration; }
    // The event name of a present/following event; null for schedule events and events without one.
    DvbString* getName() const;
    bool isChanged() const { return summary_->changed; }
    ModelIterator<const LinkageInfo> linkages() const;
    uint32_t getContentManagementState() const { return summary_->contentManagementState; }

private:
    bool isPresentFollowingTable() const { return summary_->tableId == 0x4E || summary_->tableId == 0x4F; }

    const EventSummary* summary_;
    mutable std::unique_ptr<DvbString> name_;
};

// The event_ids of one EIT table, counted, so that the events of one schedule table can say how
// often their event_id repeats in it.
class EventIdCounter {
public:
    // Forgets the previous table and counts the events of this one.
    void countTable(EitTable& eit);
    // Occurrences of the event_id in the last table counted, less one (0 when it occurs once or
    // not at all; at most 255).
    uint8_t repeatsOf(uint16_t eventId) const;
    void clear() { counts_.clear(); }

private:
    std::unordered_map<uint16_t, uint32_t> counts_;
};

// A summary of every EIT event of an input per service, present/following and schedule apart,
// fed while the scan runs and read when the model is built at the end of the input.
//
// Services are keyed by transport_stream_id and service_id (the original_network_id is not part
// of the key: two networks' services with the same pair share one list). A service keeps at most
// kMaxEventsPerService summaries of each kind, the first ones delivered; later events are dropped.
//
// addEit runs on the searcher thread, the reads and clear on the scan runner thread after the
// searcher has been joined; no lock.
class EventTableStore {
public:
    static constexpr size_t kMaxEventsPerService = 1023;

    EventTableStore() = default;
    EventTableStore(const EventTableStore&) = delete;
    EventTableStore& operator=(const EventTableStore&) = delete;

    // Releases every summary; the store is then as new.
    void clear();
    // Adds the events of the table, which is read (its event and descriptor iterators move) and
    // not kept.
    void addEit(const EitTable* eit);

    // The original_network_id argument is not used (see the key above). Each record reads its
    // summary in this store: valid until clear. Empty when the service has no summary.
    std::vector<EventRecord> getPresentFollowing(uint16_t originalNetworkId, uint16_t transportStreamId,
                                                 uint16_t serviceId) const;
    std::vector<EventRecord> getSchedule(uint16_t originalNetworkId, uint16_t transportStreamId,
                                         uint16_t serviceId) const;
    // The sections of the last present/following table of the service (none came: all false).
    PresentFollowingSections getPresentFollowingSections(uint16_t originalNetworkId, uint16_t transportStreamId,
                                                         uint16_t serviceId) const;
    uint32_t countScheduleEvents(uint16_t originalNetworkId, uint16_t transportStreamId, uint16_t serviceId) const;
    // Schedule summaries whose event_id repeats in the table that carried them.
    uint32_t countRepeatedEventIds(uint16_t originalNetworkId, uint16_t transportStreamId,
                                   uint16_t serviceId) const;
    // The schedule summaries in arrival order: one that starts before the end of the one before it
    // overlaps; one (after the first) that starts after that end leaves a gap.
    uint32_t countOverlaps(uint16_t originalNetworkId, uint16_t transportStreamId, uint16_t serviceId) const;
    uint32_t countGaps(uint16_t originalNetworkId, uint16_t transportStreamId, uint16_t serviceId) const;

    // Services that have summaries of either kind.
    size_t countServices() const;

private:
    using ServiceEvents = std::vector<EventSummary>;
    using EventMap = std::unordered_map<uint32_t, ServiceEvents>;

    struct ScheduleTiming {
        uint32_t overlaps = 0;
        uint32_t gaps = 0;
    };

    const ServiceEvents* find(const EventMap& map, uint16_t transportStreamId, uint16_t serviceId) const;
    ScheduleTiming scheduleTiming(uint16_t transportStreamId, uint16_t serviceId) const;
    static std::vector<EventRecord> recordsOf(const ServiceEvents* events);

    EventMap presentFollowing_;
    EventMap schedule_;
    // Kept apart from the events: a table whose sections carry none still came.
    std::unordered_map<uint32_t, PresentFollowingSections> presentFollowingSections_;
    EventIdCounter eventIds_;
    ContentManagementEvaluator contentManagement_;
};

}  // namespace orv
