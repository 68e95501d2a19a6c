#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/model/ModelIterator.h"
#include "engine/model/events/EventTableStore.h"
#include "engine/model/regions/TargetRegions.h"
#include "engine/model/services/ServiceEntry.h"

namespace orv {

class DvbString;
class NitTable;
class PmtTable;
class SdtTable;
class ServiceCollector;
class TransportStreamEntry;

// One target region of a service, as its descriptors name it, with its display path.
class ServiceTargetRegion {
public:
    // Longest path, in bytes.
    static constexpr size_t kMaxPathBytes = 255;

    ServiceTargetRegion(const CountryCode& country, uint8_t depth, uint8_t primary, uint8_t secondary,
                        uint16_t tertiary, const TargetRegionDatabase* database)
        : country_(country), depth_(depth), primary_(primary), secondary_(secondary), tertiary_(tertiary),
          database_(database)
    {
    }

    const CountryCode& getCountryCode() const { return country_; }
    uint8_t getDepth() const { return depth_; }
    uint8_t getPrimaryCode() const { return primary_; }
    uint8_t getSecondaryCode() const { return secondary_; }
    uint16_t getTertiaryCode() const { return tertiary_; }
    // The country and "/", then the names of the region's levels 1 to its depth as the network's
    // region database knows them, joined by "/" ("GBR/Wales/Cardiff"); a level the database does
    // not know adds nothing. At most kMaxPathBytes, cut on a character boundary; valid until the
    // next call.
    const char* getPath() const;

private:
    CountryCode country_;
    uint8_t depth_;
    uint8_t primary_;
    uint8_t secondary_;
    uint16_t tertiary_;
    const TargetRegionDatabase* database_;
    mutable std::string path_;
};

// What the event store holds of one service, handed to its record.
struct ServiceEvents {
    std::vector<EventRecord> presentFollowing;
    std::vector<EventRecord> schedule;
    PresentFollowingSections presentFollowingSections;
    uint32_t scheduleEventCount = 0;
    uint32_t repeatedEventIdCount = 0;
    uint32_t overlapCount = 0;
    uint32_t gapCount = 0;
};

// Where the input's SDTs first described a service: whether that was the actual transport
// stream's SDT, and how much of the capture ran after it (none: not known, as without a stream
// rate). The EIT the SDT promises is due only once its repetition period has passed from there.
struct SdtSignalling {
    bool actual = true;
    std::optional<uint64_t> ranMs;
};

// One service of a transport stream of the network list, as the service lists and exports read
// it: its entry (identity, numbers, flags, names, counts), its target regions, its linkages and
// its present/following and schedule events with the schedule counts.
//
// The linkage and region iterators are independent objects. The event iterator is one object for
// both event lists: asking for one list restarts it over that list and abandons a walk of the
// other.
class ServiceRecord {
public:
    ServiceRecord(std::unique_ptr<ServiceEntry> entry, std::vector<ServiceTargetRegion> targetRegions,
                  ServiceEvents events);
    ~ServiceRecord();
    ServiceRecord(const ServiceRecord&) = delete;
    ServiceRecord& operator=(const ServiceRecord&) = delete;

    const ServiceEntry& getEntry() const { return *entry_; }
    bool isNetworkKind1() const { return entry_->isNetworkKind1(); }
    bool isNetworkKind2() const { return entry_->isNetworkKind2(); }
    bool isNetworkKind3() const { return entry_->isNetworkKind3(); }
    uint16_t getServiceId() const { return entry_->getServiceId(); }
    // 0 when the service is known only from a service list.
    uint16_t getOriginalNetworkId() const { return entry_->getOriginalNetworkId(); }
    uint16_t getTransportStreamId() const { return entry_->getTransportStreamId(); }
    uint16_t getLogicalChannel() const { return entry_->getLogicalChannel(); }
    bool hasLogicalChannel() const { return entry_->hasLogicalChannel(); }
    bool hasHdLogicalChannel() const { return entry_->hasHdLogicalChannel(); }
    uint16_t getHdLogicalChannel() const { return entry_->getHdLogicalChannel(); }
    uint8_t getServiceType() const { return entry_->getServiceType(); }
    uint8_t getRunningStatus() const { return entry_->getRunningStatus(); }
    // The SDT entry's EIT_present_following_flag and EIT_schedule_flag (0 without an SDT entry).
    uint8_t getEitPresentFollowingFlag() const { return entry_->getEitPresentFollowingFlag(); }
    uint8_t getEitScheduleFlag() const { return entry_->getEitScheduleFlag(); }
    uint8_t getFreeCaMode() const { return entry_->getFreeCaMode(); }
    bool isVisible() const { return entry_->isVisible(); }
    bool getNumericSelection() const { return entry_->getNumericSelection(); }
    uint8_t getDuplicateCount() const { return entry_->getDuplicateCount(); }
    uint8_t getLcnConflictCount() const { return entry_->getLcnConflictCount(); }
    DvbString* getServiceName() const { return entry_->getServiceName(); }
    // The service name has an emphasised part (a short name) of at least one byte.
    bool hasShortName() const;
    DvbString* getProviderName() const { return entry_->getProviderName(); }
    // 1, 2 or 3, else 0.
    uint32_t getContentManagementState() const;
    bool isScrambled() const { return entry_->isScrambled(); }
    bool isProgramSeen() const { return entry_->isProgramSeen(); }

