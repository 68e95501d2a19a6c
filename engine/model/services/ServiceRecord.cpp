/*
 * Turns the merged service entries of one transport stream into the records that lists and exports
 * read. The builder gets the entries from a ServiceListBuilder, shows them to the collector while
 * it still holds them all, then adds target regions and events to each and moves it into its
 * record. From then on the record owns its entry, regions and event copies, while a region still
 * refers to the region database when its path is asked for.
 */
#include "engine/model/services/ServiceRecord.h"

#include "engine/model/services/ServiceCollector.h"
#include "engine/model/violations/ViolationText.h"
#include "engine/si/descriptors/DescriptorWalk.h"
#include "engine/si/descriptors/dvb/CountryAvailabilityDescriptor.h"
#include "engine/si/tables/NitTable.h"
#include "engine/si/tables/SdtTable.h"
#include "engine/si/text/DvbTextDecoder.h"

namespace orv {

namespace {

constexpr int kTagCountryAvailability = 0x49;
// Tag 0x7F only marks an extension descriptor; its kind stands in a second tag inside it, so the
// lookups below pass both values.
constexpr int kTagExtension = 0x7F;
constexpr int kExtensionTargetRegion = 0x09;

// Appends the regions of every target_region_descriptor of `descriptors` while there is room.
void addTargetRegions(std::vector<ServiceTargetRegion>& regions, DescriptorIterator* descriptors,
                      const TargetRegionDatabase* database)
{
    forEachTargetRegion(descriptors, [&](const NamedRegion& r) {
        // The vector is shared by all sources of one service, so the limit of 127 holds for them
        // together and not for each descriptor.
        if (regions.size() >= TransportStreamServiceBuilder::kMaxTargetRegions)
            return false;
        regions.emplace_back(r.country, r.depth, r.primary, r.secondary, r.tertiary, database);
        return true;
    });
}

}  // namespace

// Builds the text anew on each call in a mutable buffer. For GBR with depth 2 it starts with
// "GBR/", level 1 adds "Wales", and level 2 adds "/" and "Cardiff". With depth 0 or no database
// the result is just "GBR/".
const char* ServiceTargetRegion::getPath() const
{
    path_.clear();
    // The country code is three bytes as broadcast: anything but printable ASCII would not be a
    // country, and could not stand in a UTF-8 text.
    for (char c : country_)
        path_ += (c >= 0x20 && c <= 0x7E) ? c : '?';
    path_ += '/';
    for (uint8_t level = 1; level <= depth_ && database_ != nullptr; ++level) {
        const TargetRegion* region = database_->findTargetRegion(country_, level, primary_, secondary_, tertiary_);
        if (region == nullptr)
            continue;
        // Level 1 needs no separator of its own, because the slash after the country code already
        // serves it.
        if (level >= 2)
            path_ += '/';
        path_ += region->getName();
    }
    // A cut at 255 bytes can split a character: if a two-byte one starts at byte 255, its first
    // byte is left alone and has to go. The last resize then brings the string's size back to
    // where the trimmed text ends.
    if (path_.size() > kMaxPathBytes) {
        path_.resize(kMaxPathBytes);
        trimPartialUtf8(path_.data(), path_.size());
        path_.resize(std::char_traits<char>::length(path_.c_str()));
    }
    return path_.c_str();
}

ServiceRecord::ServiceRecord(std::unique_ptr<ServiceEntry> entry, std::vector<ServiceTargetRegion> targetRegions,
                             ServiceEvents events)
    : entry_(std::move(entry)), targetRegions_(std::move(targetRegions)), events_(std::move(events))
{
}

ServiceRecord::~ServiceRecord() = default;

bool ServiceRecord::hasShortName() const
{
    DvbString* name = entry_->getServiceName();
    if (name == nullptr)
        return false;
    uint16_t length = 0;
    name->getEmphasisedTextAndLength(length);
    return length > 1;  // the length counts the terminator
}

uint32_t ServiceRecord::getContentManagementState() const
{
    // The limit is applied here, on reading; the entry itself keeps the value as it was set, and
    // getEntry gives that one.
    const uint32_t state = entry_->getContentManagementState();
    return state <= kContentManagementManagedCopy ? state : kContentManagementNotPresent;
}

ModelIterator<const EventRecord>& ServiceRecord::presentFollowingEvents() const
{
    eventIterator_ = ModelIterator<const EventRecord>(events_.presentFollowing);
    return eventIterator_;
}

ModelIterator<const EventRecord>& ServiceRecord::scheduleEvents() const
{
    eventIterator_ = ModelIterator<const EventRecord>(events_.schedule);
    return eventIterator_;
}

// Collects from the widest scope to the narrowest: network, transport stream, then the service
// itself, and last its available countries. Since room is limited, the wider scopes fill it first,
// and regions of the network or the stream are repeated for each service.
std::vector<ServiceTargetRegion> TransportStreamServiceBuilder::targetRegionsOf(NitTable* nit,
                                                                                TransportStreamEntry* nitEntry,
                                                                                SdtTable* sdt,
                                                                                const ServiceEntry& service) const
{
    std::vector<ServiceTargetRegion> regions;
    if (nit != nullptr)
        addTargetRegions(regions, nit->getNetworkDescriptorsByTag(kTagExtension, kExtensionTargetRegion), database_);
    if (nitEntry != nullptr)
        addTargetRegions(regions, nitEntry->getDescriptorsByTag(kTagExtension, kExtensionTargetRegion), database_);
    SdtService* sdtService = sdt != nullptr ? sdt->findService(service.getOriginalNetworkId(), service.getServiceId())
                                            : nullptr;
    if (sdtService == nullptr)
        return regions;
    addTargetRegions(regions, sdtService->getDescriptorsByTag(kTagExtension, kExtensionTargetRegion), database_);
    forEachDescriptor<CountryAvailabilityDescriptor>(
        sdtService->getDescriptorsByTag(kTagCountryAvailability, -1), DescriptorKind::CountryAvailability,
        [&](CountryAvailabilityDescriptor& availability) {
            // With the flag at 0 the descriptor lists countries where the service is not meant to
            // be available, so they are not taken as target regions.
            if (!availability.getCountryAvailabilityFlag())
                return true;
            for (; availability.hasEntry() && regions.size() < kMaxTargetRegions; availability.next()) {
                CountryCode country{};
                // A result of 0 means the country was read. It becomes a region of depth 0, a
                // whole country without region codes, whose path is the code and a slash, such as
                // "FRA/".
                if (availability.getCountry(country.data()) == 0)
                    regions.emplace_back(country, 0, 0, 0, 0, database_);
            }
            return true;
        });
    return regions;
}

ServiceEvents TransportStreamServiceBuilder::eventsOf(const ServiceEntry& service) const
{
    // Without an event store the record gets these defaults: empty event lists and counts of 0.
    ServiceEvents events;
    if (events_ == nullptr)
        return events;
    const uint16_t network = service.getOriginalNetworkId();
    const uint16_t stream = service.getTransportStreamId();
    const uint16_t id = service.getServiceId();
    events.presentFollowing = events_->getPresentFollowing(network, stream, id);
    events.schedule = events_->getSchedule(network, stream, id);
    events.presentFollowingSections = events_->getPresentFollowingSections(network, stream, id);
    events.scheduleEventCount = events_->countScheduleEvents(network, stream, id);
    events.repeatedEventIdCount = events_->countRepeatedEventIds(network, stream, id);
    events.overlapCount = events_->countOverlaps(network, stream, id);
    events.gapCount = events_->countGaps(network, stream, id);
    return events;
}

ServiceRecordList TransportStreamServiceBuilder::build(NitTable* nit, TransportStreamEntry* nitEntry,
                                                       TransportStreamEntry* batEntry, SdtTable* sdt,
                                                       const std::vector<PmtTable*>* pmts, WorkAfterAbort* work)
{
    ServiceListBuilder services;
    ServiceEntryList entries = services.build(nit, nitEntry, batEntry, sdt, pmts, work);
    // Kept before the stop is checked, because the list builder ends with this call and the count
    // should match this build even if it makes no record.
    leftOut_ = services.countLeftOut();
    if (workStopped(work))
        return {};
    // Has to come before the loop, which moves the entries out one by one and leaves null pointers
    // behind in the list.
    if (collector_ != nullptr)
        collector_->addServices(entries);
    ServiceRecordList records;
    records.reserve(entries.size());
    for (auto& entry : entries) {
        // Regions and events are worked out first, in statements of their own, because both read
        // the entry, which the next step gives away to the record.
        std::vector<ServiceTargetRegion> regions = targetRegionsOf(nit, nitEntry, sdt, *entry);
        ServiceEvents events = eventsOf(*entry);
        records.push_back(std::make_unique<ServiceRecord>(std::move(entry), std::move(regions), std::move(events)));
    }
    return records;
}

}  // namespace orv
