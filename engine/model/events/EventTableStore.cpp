/*
 * Condenses EIT events into per-service summaries during the scan and answers the model's
 * questions from them afterwards. addEit picks the present/following or the schedule map, counts a
 * schedule table's event_ids, then walks the events, summarising each one and appending it in
 * arrival order. The getters wrap these summaries in EventRecords that point into the store, and
 * the counting methods work on the same lists. Adding to a service can move its summaries in
 * memory, so records are to be taken after the last addEit and dropped before clear.
 */
#include "engine/model/events/EventTableStore.h"

#include <algorithm>
#include <unordered_set>

#include "engine/si/tables/EitTable.h"
#include "engine/si/text/DvbTextDecoder.h"

namespace orv {

namespace {

constexpr int kTagLinkage = 0x4A;
constexpr int kTagFtaContentManagement = 0x7E;

// The event's summary: its fields, the raw name of a present/following event, its linkages and
// its content management state.
EventSummary summarise(EitEvent& event, bool presentFollowing, const ContentManagementEvaluator& contentManagement)
{
    EventSummary summary;
    summary.tableId = event.getTableId();
    summary.sectionNumber = event.getSectionNumber();
    summary.eventId = event.getEventId();
    summary.freeCaMode = event.getFreeCaMode();
    summary.runningStatus = event.getRunningStatus();
    summary.versionNumber = event.getVersionNumber();
    summary.start = event.getStartSeconds();
    summary.duration = event.getDuration();
    // Schedule events keep no name: hasName stays false for them, and EventRecord::getName then
    // returns null.
    if (presentFollowing) {
        if (const DvbString* name = event.getEventName()) {
            const std::span<const uint8_t> raw = name->getRawBytes();
            summary.name.assign(raw.begin(), raw.end());
            summary.hasName = true;
        }
    }
    std::vector<LinkageInfo> linkages;
    collectLinkages(event.getDescriptorsByTag(kTagLinkage, -1), linkages, kMaxEventLinkages, true);
    // An event without linkages leaves the pointer null, which EventRecord::linkages turns into an
    // empty iterator.
    if (!linkages.empty())
        summary.linkages = std::make_unique<std::vector<LinkageInfo>>(std::move(linkages));
    summary.contentManagementState =
        static_cast<uint8_t>(contentManagement.evaluate(event.getDescriptorsByTag(kTagFtaContentManagement, -1)));
    return summary;
}

// A present/following event whose latest earlier summary of the same event_id had another start
// or duration.
bool changedSince(const std::vector<EventSummary>& earlier, const EventSummary& summary)
{
    // The search runs backwards to compare with the newest summary of this event_id, not the
    // first. Starts of 1000, 1060 and 1060 with equal durations mark the second event as changed
    // and the third as unchanged.
    auto last = std::find_if(earlier.rbegin(), earlier.rend(),
                             [&](const EventSummary& e) { return e.eventId == summary.eventId; });
    return last != earlier.rend() && (last->duration != summary.duration || last->start != summary.start);
}

}  // namespace

EventRecord::EventRecord(const EventSummary& summary) : summary_(&summary) {}

EventRecord::~EventRecord() = default;

EventRecord::EventRecord(EventRecord&&) noexcept = default;

EventRecord& EventRecord::operator=(EventRecord&&) noexcept = default;

DvbString* EventRecord::getName() const
{
    if (!summary_->hasName)
        return nullptr;
    // The decoder ends with this block, so the record keeps a clone of its own. Later calls return
    // that same string; if decoding gave null, the next call tries again.
    if (!name_) {
        DvbTextDecoder decoder;
        if (DvbString* decoded = decoder.decode(summary_->name))
            name_ = decoded->clone();
    }
    return name_.get();
}

ModelIterator<const LinkageInfo> EventRecord::linkages() const
{
    return summary_->linkages ? ModelIterator<const LinkageInfo>(*summary_->linkages) : ModelIterator<const LinkageInfo>();
}

void EventIdCounter::countTable(EitTable& eit)
{
    // Counts cover one table at a time, so an event_id that comes back in a later table is not a
    // repeat.
    counts_.clear();
    EntryIterator<EitEvent>* events = eit.getEventLoop();
    while (events != nullptr && events->hasNext())
        if (EitEvent* event = events->next())
            ++counts_[event->getEventId()];
}

uint8_t EventIdCounter::repeatsOf(uint16_t eventId) const
{
    auto found = counts_.find(eventId);
    // An absent event_id must leave here, before found is read. An event_id seen three times gives
    // 2 to each of its three events.
    if (found == counts_.end() || found->second <= 1)
        return 0;
    // The cap comes before the cast: 300 occurrences leave 299, stored as 255, where a bare cast
    // to one byte would wrap to 43.
    return static_cast<uint8_t>(std::min<uint32_t>(found->second - 1, 255));
}

// Every EventRecord handed out earlier points into these maps and must not be used after this.
void EventTableStore::clear()
{
    presentFollowing_.clear();
    schedule_.clear();
    presentFollowingSections_.clear();
    eventIds_.clear();
}

void EventTableStore::addEit(const EitTable* table)
{
    if (table == nullptr)
        return;
    // Reading a table moves only its entry and descriptor iterators; the table itself stays as it
    // was delivered.
    EitTable& eit = const_cast<EitTable&>(*table);
    const bool presentFollowing = eit.isPresentFollowing();
    // The whole table is counted before the walk below, because the first event's repeat count
    // depends on events that follow it.
    if (eit.isSchedule())
        eventIds_.countTable(eit);
    EventMap& map = presentFollowing ? presentFollowing_ : schedule_;
    const uint32_t key = serviceKey(eit.getTransportStreamId(), eit.getServiceId());
    // Recorded before the walk, so it also happens for a table without events and for a service
    // whose list is already full. A later table replaces the entry as a whole.
    if (presentFollowing)
        presentFollowingSections_[key] = PresentFollowingSections{eit.isActual(), eit.holdsPresentSection(),
                                                                  eit.holdsFollowingSection(), eit.getHeldAtEndMs()};
    EntryIterator<EitEvent>* events = eit.getEventLoop();
    while (events != nullptr && events->hasNext()) {
        EitEvent* event = events->next();
        if (event == nullptr)
            continue;
        // The list is created when a first event turns up, so a table without events adds no
        // service to the map and countServices does not see it.
        ServiceEvents& service = map[key];
        // One table feeds one service and one map, so once the list is full the rest of the table
        // has nowhere to go and the walk can end.
        if (service.size() >= kMaxEventsPerService)
            return;
        EventSummary summary = summarise(*event, presentFollowing, contentManagement_);
        // Has to run before push_back: afterwards the newest summary with this event_id would be
        // the event itself, and nothing would ever differ.
        summary.changed = presentFollowing && changedSince(service, summary);
        summary.repeatCount = eventIds_.repeatsOf(summary.eventId);
        service.push_back(std::move(summary));
    }
}

const EventTableStore::ServiceEvents* EventTableStore::find(const EventMap& map, uint16_t transportStreamId,
                                                            uint16_t serviceId) const
{
    auto found = map.find(serviceKey(transportStreamId, serviceId));
    // Null stands for a service that never had an event of this kind; the callers turn it into an
    // empty list or a zero.
    return found != map.end() ? &found->second : nullptr;
}

std::vector<EventRecord> EventTableStore::recordsOf(const ServiceEvents* events)
{
    std::vector<EventRecord> records;
    if (events == nullptr)
        return records;
    records.reserve(events->size());
    // Each record stores the address of its summary, so the loop must bind by reference; a copy
    // would leave the record pointing at a dead local.
    for (const EventSummary& summary : *events)
        records.emplace_back(summary);
    return records;
}

std::vector<EventRecord> EventTableStore::getPresentFollowing(uint16_t, uint16_t transportStreamId,
                                                              uint16_t serviceId) const
{
    return recordsOf(find(presentFollowing_, transportStreamId, serviceId));
}

std::vector<EventRecord> EventTableStore::getSchedule(uint16_t, uint16_t transportStreamId, uint16_t serviceId) const
{
    return recordsOf(find(schedule_, transportStreamId, serviceId));
}

PresentFollowingSections EventTableStore::getPresentFollowingSections(uint16_t, uint16_t transportStreamId,
                                                                      uint16_t serviceId) const
{
    const auto found = presentFollowingSections_.find(serviceKey(transportStreamId, serviceId));
    // An unknown service gets the default value, whose came() is false.
    return found != presentFollowingSections_.end() ? found->second : PresentFollowingSections{};
}

uint32_t EventTableStore::countScheduleEvents(uint16_t, uint16_t transportStreamId, uint16_t serviceId) const
{
    const ServiceEvents* events = find(schedule_, transportStreamId, serviceId);
    return events != nullptr ? static_cast<uint32_t>(events->size()) : 0;
}

uint32_t EventTableStore::countRepeatedEventIds(uint16_t, uint16_t transportStreamId, uint16_t serviceId) const
{
    const ServiceEvents* events = find(schedule_, transportStreamId, serviceId);
    if (events == nullptr)
        return 0;
    // Counts events, not distinct ids, and includes the first occurrence: event_ids 5, 5 and 6 in
    // one table give 2.
    return static_cast<uint32_t>(
        std::count_if(events->begin(), events->end(), [](const EventSummary& e) { return e.repeatCount > 0; }));
}

EventTableStore::ScheduleTiming EventTableStore::scheduleTiming(uint16_t transportStreamId, uint16_t serviceId) const
{
    ScheduleTiming timing;
    const ServiceEvents* events = find(schedule_, transportStreamId, serviceId);
    if (events == nullptr)
        return timing;
    // Each event is compared with the end of its direct predecessor, not with the latest end so
    // far. Events at 0 for 3600 s, 3000 for 600 s and 4200 for 600 s give one overlap (3600 >
    // 3000) and one gap (3600 < 4200). An event that starts exactly at the previous end counts as
    // neither.
    int64_t end = 0;  // of the summary before, in arrival order
    for (size_t i = 0; i < events->size(); ++i) {
        const EventSummary& e = (*events)[i];
        if (end > e.start)
            ++timing.overlaps;
        else if (i > 0 && end < e.start)
            ++timing.gaps;
        end = e.start + e.duration;
    }
    return timing;
}

uint32_t EventTableStore::countOverlaps(uint16_t, uint16_t transportStreamId, uint16_t serviceId) const
{
    return scheduleTiming(transportStreamId, serviceId).overlaps;
}

uint32_t EventTableStore::countGaps(uint16_t, uint16_t transportStreamId, uint16_t serviceId) const
{
    return scheduleTiming(transportStreamId, serviceId).gaps;
}

size_t EventTableStore::countServices() const
{
    // The set merges both maps, so a service with present/following and schedule events counts
    // once.
    std::unordered_set<uint32_t> keys;
    for (const auto& [key, events] : presentFollowing_)
        keys.insert(key);
    for (const auto& [key, events] : schedule_)
        keys.insert(key);
    return keys.size();
}

}  // namespace orv
