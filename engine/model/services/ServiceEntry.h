#pragma once

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "engine/core/engine/WorkAfterAbort.h"
#include "engine/model/events/LinkageInfo.h"
#include "engine/model/services/ContentManagement.h"

namespace orv {

class DvbString;
class NitTable;
class PmtTable;
class SdtService;
class SdtTable;
class TransportStreamEntry;

// What the NIT, a BAT, the SDT and the PMTs say about one service of a transport stream, merged:
// identity, service type, logical channel numbers, flags and names from the SDT, linkages,
// scrambling and the content management state. Made by the ServiceListBuilder, then owned by the
// service record made from it; the service collector writes the two cross-service counts.
class ServiceEntry {
public:
    ServiceEntry();
    ~ServiceEntry();
    ServiceEntry(const ServiceEntry&) = delete;
    ServiceEntry& operator=(const ServiceEntry&) = delete;

    // Network kind 0 (unknown) to 3, as NetworkKindResolver gives it.
    void setNetworkKind(uint32_t kind) { networkKind_ = kind; }
    uint32_t getNetworkKind() const { return networkKind_; }
    bool isNetworkKind1() const { return networkKind_ == 1; }
    bool isNetworkKind2() const { return networkKind_ == 2; }
    bool isNetworkKind3() const { return networkKind_ == 3; }

    // The two network identifiers are 0 for a service known only from a service list.
    void setServiceId(uint16_t id) { serviceId_ = id; }
    uint16_t getServiceId() const { return serviceId_; }
    void setOriginalNetworkId(uint16_t id) { originalNetworkId_ = id; }
    uint16_t getOriginalNetworkId() const { return originalNetworkId_; }
    void setTransportStreamId(uint16_t id) { transportStreamId_ = id; }
    uint16_t getTransportStreamId() const { return transportStreamId_; }

    // Written by the service collector; 0 until then.
    void setLcnConflictCount(uint8_t count) { lcnConflictCount_ = count; }
    uint8_t getLcnConflictCount() const { return lcnConflictCount_; }
    void setDuplicateCount(uint8_t count) { duplicateCount_ = count; }
    uint8_t getDuplicateCount() const { return duplicateCount_; }

    void setLogicalChannel(uint16_t channel)
    {
        logicalChannel_ = channel;
        hasLogicalChannel_ = true;
    }
    // 0 without one.
    uint16_t getLogicalChannel() const { return logicalChannel_; }
    bool hasLogicalChannel() const { return hasLogicalChannel_; }
    void setHdLogicalChannel(uint16_t channel)
    {
        hdLogicalChannel_ = channel;
        hasHdLogicalChannel_ = true;
    }
    bool hasHdLogicalChannel() const { return hasHdLogicalChannel_; }
    uint16_t getHdLogicalChannel() const { return hdLogicalChannel_; }

    // The service list's service_type, replaced by the SDT's when the SDT lists the service.
    void setServiceListType(uint8_t type) { serviceType_ = type; }
    uint8_t getServiceType() const { return serviceType_; }
    // Both true at creation.
    void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }
    void setNumericSelection(bool selectable) { numericSelection_ = selectable; }
    bool getNumericSelection() const { return numericSelection_; }

    // Copies the SDT entry's flags, service type (when it has a service_descriptor) and running
    // status, collects its linkages and keeps copies of its service and provider names.
    void fillFromSdtService(SdtService& service);
    uint8_t getRunningStatus() const { return runningStatus_; }
    uint8_t getEitPresentFollowingFlag() const { return eitPresentFollowingFlag_; }
    uint8_t getEitScheduleFlag() const { return eitScheduleFlag_; }
    uint8_t getFreeCaMode() const { return freeCaMode_; }

    void setScrambled(bool scrambled) { scrambled_ = scrambled; }
    bool isScrambled() const { return scrambled_; }
    // Its program's PMT was read (isScrambled says what that PMT signals).
    void setProgramSeen() { programSeen_ = true; }
    bool isProgramSeen() const { return programSeen_; }

