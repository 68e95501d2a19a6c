/*
 * Merges what the broadcast tables say about the services of one transport stream into a list of
 * entries. Entries are created from the NIT service lists and the SDT alone; the PMTs and the
 * channel descriptors then look services up and skip those they don't find. The list owns the
 * entries, while the map points into it by transport stream and service id, so that the steps
 * after creation can find them. The steps run in a fixed order because later sources overwrite
 * what earlier ones set, and content management is resolved last over the finished map.
 */
#include "engine/model/services/ServiceEntry.h"

#include "engine/si/descriptors/DescriptorWalk.h"
#include "engine/si/descriptors/dvb/ServiceListDescriptor.h"
#include "engine/si/descriptors/private/HDSimulcastLogicalChannelDescriptor.h"
#include "engine/si/descriptors/private/LogicalChannelDescriptor.h"
#include "engine/si/descriptors/private/ServiceAttributeDescriptor.h"
#include "engine/si/tables/NitTable.h"
#include "engine/si/tables/PmtTable.h"
#include "engine/si/tables/SdtTable.h"
#include "engine/si/text/DvbTextDecoder.h"

namespace orv {

namespace {

constexpr int kTagServiceList = 0x41;
constexpr int kTagLinkage = 0x4A;
// Tags from 0x80 up are user defined in DVB, so these three mean logical channel data only under a
// matching private_data_specifier; channelDescriptors makes that choice.
constexpr int kTagLogicalChannel = 0x83;
constexpr int kTagServiceAttribute = 0x86;
constexpr int kTagHdSimulcastLogicalChannel = 0x88;

// Clones the text so that the entry owns it and a later read through the decoder can't change it;
// null stays null, which stands for no name.
std::unique_ptr<DvbString> copyOf(const DvbString* text)
{
    return text != nullptr ? text->clone() : nullptr;
}

}  // namespace

ServiceEntry::ServiceEntry() = default;

// Defined here, where DvbString is a complete type: the header only declares it, and the
// unique_ptr members need the full type to delete it.
ServiceEntry::~ServiceEntry() = default;

void ServiceEntry::fillFromSdtService(SdtService& service)
{
    eitPresentFollowingFlag_ = service.getEitPresentFollowingFlag();
    eitScheduleFlag_ = service.getEitScheduleFlag();
    freeCaMode_ = service.getFreeCaMode();
    // 0 (reserved) is what the SDT entry gives without a service_descriptor: the service list's
    // type then stays.
    if (uint8_t type = service.getServiceType())
        serviceType_ = type;
    runningStatus_ = service.getRunningStatus();
    collectLinkages(service.getDescriptorsByTag(kTagLinkage, -1), linkages_, kMaxLinkages, false);
    // Each name is read anew into the table's one decoder: copy one before asking for the other.
    serviceName_ = copyOf(service.getServiceName());
    providerName_ = copyOf(service.getProviderName());
}

// The lookup comes before the room check, so a service already in a full list is still found and
// updated; just new keys are left out.
ServiceEntry* ServiceListBuilder::takeOrCreate(ServiceEntryList& list, uint32_t key)
{
    auto found = services_.find(key);
    if (found != services_.end())
        return found->second;
    if (list.size() >= kMaxServices) {
        leftOut_.insert(key);
        return nullptr;
    }
    list.push_back(std::make_unique<ServiceEntry>());
    // The plain pointer stays good while the list grows, because the vector moves its unique_ptrs
    // and not the entries they point to.
    ServiceEntry* entry = list.back().get();
    services_.emplace(key, entry);
    return entry;
}

ServiceEntry* ServiceListBuilder::existing(uint16_t transportStreamId, uint16_t serviceId) const
{
    auto found = services_.find(serviceKey(transportStreamId, serviceId));
    return found != services_.end() ? found->second : nullptr;
}

void ServiceListBuilder::addServiceLists(ServiceEntryList& list, TransportStreamEntry& entry, WorkAfterAbort* work)
{
    const uint16_t transportStreamId = entry.getTransportStreamId();
    forEachDescriptor<ServiceListDescriptor>(
        entry.getDescriptorsByTag(kTagServiceList, -1), DescriptorKind::ServiceList,
        [&](ServiceListDescriptor& services) {
            for (; services.hasEntry(); services.next()) {
                if (!nextItem(work))
                    return false;
                const uint16_t serviceId = services.getServiceId();
                // The transport stream id goes into the key but not into the entry; the SDT step
                // finds the entry under the same key and fills in its identifiers.
                ServiceEntry* service = takeOrCreate(list, serviceKey(transportStreamId, serviceId));
                if (service == nullptr)
                    continue;  // counted: the rest are read to be counted too
                service->setServiceId(serviceId);
                service->setServiceListType(services.getServiceType());
                if (networkKind_ != 0)
                    service->setNetworkKind(networkKind_);
            }
            return true;
        });
}

void ServiceListBuilder::addSdtServices(ServiceEntryList& list, SdtTable& sdt, WorkAfterAbort* work)
{
    EntryIterator<SdtService>* loop = sdt.getServiceLoop();
    // The work is asked last, so it isn't charged for an item when the loop has already ended.
    while (loop != nullptr && loop->hasNext() && nextItem(work)) {
        SdtService* sdtService = loop->next();
        if (sdtService == nullptr)
            continue;
        // The key holds no original_network_id: an SDT service joins the entry a service list made
        // for the same transport stream and service id, whatever network it names.
        ServiceEntry* service =
            takeOrCreate(list, serviceKey(sdtService->getTransportStreamId(), sdtService->getServiceId()));
        if (service == nullptr)
            continue;
        service->setOriginalNetworkId(sdtService->getOriginalNetworkId());
        service->setTransportStreamId(sdtService->getTransportStreamId());
        service->setServiceId(sdtService->getServiceId());
        if (networkKind_ != 0)
            service->setNetworkKind(networkKind_);
        service->fillFromSdtService(*sdtService);
    }
}

namespace {

// The descriptors with `tag` of a transport stream entry as the logical channel rules read them:
// under original_network_id 0x233A only those under private_data_specifier 0x233A, otherwise
// those under any specifier the receiver profile knows.
DescriptorIterator* channelDescriptors(TransportStreamEntry& entry, const LcnSpecifierPolicy& policy, int tag)
{
    if (uint32_t specifier = policy.specifierFor(entry.getOriginalNetworkId()))
        return entry.findDescriptors(specifier, tag, -1);
    return entry.getDescriptorsByTag(tag, -1);
}

// Asks whether the descriptor is there, not whether it lists a service: a NIT entry whose logical
// channel descriptor is empty still keeps the BAT entry from being used.
bool carriesLogicalChannels(TransportStreamEntry* entry, const LcnSpecifierPolicy& policy)
{
    if (entry == nullptr)
        return false;
    DescriptorIterator* descriptors = channelDescriptors(*entry, policy, kTagLogicalChannel);
    return descriptors != nullptr && descriptors->remaining() > 0;
}

}  // namespace

void ServiceListBuilder::applyLogicalChannels(TransportStreamEntry& entry)
{
    const uint16_t transportStreamId = entry.getTransportStreamId();
    forEachDescriptor<LogicalChannelDescriptor>(
        channelDescriptors(entry, lcnSpecifiers_, kTagLogicalChannel), DescriptorKind::LogicalChannel,
        [&](LogicalChannelDescriptor& channels) {
            for (; channels.hasEntry(); channels.next()) {
                // A channel number for a service that neither the service lists nor the SDT named
                // is dropped. When a service is listed twice, the later number and visible flag
                // stand.
                if (ServiceEntry* service = existing(transportStreamId, channels.getServiceId())) {
                    service->setLogicalChannel(channels.getLogicalChannelNumber());
                    service->setVisible(channels.getVisibleServiceFlag());
                }
            }
            return true;
        });
}

// The HD number is kept beside the ordinary one and doesn't replace it, so a service can have
// both; visibility is left as it was.
void ServiceListBuilder::applyHdSimulcast(TransportStreamEntry& entry)
{
    const uint16_t transportStreamId = entry.getTransportStreamId();
    forEachDescriptor<HDSimulcastLogicalChannelDescriptor>(
        channelDescriptors(entry, lcnSpecifiers_, kTagHdSimulcastLogicalChannel),
        DescriptorKind::HDSimulcastLogicalChannel, [&](HDSimulcastLogicalChannelDescriptor& channels) {
            for (; channels.hasEntry(); channels.next())
                if (ServiceEntry* service = existing(transportStreamId, channels.getServiceId()))
                    service->setHdLogicalChannel(channels.getLogicalChannelNumber());
            return true;
        });
}

void ServiceListBuilder::applyServiceAttributes(TransportStreamEntry& entry)
{
    const uint16_t transportStreamId = entry.getTransportStreamId();
    forEachDescriptor<ServiceAttributeDescriptor>(
        channelDescriptors(entry, lcnSpecifiers_, kTagServiceAttribute), DescriptorKind::ServiceAttribute,
        [&](ServiceAttributeDescriptor& attributes) {
            for (; attributes.hasEntry(); attributes.next()) {
                if (ServiceEntry* service = existing(transportStreamId, attributes.getServiceId())) {
                    // Replaces the visible flag from the logical channel descriptor: a service
                    // with flag 1 there and 0 here ends up hidden. This is why build applies the
                    // attributes after the logical channels.
                    service->setVisible(attributes.getVisibleServiceFlag());
                    service->setNumericSelection(attributes.getNumericSelectionFlag());
                }
            }
            return true;
        });
}

ServiceEntryList ServiceListBuilder::build(NitTable* nit, TransportStreamEntry* nitEntry,
                                           TransportStreamEntry* batEntry, SdtTable* sdt,
                                           const std::vector<PmtTable*>* pmts, WorkAfterAbort* work)
{
    ServiceEntryList list;
    // Both are emptied at the start as well, since a build that was stopped returns with its map
    // still filled. The left-out keys outlive the build, for countLeftOut.
    services_.clear();
    leftOut_.clear();
    // Must be known before the entries are made, as both adding steps write it into them.
    networkKind_ = networkKinds_.resolve(nit, sdt);

    // The service lists go first so that the SDT can refine them: a list type of 0x01 becomes 0x19
    // if the SDT says 0x19, but stays 0x01 if the SDT gives 0. They also decide the order of the
    // list, with services found in the SDT alone following.
    if (nitEntry != nullptr)
        addServiceLists(list, *nitEntry, work);
    if (sdt != nullptr && !workStopped(work))
        addSdtServices(list, *sdt, work);
    if (workStopped(work))
        return list;

    // A program is the service of the same number in this transport stream. Without a loop entry
    // the SDT names the transport stream.
    if (pmts != nullptr && (nitEntry != nullptr || sdt != nullptr)) {
        // The outer condition ensures that the SDT is there when the loop entry is not.
        const uint16_t transportStreamId =
            nitEntry != nullptr ? nitEntry->getTransportStreamId() : sdt->getTransportStreamId();
        for (PmtTable* pmt : *pmts) {
            if (pmt == nullptr)
                continue;
            if (ServiceEntry* service = existing(transportStreamId, pmt->getProgramNumber())) {
                service->setProgramSeen();
                // Set to true but not back to false, so if two PMTs carry the same program number,
                // one scrambled PMT is enough.
                if (pmt->isScrambled())
                    service->setScrambled(true);
            }
        }
    }

    // Logical channels come from the NIT entry, or only when it carries none from the BAT entry.
    TransportStreamEntry* channelEntry = nullptr;
    // One entry supplies the numbers for the whole transport stream: numbers from the NIT and the
    // BAT are not mixed, even for services the NIT descriptor leaves out.
    if (carriesLogicalChannels(nitEntry, lcnSpecifiers_))
        channelEntry = nitEntry;
    else if (carriesLogicalChannels(batEntry, lcnSpecifiers_))
        channelEntry = batEntry;
    if (channelEntry != nullptr)
        applyLogicalChannels(*channelEntry);
    // These two are read from the NIT entry alone, also when the channel numbers came from the BAT
    // entry.
    if (nitEntry != nullptr) {
        applyHdSimulcast(*nitEntry);
        applyServiceAttributes(*nitEntry);
    }

    contentManagement_.reset();
    contentManagement_.setNit(nit);
    contentManagement_.setTransportStreamEntry(nitEntry);
    contentManagement_.setSdt(sdt);
    // Reaches the entries through the map, so it has to run before the map is cleared; the reset
    // after it lets go of the tables, which belong to the caller.
    contentManagement_.resolve(services_);
    contentManagement_.reset();
    services_.clear();  // the entries now belong to the caller
    return list;
}

}  // namespace orv
