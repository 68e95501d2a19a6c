/*
 * Gathers the CRIDs of EIT events into three sets, and the default authorities of SDT and NIT into
 * one table that the three sets point to. Each content identifier entry becomes a record, and
 * cridSetIndex picks its set from the CRID type. getCridGroups builds the groups of one set when
 * asked, and reset empties the table and the sets together for a new start.
 */
#include "engine/model/crids/CridCollector.h"

#include <array>

#include "engine/model/crids/CridSet.h"
#include "engine/model/crids/DefaultAuthorityTable.h"
#include "engine/si/descriptors/DescriptorWalk.h"
#include "engine/si/descriptors/dvb/ContentIdentifierDescriptor.h"
#include "engine/si/descriptors/dvb/DefaultAuthorityDescriptor.h"
#include "engine/si/tables/EitTable.h"
#include "engine/si/tables/NitTable.h"
#include "engine/si/tables/SdtTable.h"

namespace orv {

namespace {

constexpr int kTagDefaultAuthority = 0x73;
constexpr int kTagContentIdentifier = 0x76;

// Calls store(text) for the text of every default_authority_descriptor of `descriptors` that has
// one.
template <class Store>
void forEachAuthority(DescriptorIterator* descriptors, Store&& store)
{
    forEachDescriptor<DefaultAuthorityDescriptor>(descriptors, DescriptorKind::DefaultAuthority,
                                                  [&](DefaultAuthorityDescriptor& descriptor) {
                                                      uint16_t length = 0;
                                                      const uint8_t* text = descriptor.getDefaultAuthority(length);
                                                      // A descriptor without text is passed over, so store
                                                      // never sees an empty authority.
                                                      if (text != nullptr && length > 0)
                                                          store(std::span<const uint8_t>(text, length));
                                                      return true;
                                                  });
}

// Reading a stored table moves only its entry and descriptor iterators; the table stays as it
// was delivered.
template <class Table>
Table& reading(const Table& table)
{
    return const_cast<Table&>(table);
}

class EventCridCollector final : public CridCollector {
public:
    // Each set gets the address of this object's table, so the three look at the same authorities,
    // including those stored after construction.
    EventCridCollector() : sets_{CridSet(&authorities_), CridSet(&authorities_), CridSet(&authorities_)} {}

    void collectSdtAuthorities(const SdtTable* table, WorkAfterAbort* work = nullptr) override
    {
        if (table == nullptr)
            return;
        EntryIterator<SdtService>* services = reading(*table).getServiceLoop();
        // nextItem is asked only while a service remains. When it returns false the walk ends
        // early, and the authorities stored so far stay.
        while (services != nullptr && services->hasNext() && nextItem(work)) {
            SdtService* service = services->next();
            if (service == nullptr)
                continue;
            forEachAuthority(service->getDescriptorsByTag(kTagDefaultAuthority, -1), [&](std::span<const uint8_t> text) {
                // All three ids form the key, since a service_id is unique only within its
                // transport stream.
                authorities_.setServiceAuthority(service->getOriginalNetworkId(), service->getTransportStreamId(),
                                                 service->getServiceId(), text);
            });
        }
    }

    void collectNitAuthorities(const NitTable* table) override
    {
        if (table == nullptr)
            return;
        NitTable& nit = reading(*table);
        // Network authorities are kept under the NIT's network_id, but those of a transport stream
        // below under its original_network_id; the two ids can differ.
        forEachAuthority(nit.getNetworkDescriptorsByTag(kTagDefaultAuthority, -1),
                         [&](std::span<const uint8_t> text) { authorities_.setNetworkAuthority(nit.getNetworkId(), text); });
        EntryIterator<TransportStreamEntry>* streams = nit.getTransportStreamLoop();
        while (streams != nullptr && streams->hasNext()) {
            TransportStreamEntry* stream = streams->next();
            if (stream == nullptr)
                continue;
            forEachAuthority(stream->getDescriptorsByTag(kTagDefaultAuthority, -1), [&](std::span<const uint8_t> text) {
                authorities_.setTransportStreamAuthority(stream->getOriginalNetworkId(),
                                                         stream->getTransportStreamId(), text);
            });
        }
    }

    // A bouquet's default authorities apply to no CRID lookup.
    void collectBatAuthorities(const BatTable*) override {}

    void collectEventCrids(const EitTable* table) override
    {
        if (table == nullptr)
            return;
        EitTable& eit = reading(*table);
        EntryIterator<EitEvent>* events = eit.getEventLoop();
        while (events != nullptr && events->hasNext()) {
            EitEvent* event = events->next();
            if (event == nullptr)
                continue;
            forEachDescriptor<ContentIdentifierDescriptor>(
                event->getDescriptorsByTag(kTagContentIdentifier, -1), DescriptorKind::ContentIdentifier,
                [&](ContentIdentifierDescriptor& descriptor) {
                    // A null entry is skipped and the walk goes on, because next() runs in the
                    // loop header either way.
                    for (; descriptor.hasEntry(); descriptor.next())
                        if (const ContentIdentifierEntry* entry = descriptor.getEntry())
                            addCrid(makeCridRecord(eit, *event, *entry));
                    return true;
                });
        }
    }

    std::unique_ptr<CridGroupList> getCridGroups(int index) override
    {
        // Valid indexes are 0 to 2; -1, which cridSetIndex returns for an unknown type, gives null
        // here.
        if (index < 0 || index >= static_cast<int>(sets_.size()))
            return nullptr;
        return sets_[static_cast<size_t>(index)].buildGroups();
    }

    void reset() override
    {
        // The table is emptied in place and not replaced, so the sets' pointers to it stay good.
        authorities_.clear();
        for (CridSet& set : sets_)
            set.clear();
    }

private:
    int addCrid(std::unique_ptr<CridRecord> record)
    {
        // A missing record and an unknown CRID type both give -1, and the record is then dropped.
        // The type is read here because the record is moved away below.
        const int index = record ? cridSetIndex(record->getCridType()) : -1;
        if (index < 0)
            return -1;
        return sets_[static_cast<size_t>(index)].add(std::move(record));
    }

    // Declared before sets_, so it is constructed before the sets that point to it and destroyed
    // after them.
    DefaultAuthorityTable authorities_;
    std::array<CridSet, 3> sets_;
};

}  // namespace

// Types pair up by their low digit: 0x02 and 0x32 both give set 1, while 0x04 gives -1. addCrid
// uses the result without checking an upper bound, so a new index needs a larger sets_.
int cridSetIndex(uint8_t cridType)
{
    switch (cridType) {
    case 0x01:
    case 0x31:
        return 0;
    case 0x02:
    case 0x32:
        return 1;
    case 0x03:
    case 0x33:
        return 2;
    default:
        return -1;
    }
}

std::unique_ptr<CridCollector> newCridCollector()
{
    return std::make_unique<EventCridCollector>();
}

}  // namespace orv
