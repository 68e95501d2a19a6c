/*
 * Builds network lists from hand-made tables and checks where things land: which entry holds a
 * transport stream, service or bouquet, and which table a record takes its ids, names and flags
 * from. Most tests fill an InputTables, call build() and read the result as a shape string, by
 * walks or by look-ups; one test constructs TransportStreamRecord directly from its sources. The
 * records belong to the list, so pointers obtained from it are used only while the list exists.
 */
#include "engine/model/networks/NetworkListBuilder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/si/tables/PmtTable.h"
#include "engine/si/text/DvbTextDecoder.h"
#include "model/ModelFixtures.h"
#include "model/rules/RuleFixture.h"

namespace orv {
namespace {

using namespace model;
using test::Bytes;
using test::concat;

using Tables = InputTables;

// The list's shape: per entry "N<network_id>" or "U", its transport streams and their services,
// and its bouquets with theirs.
std::string shapeOf(const NetworkList& list)
{
    // Example: "N12289[1*:2 2:1];U[2:2];" is network 0x3001 with the actual stream 1 (two
    // services) and stream 2 (one service), then an undefined entry with a stream 2 of two
    // services.
    std::ostringstream out;
    // The walk is taken by value, so this lambda uses it up without touching the caller's. It
    // serves entries and bouquets alike, which gives both the same bracket form.
    auto streams = [&](ModelIterator<TransportStreamRecord> walk) {
        out << '[';
        for (bool first = true; walk.hasNext(); first = false) {
            const TransportStreamRecord* stream = walk.next();
            out << (first ? "" : " ") << stream->getTransportStreamId() << (stream->isActual() ? "*" : "") << ':'
                << stream->countServices();
        }
        out << ']';
    };
    for (const auto& entry : list) {
        out << (entry->isNetwork() ? "N" + std::to_string(entry->getNetworkId()) : std::string("U"));
        streams(entry->transportStreams());
        for (ModelIterator<BouquetRecord> bouquets = entry->bouquets(); bouquets.hasNext();) {
            const BouquetRecord* bouquet = bouquets.next();
            out << " B" << bouquet->getBouquetId();
            streams(bouquet->transportStreams());
        }
        out << ';';
    }
    return out.str();
}

// GoogleTest makes a new fixture object for each test, so the profile is set before the test body
// runs and the scope ends after it.
class NetworkListBuilding : public ::testing::Test {
    test::ProfileScope profile_{ReceiverProfile::kProfileAll};
};

TEST_F(NetworkListBuilding, BouquetsAndUndefinedTransportStreamsArePlaced)
{
    struct Case {
        const char* name;
        std::vector<std::vector<uint16_t>> nits;  // transport_stream_ids each NIT lists
        std::vector<uint16_t> sdts;               // one SDT other (one service) per transport_stream_id
        std::vector<uint16_t> bats;               // one BAT per transport_stream_id it lists
        const char* shape;
    };
    // The rows fix four rules. Bouquets go under the first entry, even when their stream is in
    // another one: B32 lists stream 2 but stands under N12289. SDT streams that no NIT lists share
    // one undefined entry after the networks. A bouquet stream without an SDT stays, with zero
    // services, as in B33[3:0]. Without a NIT or SDT there is no entry to hold a bouquet, so the
    // list is empty.
    const std::vector<Case> cases = {
        {"no NIT, two SDTs: one undefined entry with every bouquet", {}, {1, 2}, {1, 3},
         "U[1:1 2:1] B32[1:1] B33[3:0];"},
        {"two NITs and a BAT: the bouquet under the first", {{1}, {2}}, {1, 2}, {2},
         "N12289[1:1] B32[2:1];N12290[2:1];"},
        {"a NIT that lists every SDT's stream: no undefined entry", {{1, 2}}, {1, 2}, {1},
         "N12289[1:1 2:1] B32[1:1];"},
        {"a NIT and an SDT it does not list", {{1}}, {1, 5}, {}, "N12289[1:1];U[5:1];"},
        {"only BATs and PMTs: nothing", {}, {}, {1}, ""},
    };
    for (const Case& c : cases) {
        Tables tables;
        // Network ids count up from 0x3001 (12289) and bouquet ids from 0x20 (32), in the order of
        // the rows' lists; the expected shapes depend on these numbers.
        uint16_t networkId = 0x3001;
        for (const auto& streams : c.nits) {
            std::vector<test::TransportStreamEntry> entries;
            for (uint16_t id : streams)
                entries.push_back({id, 0x20FA});
            tables.nits.push_back(nitTable(false, networkId++, {}, entries));
        }
        for (uint16_t id : c.sdts)
            tables.sdts.push_back(sdtTable(false, id, 0x20FA, {{static_cast<uint16_t>(100 + id)}}));
        uint16_t bouquetId = 0x20;
        for (uint16_t id : c.bats)
            tables.bats.push_back(batTable(bouquetId++, {}, {{id, 0x20FA}}));
        // Every case gets a PMT, and no expected shape shows a trace of it: a PMT alone adds
        // neither a stream nor an entry.
        tables.pmts.push_back(pmtTable(1, false));
        EXPECT_EQ(shapeOf(*tables.build()), c.shape) << c.name;
    }
}

TEST_F(NetworkListBuilding, NetworkEntryFromItsNit)
{
    Tables tables;
    tables.pat = patTable(1);
    tables.nits.push_back(nitTable(true, 0x3001,
                                   concat({ftaContentManagement(true, 0), linkage(1, 0x20FA, 0x100, 0x04)}),
                                   {{1, 0x20FA, concat({serviceList({{100, 1}, {101, 1}}), terrestrialDelivery(47'400'000)})},
                                    {2, 0x20FA, serviceList({{200, 1}})}}));
    // The right transport_stream_id under another original network is another transport stream.
    tables.sdts.push_back(sdtTable(false, 2, 0x1111, {{200}, {201}}));
    // Describes service 100 only. Service 101 is known just from the service list in the NIT, yet
    // it counts, which is why stream 1 has two services.
    tables.sdts.push_back(sdtTable(true, 1, 0x20FA, {{100, false, true, 4, false, test::serviceDescriptor(1, "P", "Un")}}));
    auto list = tables.build();
    // Stream 2 appears twice because transport streams are told apart by original network id as
    // well. Under 0x20FA it has service 200 from the NIT's list; under 0x1111 it has 200 and 201
    // from the SDT, and no NIT lists it.
    EXPECT_EQ(shapeOf(*list), "N12289[1*:2 2:1];U[2:2];");
    const NetworkEntry& network = *(*list)[0];
    // The NIT carries no network name descriptor, and the name is then a null pointer, not an
    // empty text.
    EXPECT_EQ(network.getName(), nullptr);
    // Services 100 and 101 of stream 1 plus 200 of stream 2; those of the undefined entry are not
    // included.
    EXPECT_EQ(network.countServices(), 3u);
    EXPECT_EQ(network.getVersion(), 0);
    // The state is 2 for a descriptor built with true; the record test below gets 1 for one built
    // with false and 0 where there is none.
    EXPECT_EQ(network.getContentManagementState(), 2u);
    EXPECT_FALSE(network.networkChanges().hasNext());
    ModelIterator<const LinkageInfo> linkages = network.linkages();
    ASSERT_EQ(linkages.count(), 1u);
    EXPECT_EQ(linkages.next()->getLinkageType(), 0x04);

    // The walk is a temporary that ends with this statement. The record belongs to the list, so
    // the pointer stays good for the checks that follow.
    const TransportStreamRecord* first = network.transportStreams().next();
    EXPECT_STREQ(first->deliveryText1(), "DVB-T");
    EXPECT_STREQ(first->deliveryText2(), "474.0MHz (21c)");
    ASSERT_NE(network.findInTransportStreams(0x20FA, 1, 100), nullptr);
    // The service is listed by the NIT, but its name can only come from the SDT, so both tables
    // have ended up in one record.
    EXPECT_STREQ(network.findInTransportStreams(0x20FA, 1, 100)->getServiceName()->getText(), "Un");
    EXPECT_EQ(network.findInTransportStreams(0x1111, 1, 100), nullptr);  // another network's
    // Service 201 exists only under original network 0x1111, and a look-up must not cross over to
    // the stream with the same id.
    EXPECT_EQ(network.findInTransportStreams(0x20FA, 2, 201), nullptr);

    const NetworkEntry& undefined = *(*list)[1];
    EXPECT_FALSE(undefined.linkages().hasNext());
    // The undefined entry has no NIT behind it, so its id is 0, its name null and its linkages
    // empty.
    EXPECT_EQ(undefined.getNetworkId(), 0);
    EXPECT_EQ(undefined.getName(), nullptr);
    EXPECT_NE(undefined.findInTransportStreams(0x1111, 2, 201), nullptr);
}

TEST_F(NetworkListBuilding, TransportStreamRecordIdentifiersAndActualFlag)
{
    auto nit = nitTable(false, 0x3001, {},
                        {{1, 0x20FA, satelliteDelivery(1174950, 1)}, {2, 0x20FA, terrestrialDelivery(47'400'000)},
                         {3, 0x20FA, ftaContentManagement(false, 0)}});
    auto sdtActual = sdtTable(true, 9, 0x0001, {{10}});
    auto sdtOther = sdtTable(false, 2, 0x20FA, {{20}});
    // Builds a record from a loop entry of the NIT and a given SDT, with 2 as the
    // transport_stream_id from the PAT. The sources hold raw pointers, so the tables stay owned by
    // the test while records are made from them.
    auto record = [&](uint16_t stream, SdtTable* sdt) {
        TransportStreamSources sources;
        sources.actualTransportStreamId = 2;
        sources.nit = nit.get();
        sources.loopEntry = nit->findTransportStream(0x20FA, stream);
        sources.sdt = sdt;
        return std::make_unique<TransportStreamRecord>(sources);
    };
    // The loop entry's identifiers; an SDT actual still makes it actual.
    auto fromEntry = record(3, sdtActual.get());
    EXPECT_EQ(fromEntry->getTransportStreamId(), 3);
    EXPECT_EQ(fromEntry->getOriginalNetworkId(), 0x20FA);
    EXPECT_TRUE(fromEntry->isActual());
    EXPECT_EQ(fromEntry->getContentManagementState(), 1u);
    EXPECT_TRUE(fromEntry->hasLoopEntry());
    // A terrestrial stream with the PAT's transport_stream_id under an SDT other is not actual; a
    // satellite one is.
    EXPECT_FALSE(record(2, sdtOther.get())->isActual());
    // Here the PAT's id is 1, the satellite stream, and no SDT is set. The NIT is not the actual
    // one either, so the matching id is what is left to make the record actual.
    TransportStreamSources satellite;
    satellite.actualTransportStreamId = 1;
    satellite.nit = nit.get();
    satellite.loopEntry = nit->findTransportStream(0x20FA, 1);
    EXPECT_TRUE(TransportStreamRecord(satellite).isActual());

    // From an SDT alone: its identifiers, no delivery texts, no state.
    TransportStreamSources sdtOnly;
    sdtOnly.sdt = sdtOther.get();
    TransportStreamRecord alone(sdtOnly);
    EXPECT_EQ(alone.getTransportStreamId(), 2);
    EXPECT_STREQ(alone.deliveryText1(), "");
    EXPECT_STREQ(alone.deliveryText2(), "");
    EXPECT_EQ(alone.getContentManagementState(), 0u);
    EXPECT_FALSE(alone.hasLoopEntry());
    // All three ids have to match. The next two look-ups each change one of them, the original
    // network and then the transport stream, and find nothing.
    ASSERT_NE(alone.findService(0x20FA, 2, 20), nullptr);
    EXPECT_EQ(alone.findService(0x20FB, 2, 20), nullptr);
    EXPECT_EQ(alone.findService(0x20FA, 3, 20), nullptr);
}

TEST_F(NetworkListBuilding, BouquetsTakeTheFirstBatEntryAndNoCrossServiceCounts)
{
    Tables tables;
    tables.nits.push_back(nitTable(true, 0x3001, {}, {{1, 0x20FA, serviceList({{100, 1}, {101, 1}})}}));
    tables.sdts.push_back(sdtTable(true, 1, 0x20FA, {{100}, {101}}));
    // Two BATs give channels for transport stream 1: the first BAT's count.
    tables.bats.push_back(batTable(0x20, test::descriptor(0x47, Bytes{'A'}), {{1, 0x20FA, logicalChannels({{100, 7}, {101, 7}})}}));
    tables.bats.push_back(batTable(0x21, {}, {{1, 0x20FA, logicalChannels({{100, 9}})}}));
    auto list = tables.build();
    const NetworkEntry& network = *list->front();
    ServiceRecord* service = network.findInTransportStreams(0x20FA, 1, 100);
    ASSERT_NE(service, nullptr);
    // The second BAT gives service 100 channel 9, but the first BAT that lists the stream wins, so
    // it stays 7.
    EXPECT_EQ(service->getLogicalChannel(), 7);
    EXPECT_EQ(service->getLcnConflictCount(), 1);  // 100 and 101 on channel 7

    ModelIterator<BouquetRecord> bouquets = network.bouquets();
    ASSERT_EQ(bouquets.count(), 2u);
    const BouquetRecord* first = bouquets.next();
    EXPECT_STREQ(first->getName()->getText(), "A");
    EXPECT_EQ(first->countServices(), 2u);
    // A bouquet has its own service records. They get the channel as well, but the counts that
    // compare services with each other stay 0.
    ServiceRecord* inBouquet = first->findInTransportStreams(0x20FA, 1, 101);
    ASSERT_NE(inBouquet, nullptr);
    EXPECT_EQ(inBouquet->getLogicalChannel(), 7);
    EXPECT_EQ(inBouquet->getLcnConflictCount(), 0);  // bouquet services are not counted
    EXPECT_EQ(inBouquet->getDuplicateCount(), 0);
    // The second BAT has no name descriptor, so the name is null.
    EXPECT_EQ(bouquets.next()->getName(), nullptr);
}

// A report that walks the services of a network while it looks services up in the same network
// sees every service once: look-ups never move a walk.
TEST_F(NetworkListBuilding, LookupsDoNotDisturbAWalk)
{
    Tables tables;
    tables.nits.push_back(nitTable(true, 0x3001, {},
                                   {{1, 0x20FA, serviceList({{100, 1}, {101, 1}})},
                                    {2, 0x20FA, serviceList({{200, 1}, {201, 1}, {202, 1}})}}));
    tables.sdts.push_back(sdtTable(true, 1, 0x20FA, {{100}, {101}}));
    tables.sdts.push_back(sdtTable(false, 2, 0x20FA, {{200}, {201}, {202}}));
    auto list = tables.build();
    const NetworkEntry& network = *list->front();
    std::vector<int> seen;
    // Each walk has to keep its own position. If streams, services and look-ups shared one cursor
    // in the network, the inner calls would move the outer loops, and services would be skipped or
    // seen twice.
    for (ModelIterator<TransportStreamRecord> streams = network.transportStreams(); streams.hasNext();) {
        const TransportStreamRecord* stream = streams.next();
        for (ModelIterator<ServiceRecord> services = stream->services(); services.hasNext();) {
            const ServiceRecord* service = services.next();
            seen.push_back(service->getServiceId());
            // Looks up the very last service at every step, also while the walk is still in stream
            // 1. That is the search that would push a shared position furthest ahead.
            EXPECT_EQ(network.findInTransportStreams(0x20FA, 2, 202)->getServiceId(), 202);
            EXPECT_NE(stream->findService(0x20FA, stream->getTransportStreamId(), service->getServiceId()), nullptr);
            network.transportStreams();  // asking again makes a new walk
        }
    }
    // The order is that of the NIT: its streams first, then the services within each.
    EXPECT_EQ(seen, (std::vector<int>{100, 101, 200, 201, 202}));
}

TEST_F(NetworkListBuilding, ALargeNetworkKeepsEveryTransportStreamAndService)
{
    // 300 transport streams, 2000 services, over sections of at most 30 transport streams.
    std::vector<Bytes> sections;
    // Service ids run on across streams and sections, so each id is used once and the last one
    // equals the total.
    uint16_t serviceId = 1;
    for (uint16_t section = 0; section < 10; ++section) {
        std::vector<test::TransportStreamEntry> entries;
        for (uint16_t i = 0; i < 30; ++i) {
            std::vector<ListedService> services;
            // The first 200 streams get 7 services and the other 100 get 6: 1400 + 600 = 2000. A
            // full stream entry takes 29 bytes, 6 of header and 23 of service list, so 30 of them
            // make 870 bytes and fit into one NIT section.
            for (int s = 0; s < (section * 30 + i < 200 ? 7 : 6); ++s)
                services.push_back({serviceId++, 1});
            entries.push_back({static_cast<uint16_t>(section * 30 + i + 1), 0x20FA, serviceList(services)});
        }
        test::SectionHeader header;
        // The sections are numbered 0 to 9 with 9 as the last, so together they form one complete
        // table.
        header.sectionNumber = static_cast<uint8_t>(section);
        header.lastSectionNumber = 9;
        sections.push_back(test::nit(true, 0x3001, {}, entries, header));
    }
    // Checks the test's own input: the counter stands one past the last id, so 2001 means 2000
    // services. An assertion, since the numbers below would mean nothing otherwise.
    ASSERT_EQ(serviceId, 2001);
    StreamTimeHolder time;
    Tables tables;
    tables.nits.push_back(newNitTable(testing::FixtureSections(0x10, sections), nullptr, &time));
    // The BAT lists stream 1, which the network already has, so the list must still come out with
    // a single entry.
    tables.bats.push_back(batTable(0x20, {}, {{1, 0x20FA}}));
    auto list = tables.build();
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(list->front()->countTransportStreams(), 300u);
    EXPECT_EQ(list->front()->countServices(), 2000u);
    // Stream 300 with service 2000 is the last pair of the last section, so finding it shows that
    // the end of the table was not cut off.
    EXPECT_NE(list->front()->findInTransportStreams(0x20FA, 300, 2000), nullptr);
    list.reset();  // every record goes with the list (checked by the leak sanitizer)
}

}  // namespace
}  // namespace orv
