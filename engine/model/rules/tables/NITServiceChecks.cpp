/*
 * Compares the services and logical channel numbers (LCNs) of a network information table with the
 * table before it, with its own service lists and with the service descriptions in the store. The
 * functions keep no state between calls; each takes the same context and writes its rows through
 * it. Those about changes end at once when there is no earlier table, and two others pass over
 * satellite networks. Walks over stored services ask a shared work object before each one, so they
 * may stop early and leave later entries unread.
 */
#include "engine/model/rules/tables/NITServiceChecks.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "engine/model/rules/RuleLocation.h"
#include "engine/model/rules/tables/NitView.h"
#include "engine/model/store/SITableStore.h"
#include "engine/si/tables/SdtTable.h"

namespace orv {

namespace {

// Must stay equal to the satellite class that NITRule.cpp uses, since the class in the context
// comes from there.
constexpr int kSatelliteClass = 3;
// The two tags are only printed in messages; nothing here searches for descriptors by them.
constexpr int kTagServiceList = 0x41;
constexpr int kTagLogicalChannel = 0x83;
// The service list check takes at most this many service_ids of an entry.
constexpr size_t kMaxListedServices = 1023;

// One service of an SDT as the service checks compare it.
struct SdtServiceType {
    uint16_t serviceId;
    uint8_t serviceType;
};

// Puts the location's text in front for each row, so callers pass only the arguments that follow
// it.
template <size_t Row, class... Args>
void report(const NitServiceCheckContext& context, Args... args)
{
    reportRow<kNitServiceFormats, Row>(context.log, &context.location, context.location.getText(), args...);
}

// The services of the SDT stored under the transport stream, in loop order, as far as the work
// goes; empty without one.
std::vector<SdtServiceType> sdtServicesOf(const NitServiceCheckContext& context, uint16_t transportStreamId)
{
    std::vector<SdtServiceType> services;
    SdtTable* sdt = context.store != nullptr ? context.store->findSdt(transportStreamId) : nullptr;
    EntryIterator<SdtService>* loop = sdt != nullptr ? sdt->getServiceLoop() : nullptr;
    // nextItem is asked after hasNext, so no work is counted once the loop has ended. When it
    // refuses, the services read so far are returned, and the caller cannot tell this from a short
    // SDT.
    while (loop != nullptr && loop->hasNext() && nextItem(context.work)) {
        if (SdtService* service = loop->next())
            services.push_back({service->getServiceId(), service->getServiceType()});
    }
    return services;
}

// The first entry of a service list with that service_id, or null.
const ListedService* findListed(const std::vector<ListedService>& list, uint16_t serviceId)
{
    auto found = std::find_if(list.begin(), list.end(),
                              [&](const ListedService& listed) { return listed.serviceId == serviceId; });
    // The result points into the caller's list and is valid only while that list is left
    // unchanged.
    return found == list.end() ? nullptr : &*found;
}

// Looks at one descriptor at a time because the callers differ: checkLcnsAgainstServiceLists wants
// the service in each descriptor, checkStandardLcns in at least one.
bool listsLcnFor(const std::vector<LcnAssignment>& descriptor, uint16_t serviceId)
{
    return std::any_of(descriptor.begin(), descriptor.end(),
                       [&](const LcnAssignment& assignment) { return assignment.serviceId == serviceId; });
}

// Each service_list_descriptor of the entry against one SDT service: another service_type, or
// the service missing.
void checkServiceListsFor(const NitServiceCheckContext& context, const NitEntryView& entry,
                          const SdtServiceType& service)
{
    // Each list is judged alone, so a service that is in one list and missing from a second is
    // reported for the second. An entry without any list gives no rows.
    for (const std::vector<ListedService>& list : entry.serviceLists) {
        const ListedService* listed = findListed(list, service.serviceId);
        if (listed == nullptr)
            report<NitServiceRows::ServiceListOmitsService>(context, entry.transportStreamId, kTagServiceList,
                   service.serviceId);
        else if (listed->serviceType != service.serviceType)
            report<NitServiceRows::ServiceTypeDiffers>(context, entry.transportStreamId, kTagServiceList,
                   service.serviceId, listed->serviceType, service.serviceType);
    }
}

// The entries of `from` whose transport stream `against` lacks, with their LCN entries.
template <size_t MultiplexRow, size_t ServiceRow>
void reportMultiplexChanges(const NitServiceCheckContext& context, const NitView& from, const NitView& against)
{
    // The keys are gathered first so that each entry of `from` needs one lookup. With keys 1 and 2
    // in `from` and 2 and 3 in `against`, only 1 is reported; finding 3 takes a call with the
    // views exchanged.
    std::set<uint32_t> keys;
    for (const NitEntryView& entry : against.entries)
        keys.insert(entry.key());
    for (const NitEntryView& entry : from.entries) {
        if (keys.count(entry.key()) != 0)
            continue;
        // The row for the multiplex goes before those of its services. An entry without LCNs gives
        // this row alone.
        report<MultiplexRow>(context, entry.transportStreamId, static_cast<int>(entry.lcnCount()));
        entry.forEachLcn([&](const LcnAssignment& assignment) {
            report<ServiceRow>(context, assignment.serviceId, assignment.logicalChannelNumber);
        });
    }
}

}  // namespace

void checkMultiplexRemovals(const NitServiceCheckContext& context)
{
    if (context.previous != nullptr)
        reportMultiplexChanges<NitServiceRows::MultiplexRemoval, NitServiceRows::ServiceRemoval>(
            context, *context.previous, context.nit);
}

void checkMultiplexAdditions(const NitServiceCheckContext& context)
{
    // The views are exchanged compared with checkMultiplexRemovals, so what the earlier table
    // lacks counts as added.
    if (context.previous != nullptr)
        reportMultiplexChanges<NitServiceRows::MultiplexAddition, NitServiceRows::ServiceAddition>(
            context, context.nit, *context.previous);
}

void checkLcnDescriptorPresence(const NitServiceCheckContext& context)
{
    // Only the satellite class is excused. A network whose class is not known, 0, is still
    // expected to have the descriptor.
    if (context.networkIdClass == kSatelliteClass)
        return;
    for (const NitEntryView& entry : context.nit.entries) {
        if (entry.lcnDescriptors.empty())
            report<NitServiceRows::LcnDescriptorOmitted>(context, entry.transportStreamId);
    }
}

void checkLcnValues(const NitServiceCheckContext& context)
{
    // Kept across all entries, so one number given to two services is found even when they are on
    // different transport streams.
    std::map<uint16_t, uint16_t> firstService;  // logical_channel_number -> service_id
    for (const NitEntryView& entry : context.nit.entries) {
        entry.forEachLcn([&](const LcnAssignment& assignment) {
            if (assignment.logicalChannelNumber == 0)
                report<NitServiceRows::LcnUndefined>(context, entry.transportStreamId, kTagLogicalChannel,
                       assignment.serviceId);
            // emplace keeps the first service of a number. LCN 5 given to services 100, 200 and
            // 300 in turn gives two rows, both naming 100 as the first. The same service with the
            // same number again is no clash.
            auto [first, added] = firstService.emplace(assignment.logicalChannelNumber, assignment.serviceId);
            if (!added && first->second != assignment.serviceId)
                report<NitServiceRows::LcnMultipleServices>(context, entry.transportStreamId, kTagLogicalChannel,
                       assignment.logicalChannelNumber, assignment.serviceId, first->second);
        });
    }
}

void checkServiceAttributes(const NitServiceCheckContext& context)
{
    for (const NitEntryView& entry : context.nit.entries) {
        // An entry is held to cover its numbered services only when it carries service attributes
        // at all; otherwise nothing is expected of it.
        if (!entry.hasServiceAttributes)
            continue;
        const std::set<uint16_t> attributed(entry.attributedServices.begin(), entry.attributedServices.end());
        entry.forEachLcn([&](const LcnAssignment& assignment) {
            if (attributed.count(assignment.serviceId) == 0)
                report<NitServiceRows::ServiceAttributesMissing>(context, assignment.serviceId,
                       assignment.logicalChannelNumber);
        });
    }
}

void checkLcnsAgainstServiceLists(const NitServiceCheckContext& context)
{
    for (const NitEntryView& entry : context.nit.entries) {
        std::set<uint16_t> listed;
        // Counts over all lists of the entry together, repeated services included. The 1024th
        // service and those after it are not added, so an LCN for a service found only there is
        // reported as not listed.
        size_t taken = 0;
        for (const std::vector<ListedService>& list : entry.serviceLists)
            for (const ListedService& service : list)
                if (taken++ < kMaxListedServices)
                    listed.insert(service.serviceId);
        entry.forEachLcn([&](const LcnAssignment& assignment) {
            if (listed.count(assignment.serviceId) == 0)
                report<NitServiceRows::LcnNotInServiceList>(context, assignment.serviceId);
        });
        for (const SdtServiceType& service : sdtServicesOf(context, entry.transportStreamId)) {
            // This is asked again for each service, after sdtServicesOf has asked once while
            // collecting them, as each one is now compared with all the lists. A refusal ends the
            // whole check and not just this entry.
            if (!nextItem(context.work))
                return;
            checkServiceListsFor(context, entry, service);
            for (const std::vector<LcnAssignment>& descriptor : entry.lcnDescriptors) {
                // With two LCN descriptors in the entry, a service numbered in only one of them
                // still gives a row for the other.
                if (!listsLcnFor(descriptor, service.serviceId))
                    report<NitServiceRows::LcnDescriptorOmitsService>(context, entry.transportStreamId,
                           service.serviceId);
            }
        }
    }
}

void checkServiceMoves(const NitServiceCheckContext& context)
{
    if (context.previous == nullptr)
        return;
    struct Assignment {
        uint16_t transportStreamId;
        uint16_t serviceId;
    };
    std::map<uint16_t, Assignment> before;  // logical_channel_number -> its first assignment
    for (const NitEntryView& entry : context.previous->entries)
        entry.forEachLcn([&](const LcnAssignment& assignment) {
            // When the earlier table used a number more than once, the first use is kept and later
            // ones are ignored.
            before.emplace(assignment.logicalChannelNumber, Assignment{entry.transportStreamId, assignment.serviceId});
        });
    for (const NitEntryView& entry : context.nit.entries) {
        entry.forEachLcn([&](const LcnAssignment& assignment) {
            const uint16_t number = assignment.logicalChannelNumber;
            auto found = before.find(number);
            // Only numbers of the new table are looked up, so a number that is no longer used
            // gives no row here. The return below leaves just the lambda, and the next LCN
            // follows.
            if (found == before.end()) {
                report<NitServiceRows::LcnAddition>(context, number, assignment.serviceId);
                return;
            }
            const bool sameTransport = found->second.transportStreamId == entry.transportStreamId;
            const bool sameService = found->second.serviceId == assignment.serviceId;
            if (sameTransport && sameService)
                return;
            // If LCN 7 was service 100 on stream 1, then service 100 on stream 2 is a moved
            // transport, service 200 on stream 1 a moved service, and service 200 on stream 2 gets
            // the row for both.
            if (sameService)
                report<NitServiceRows::LcnMovedTransport>(context, number, entry.transportStreamId,
                       assignment.serviceId);
            else if (sameTransport)
                report<NitServiceRows::LcnMovedService>(context, number, assignment.serviceId);
            else
                report<NitServiceRows::LcnMovedTransportAndService>(context, number, entry.transportStreamId,
                       assignment.serviceId);
        });
    }
}

void checkStandardLcns(const NitServiceCheckContext& context)
{
    if (context.networkIdClass == kSatelliteClass)
        return;
    for (const NitEntryView& entry : context.nit.entries) {
        for (const SdtServiceType& service : sdtServicesOf(context, entry.transportStreamId)) {
            if (!nextItem(context.work))
                return;
            checkServiceListsFor(context, entry, service);
            // One descriptor with the service is enough here, so an entry without any LCN
            // descriptor gives a row for each service of its SDT.
            const bool numbered =
                std::any_of(entry.lcnDescriptors.begin(), entry.lcnDescriptors.end(),
                            [&](const std::vector<LcnAssignment>& d) { return listsLcnFor(d, service.serviceId); });
            if (!numbered)
                report<NitServiceRows::StandardLcnMissing>(context, entry.transportStreamId, service.serviceId);
        }
    }
}

}  // namespace orv
