/*
 * Flattens a parsed NIT into plain values, so that checks can compare entries and versions without
 * going back to the table's iterators. readNitView takes the network loop first, then passes each
 * transport stream entry through readEntry, and finally calls index(), on which both look-ups
 * depend. The look-up maps hold positions in the entries vector, so entries changed later need
 * another index() call before the next look-up.
 */
#include "engine/model/rules/tables/NitView.h"

#include "engine/model/rules/tables/TypedDescriptors.h"
#include "engine/si/descriptors/dvb/LinkageDescriptor.h"
#include "engine/si/descriptors/dvb/SatelliteDeliverySystemDescriptor.h"
#include "engine/si/descriptors/dvb/ServiceListDescriptor.h"
#include "engine/si/descriptors/extension/MessageDescriptor.h"
#include "engine/si/descriptors/extension/NetworkChangeNotifyDescriptor.h"
#include "engine/si/descriptors/private/LogicalChannelDescriptor.h"
#include "engine/si/descriptors/private/ServiceAttributeDescriptor.h"
#include "engine/si/tables/NitTable.h"

namespace orv {

namespace {

constexpr int kTagServiceList = 0x41;
constexpr int kTagSatelliteDelivery = 0x43;
constexpr int kTagCableDelivery = 0x44;
constexpr int kTagLinkage = 0x4A;
constexpr int kTagTerrestrialDelivery = 0x5A;
constexpr int kTagFtaContentManagement = 0x7E;
constexpr int kTagExtension = 0x7F;
constexpr int kTagLogicalChannel = 0x83;
constexpr int kTagServiceAttribute = 0x86;
constexpr int kExtensionT2Delivery = 0x04;
constexpr int kExtensionNetworkChangeNotify = 0x07;
constexpr int kExtensionMessage = 0x08;
constexpr int64_t kSpecifierUkDtt = 0x0000233A;

// Serves both the network loop and the entry loops, appending to out in descriptor order without
// removing duplicates.
void readLinkages(DescriptorIterator* descriptors, std::vector<LinkageReference>& out)
{
    forEachDescriptorOf<LinkageDescriptor>(descriptors, [&](LinkageDescriptor& linkage) {
        out.push_back({linkage.getLinkageType(), linkage.getOriginalNetworkId(), linkage.getTransportStreamId(),
                       linkage.getServiceId()});
    });
}

void readNetworkChanges(DescriptorIterator* descriptors, std::vector<NetworkChange>& out)
{
    forEachDescriptorOf<NetworkChangeNotifyDescriptor>(descriptors, [&](NetworkChangeNotifyDescriptor& notify) {
        // Every walk moves by at least 3 bytes (a cell) or 12 (a change), so both end.
        for (; notify.hasEntry(); notify.next()) {
            NetworkChangeReader* changes = notify.getChanges();
            // The continue still runs notify.next(), so a cell that yields no change reader is
            // skipped and the cells after it are still read.
            if (changes == nullptr)
                continue;
            for (; changes->hasEntry(); changes->next()) {
                NetworkChange change;
                change.messageId = changes->getMessageId();
                change.invariantTsPresent = changes->getInvariantTsPresent();
                // The two ids are filled through reference arguments and the result is kept beside
                // them. Consult invariantTsReadable before using the ids, since a change is stored
                // even when they could not be read.
                change.invariantTsReadable =
                    changes->getInvariantTs(change.invariantOriginalNetworkId, change.invariantTransportStreamId);
                out.push_back(change);
            }
        }
    });
}

NitEntryView readEntry(TransportStreamEntry& entry)
{
    NitEntryView view;
    view.transportStreamId = entry.getTransportStreamId();
    view.originalNetworkId = entry.getOriginalNetworkId();
    forEachDescriptorOf<SatelliteDeliverySystemDescriptor>(
        entry.getDescriptorsByTag(kTagSatelliteDelivery, 0), [&](SatelliteDeliverySystemDescriptor& satellite) {
            view.satellites.push_back({satellite.getFrequency(), satellite.getSymbolRate()});
        });
    view.hasCable = hasDescriptors(entry.getDescriptorsByTag(kTagCableDelivery, 0));
    // The T2 look-up runs only when no 0x5A descriptor was found, as either one is enough to set
    // the flag.
    view.hasTerrestrial = hasDescriptors(entry.getDescriptorsByTag(kTagTerrestrialDelivery, 0)) ||
                          hasDescriptors(entry.getDescriptorsByTag(kTagExtension, kExtensionT2Delivery));
    forEachDescriptorOf<ServiceListDescriptor>(entry.getDescriptorsByTag(kTagServiceList, 0),
                                               [&](ServiceListDescriptor& list) {
                                                   // The inner list is created before any service is
                                                   // read, so a descriptor without entries still leaves
                                                   // an empty list. The reference stays valid because
                                                   // the outer vector does not grow until this
                                                   // descriptor is finished.
                                                   std::vector<ListedService>& services = view.serviceLists.emplace_back();
                                                   for (; list.hasEntry(); list.next())
                                                       services.push_back({list.getServiceId(), list.getServiceType()});
                                               });
    forEachDescriptorOf<LogicalChannelDescriptor>(entry.getDescriptorsByTag(kTagLogicalChannel, 0),
                                                  [&](LogicalChannelDescriptor& lcn) {
                                                      // Keeps one list per descriptor, as for the service
                                                      // lists. An entry whose descriptor assigns nothing
                                                      // therefore differs from one without the descriptor:
                                                      // lcnDescriptors has size 1 rather than 0, while
                                                      // lcnCount() is 0 for both.
                                                      std::vector<LcnAssignment>& assignments =
                                                          view.lcnDescriptors.emplace_back();
                                                      for (; lcn.hasEntry(); lcn.next())
                                                          assignments.push_back(
                                                              {lcn.getServiceId(), lcn.getLogicalChannelNumber()});
                                                  });
    // This look-up is tied to a private data specifier as well as the tag, unlike the logical
    // channel look-up above, which passes the tag alone.
    forEachDescriptorOf<ServiceAttributeDescriptor>(entry.findDescriptors(kSpecifierUkDtt, kTagServiceAttribute, 0),
                                                    [&](ServiceAttributeDescriptor& attributes) {
                                                        // Set before the loop, so a descriptor that lists no
                                                        // service still counts as present.
                                                        view.hasServiceAttributes = true;
                                                        for (; attributes.hasEntry(); attributes.next())
                                                            view.attributedServices.push_back(
                                                                attributes.getServiceId());
                                                    });
    readLinkages(entry.getDescriptorsByTag(kTagLinkage, 0), view.linkages);
    view.contentManagement = readContentManagementState(entry.getDescriptorsByTag(kTagFtaContentManagement, 0));
    return view;
}

}  // namespace

// Counts assignments, not distinct services or numbers: descriptors holding 3 and 2 entries give
// 5, even if a service appears in both.
size_t NitEntryView::lcnCount() const
{
    size_t count = 0;
    for (const std::vector<LcnAssignment>& descriptor : lcnDescriptors)
        count += descriptor.size();
    return count;
}

void NitView::index()
{
    // emplace does not overwrite an existing key, so positions from an earlier run would survive
    // without these clears.
    byKey_.clear();
    byTransportStream_.clear();
    for (size_t i = 0; i < entries.size(); ++i) {
        // The first entry wins on a repeated key: if entries 0 and 2 share one, the map keeps 0.
        // Storing positions instead of pointers also keeps the maps usable when the view is copied
        // or moved.
        byKey_.emplace(entries[i].key(), i);
        byTransportStream_.emplace(entries[i].transportStreamId, i);
    }
}

const NitEntryView* NitView::findTransportStream(uint16_t originalNetworkId, uint16_t transportStreamId) const
{
    // Zero selects the search by transport_stream_id alone, so an entry whose own
    // original_network_id is 0 can be matched exactly only through findByKey. The id is widened
    // before the shift to keep the arithmetic unsigned; ids 0x0001 and 0x0002 give 0x00010002.
    if (originalNetworkId != 0)
        return findByKey((uint32_t{originalNetworkId} << 16) | transportStreamId);
    auto found = byTransportStream_.find(transportStreamId);
    return found == byTransportStream_.end() ? nullptr : &entries[found->second];
}

const NitEntryView* NitView::findByKey(uint32_t key) const
{
    // The key must be composed as in NitEntryView::key(). The returned pointer refers into entries
    // and lasts only until that vector is changed or destroyed.
    auto found = byKey_.find(key);
    return found == byKey_.end() ? nullptr : &entries[found->second];
}

NitView readNitView(NitTable& nit)
{
    NitView view;
    view.networkId = nit.getNetworkId();
    readLinkages(nit.getNetworkDescriptorsByTag(kTagLinkage, 0), view.firstLoopLinkages);
    readNetworkChanges(nit.getNetworkDescriptorsByTag(kTagExtension, kExtensionNetworkChangeNotify),
                       view.networkChanges);
    forEachDescriptorOf<MessageDescriptor>(nit.getNetworkDescriptorsByTag(kTagExtension, kExtensionMessage),
                                           [&](MessageDescriptor& message) {
                                               view.messageIds.push_back(message.getMessageId());
                                           });
    view.contentManagement = readContentManagementState(nit.getNetworkDescriptorsByTag(kTagFtaContentManagement, 0));
    EntryIterator<TransportStreamEntry>* entries = nit.getTransportStreamLoop();
    // A null loop gives a view with no entries, and a null entry is skipped without ending the
    // walk. Each entry is copied in full before next() is called again.
    while (entries != nullptr && entries->hasNext()) {
        if (TransportStreamEntry* entry = entries->next())
            view.entries.push_back(readEntry(*entry));
    }
    // Must follow the loop, because entries appended after indexing would not be found by either
    // look-up.
    view.index();
    return view;
}

}  // namespace orv