    // Null without a service_descriptor (or without the name in it).
    DvbString* getServiceName() const { return serviceName_.get(); }
    DvbString* getProviderName() const { return providerName_.get(); }

    void setContentManagementState(uint32_t state) { contentManagementState_ = state; }
    uint32_t getContentManagementState() const { return contentManagementState_; }

    // The linkages of the SDT entry, at most kMaxLinkages.
    const std::vector<LinkageRecord>& getLinkages() const { return linkages_; }

private:
    uint32_t networkKind_ = 0;
    uint16_t serviceId_ = 0;
    uint16_t originalNetworkId_ = 0;
    uint16_t transportStreamId_ = 0;
    uint8_t serviceType_ = 0;
    uint16_t logicalChannel_ = 0;
    bool hasLogicalChannel_ = false;
    uint16_t hdLogicalChannel_ = 0;
    bool hasHdLogicalChannel_ = false;
    bool visible_ = true;
    bool numericSelection_ = true;
    uint8_t eitPresentFollowingFlag_ = 0;
    uint8_t eitScheduleFlag_ = 0;
    uint8_t freeCaMode_ = 0;
    uint8_t runningStatus_ = 0;
    bool scrambled_ = false;
    bool programSeen_ = false;
    std::unique_ptr<DvbString> serviceName_;
    std::unique_ptr<DvbString> providerName_;
    uint32_t contentManagementState_ = kContentManagementNotPresent;
    std::vector<LinkageRecord> linkages_;
    uint8_t lcnConflictCount_ = 0;
    uint8_t duplicateCount_ = 0;
};

// The service entries of one transport stream, in the order the model first meets them.
using ServiceEntryList = std::vector<std::unique_ptr<ServiceEntry>>;

// Merges, for one transport stream, what the NIT entry's service lists, the SDT, the PMTs and the
// logical channel descriptors of the NIT (or BAT) entry say into one ServiceEntry per service. One
// builder serves one transport stream record; its map holds the entries of the current build only.
class ServiceListBuilder {
public:
    // Most services of one transport stream: those the tables name past it are counted, not kept.
    static constexpr size_t kMaxServices = 1023;

    ServiceListBuilder() = default;
    ServiceListBuilder(const ServiceListBuilder&) = delete;
    ServiceListBuilder& operator=(const ServiceListBuilder&) = delete;

    // Any argument may be null (the steps that need it are left out). The tables are read, which
    // moves their entry and descriptor iterators; none is kept. The entries belong to the caller.
    // work is asked before each service the NIT entry's service lists and the SDT name, kept or
    // only counted (null: all are read); once it stops, the list is left as far as it came.
    ServiceEntryList build(NitTable* nit, TransportStreamEntry* nitEntry, TransportStreamEntry* batEntry,
                           SdtTable* sdt, const std::vector<PmtTable*>* pmts, WorkAfterAbort* work = nullptr);
    // The services the last build's tables named that the list had no room for, each counted once
    // however many times the tables name it.
    size_t countLeftOut() const { return leftOut_.size(); }

private:
    // The entry under the key, or a new one added to the list and the map; null when the list is
    // full (the key is then counted as left out).
    ServiceEntry* takeOrCreate(ServiceEntryList& list, uint32_t key);
    void addServiceLists(ServiceEntryList& list, TransportStreamEntry& entry, WorkAfterAbort* work);
    void addSdtServices(ServiceEntryList& list, SdtTable& sdt, WorkAfterAbort* work);
    ServiceEntry* existing(uint16_t transportStreamId, uint16_t serviceId) const;
    void applyLogicalChannels(TransportStreamEntry& entry);
    void applyHdSimulcast(TransportStreamEntry& entry);
    void applyServiceAttributes(TransportStreamEntry& entry);

    NetworkKindResolver networkKinds_;
    LcnSpecifierPolicy lcnSpecifiers_;
    ServiceContentManagementResolver contentManagement_;
    uint32_t networkKind_ = 0;
    ServiceEntryMap services_;
    // The keys of the services left out by the current build; no more than the tables name.
    std::unordered_set<uint32_t> leftOut_;
};

}  // namespace orv