    ModelIterator<const LinkageInfo> linkages() const { return ModelIterator<const LinkageInfo>(entry_->getLinkages()); }
    ModelIterator<const ServiceTargetRegion> targetRegions() const
    {
        return ModelIterator<const ServiceTargetRegion>(targetRegions_);
    }
    // The shared event iterator, restarted over the present/following (schedule) events.
    ModelIterator<const EventRecord>& presentFollowingEvents() const;
    ModelIterator<const EventRecord>& scheduleEvents() const;
    // The present/following events kept (0 also when its sections came without events).
    size_t countPresentFollowingEvents() const { return events_.presentFollowing.size(); }
    // Which sections the service's last present/following table held.
    const PresentFollowingSections& getPresentFollowingSections() const { return events_.presentFollowingSections; }
    uint32_t getScheduleEventCount() const { return events_.scheduleEventCount; }
    uint32_t getRepeatedEventIdCount() const { return events_.repeatedEventIdCount; }
    uint32_t getOverlapCount() const { return events_.overlapCount; }
    uint32_t getGapCount() const { return events_.gapCount; }
    // Set by the store that built the model; unknown until then.
    const SdtSignalling& getSdtSignalling() const { return signalling_; }
    void setSdtSignalling(const SdtSignalling& signalling) { signalling_ = signalling; }

private:
    std::unique_ptr<ServiceEntry> entry_;
    std::vector<ServiceTargetRegion> targetRegions_;
    ServiceEvents events_;
    SdtSignalling signalling_;
    mutable ModelIterator<const EventRecord> eventIterator_;
};

using ServiceRecordList = std::vector<std::unique_ptr<ServiceRecord>>;

// Makes the service records of one transport stream: the service entries of a ServiceListBuilder,
// each with its target regions (looked up in the network's region database), its events from the
// event store, and handed to the service collector for the cross-service counts. References
// only; any may be null (no regions, no events, no counts).
class TransportStreamServiceBuilder {
public:
    // Most target regions of one service.
    static constexpr size_t kMaxTargetRegions = 127;

    TransportStreamServiceBuilder(const TargetRegionDatabase* database, const EventTableStore* events,
                                  ServiceCollector* collector)
        : database_(database), events_(events), collector_(collector)
    {
    }
    void setTargetRegionDatabase(const TargetRegionDatabase* database) { database_ = database; }

    // The records of the transport stream, or an empty list when no service is named. The tables
    // are read (their iterators move) and not kept. work: see ServiceListBuilder::build; a list
    // it stopped makes no record.
    ServiceRecordList build(NitTable* nit, TransportStreamEntry* nitEntry, TransportStreamEntry* batEntry,
                            SdtTable* sdt, const std::vector<PmtTable*>* pmts, WorkAfterAbort* work = nullptr);
    // The services the last build's tables named past ServiceListBuilder::kMaxServices: no record.
    size_t countLeftOut() const { return leftOut_; }

private:
    std::vector<ServiceTargetRegion> targetRegionsOf(NitTable* nit, TransportStreamEntry* nitEntry, SdtTable* sdt,
                                                     const ServiceEntry& service) const;
    ServiceEvents eventsOf(const ServiceEntry& service) const;

    const TargetRegionDatabase* database_;
    const EventTableStore* events_;
    ServiceCollector* collector_;
    size_t leftOut_ = 0;
};

}  // namespace orv
