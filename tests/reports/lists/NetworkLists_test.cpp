// MULTIPLEXES, BOUQUETS and NETWORKCHANGES over network lists built from NITs, BATs and SDTs: the
// label on the first row of each network or bouquet, the total rows, the six rows of a network
// change, and the empty-list rows.

#include "engine/reports/lists/NetworkListReports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/lists/ModelListBench.h"

namespace orv {
namespace {

using test::Bytes;
using test::Cells;
using test::concat;

// Builds small networks and bouquets by hand, runs the three list reports over them, and compares
// the text each one writes. In the tests a bench is made for a list key, the report is constructed
// on that bench's view, and an input is built into a network list that is handed to the update by
// raw pointer, so the list has to stay alive through the call. The helpers encode just enough of
// each descriptor for the reports to read. Rows are mostly compared as whole vectors, so an added,
// dropped or reordered row fails the test.
constexpr uint16_t kNetworkOnid = 0x20FA;

// The version goes into the section header because the row label prints it, as in "(ver4)". The
// arrival counts seconds since 2000-01-01; left at 0 it stands for an unknown time, and the
// network change list then writes no relative-time row.
std::unique_ptr<NitTable> versionedNit(bool actual, uint16_t networkId, uint8_t version, const Bytes& descriptors,
                                       const std::vector<test::TransportStreamEntry>& streams, uint32_t arrival = 0)
{
    test::SectionHeader header;
    header.version = version;
    return model::nitTable(test::nit(actual, networkId, descriptors, streams, header), arrival);
}

std::unique_ptr<BatTable> versionedBat(uint16_t bouquetId, uint8_t version, const Bytes& descriptors,
                                       const std::vector<test::TransportStreamEntry>& streams)
{
    test::SectionHeader header;
    header.version = version;
    return newBatTable(testing::FixtureSections(0x11, {test::bat(bouquetId, descriptors, streams, header)}), nullptr);
}

// Tag 0x47 is the DVB bouquet_name_descriptor. The name is copied byte for byte without a
// character table selector, so plain ASCII names come through unchanged.
Bytes bouquetName(std::string_view name)
{
    return test::descriptor(0x47, Bytes(name.begin(), name.end()));
}

// One change of a network_change_notify_descriptor cell.
struct AnnouncedChange {
    uint8_t id;
    uint8_t receiverCategory;
    uint8_t changeType;
    uint8_t messageId;
};

// Encodes a single cell whose changes differ only in the four fields of AnnouncedChange. Start and
// duration are the same for each, which is why the expected rows repeat 2019/01/22 13:30:00.
Bytes networkChangeNotify(uint16_t cellId, const std::vector<AnnouncedChange>& changes)
{
    Bytes body;
    test::put16(body, cellId);
    // An entry takes 12 bytes: id 1, version 1, start 5, duration 3, category and type 1, message
    // id 1. Two changes give 24. The length field is 8 bits wide, so at most 21 changes fit in a
    // cell.
    test::put8(body, static_cast<uint32_t>(changes.size() * 12));  // loop_length
    for (const AnnouncedChange& c : changes) {
        test::put8(body, c.id);  // network_change_id
        test::put8(body, 1);     // network_change_version
        const uint64_t start = test::utcTime(2019, 1, 22, 13, 30, 0);
        // The start time is 40 bits, 16 of MJD and then 24 of BCD time, so it is written as its
        // top byte followed by the low 32 bits.
        test::put8(body, uint32_t(start >> 32));  // start_time_of_change
        test::put32(body, uint32_t(start));
        test::put24(body, test::bcdDuration(0, 10, 0));                                   // change_duration
        // The category fills the top three bits and the type the low four: category 1 with type 9
        // gives 0x29. Bit 4 stays clear; setting it would announce further fields and break the
        // 12-byte entry.
        test::put8(body, uint32_t(c.receiverCategory << 5) | (c.changeType & 0x0Fu));  // no invariant_ts
        test::put8(body, c.messageId);
    }
    return model::extension(0x07, body);
}

// The id is followed by a three-letter language code and the text "Hi". A change whose message id
// matches this one loses the "Message not transmitted" comment.
Bytes messageDescriptor(uint8_t messageId)
{
    return model::extension(0x08, Bytes{messageId, 'e', 'n', 'g', 'H', 'i'});
}

TEST(NetworkLists, MultiplexesOfEachNetworkWithTheirTotals)
{
    test::ListBench bench("MULTIPLEXES");
    MultiplexListReport report(bench.view());
    test::ModelInput input;
    // The frequency is coded in units of 10 Hz, so 47,400,000 is 474 MHz. Streams 2 and 3 have no
    // delivery descriptor and show "-" for it; stream 3 has no service list either and counts 0,
    // so the total is 2 + 1 + 0 = 3.
    input.nits.push_back(versionedNit(
        true, 0x0001, 4, test::networkNameDescriptor("Net"),
        {{1, kNetworkOnid, concat({model::serviceList({{100, 1}, {101, 1}}), model::terrestrialDelivery(47'400'000)})},
         {2, kNetworkOnid, model::serviceList({{200, 1}})},
         {3, kNetworkOnid}}));
    // A network with neither a name nor streams still gets one row, and no total after it.
    input.nits.push_back(versionedNit(false, 0x3002, 0, test::networkNameDescriptor(""), {}));
    // A transport stream only an SDT describes, under the entry for streams without a NIT.
    input.sdts.push_back(model::sdtTable(false, 9, kNetworkOnid, {{900}}));
    const auto networks = input.build();
    EXPECT_EQ(bench.update(report, networks.get()), -1);
    EXPECT_EQ(bench.rows(), (std::vector<Cells>{
                                {"Net 0x0001 (ver4)", "0x0001", "DVB-T", "474.0MHz (21c)", "2", ""},
                                {"", "0x0002", "-", "-", "1", ""},
                                {"", "0x0003", "-", "-", "0", ""},
                                {"", "", "", "", "-----"},
                                {"", "", "", "", "3"},
                                {"(empty name) 0x3002 (ver0)", "-", "No Multiplexes found", "-", "-", "-"},
                                {"Undefined Network (no NIT)", "0x0009", "-", "-", "1", ""},
                            }));
    EXPECT_EQ(bench.priorities(), std::vector<int>(7, 0));
    // The label of a stream row is UTF-8; that of a network without streams an engine text.
    EXPECT_EQ(bench.list()->rows[0].calls[0], "addUtf8 18");
    EXPECT_EQ(bench.list()->rows[5].calls[0], "add");
}

TEST(NetworkLists, BouquetsWithTheirTransportStreams)
{
    test::ListBench bench("BOUQUETS");
    BouquetListReport report(bench.view());
    EXPECT_EQ(bench.list()->columns, (Cells{"Bouquet", "Transport", "Services", "Comments"}));
    test::ModelInput input;
    // This network has a stream but no bouquet, and it adds no row to the expected list.
    input.nits.push_back(versionedNit(true, 0x3001, 1, {}, {{1, kNetworkOnid}}));
    input.bats.push_back(versionedBat(0x1001, 2, bouquetName("Bq"),
                                      {{1, kNetworkOnid, model::serviceList({{100, 1}, {101, 1}})},
                                       {2, kNetworkOnid, model::serviceList({{200, 1}})}}));
    input.bats.push_back(versionedBat(0x1002, 0, {}, {{1, kNetworkOnid, model::serviceList({{100, 1}})}}));
    input.bats.push_back(versionedBat(0x1003, 7, bouquetName("Alone"), {}));
    const auto networks = input.build();
    bench.update(report, networks.get());
    // Only the bouquet with two streams gets the separator and total, 2 + 1 = 3. Service 100 of
    // stream 1 is counted again under 0x1002, since each bouquet counts its own service lists. A
    // missing name descriptor reads as "(empty name)", just as a zero-length name does in the
    // multiplex list.
    EXPECT_EQ(bench.rows(), (std::vector<Cells>{
                                {"Bq 0x1001 (ver2)", "0x0001", "2", ""},
                                {"", "0x0002", "1", ""},
                                {"", "", "-----"},
                                {"", "", "3"},
                                {"(empty name) 0x1002 (ver0)", "0x0001", "1", ""},
                                {"Alone 0x1003 (ver7)", "-", "-", ""},
                            }));
    // "Alone 0x1003 (ver7)" has 19 characters; the recorded length is one more.
    EXPECT_EQ(bench.list()->rows[5].calls[0], "addUtf8 20");
}

TEST(NetworkLists, NetworkChangesInBlocksOfSixRows)
{
    test::ListBench bench("NETWORKCHANGES");
    NetworkChangeListReport report(bench.view());
    // Received at 12:00, an hour and a half before the changes start (seconds since 2000-01-01, MJD 51544).
    const uint32_t day = static_cast<uint32_t>(test::utcTime(2019, 1, 22, 0, 0, 0) >> 24);
    // Shifting out the 24 bits of BCD time leaves the MJD, 58505 for this day. That gives 6961
    // days after the epoch, or 601,473,600 seconds at noon.
    const uint32_t arrival = (day - 51544) * 86400 + 12 * 3600;
    test::ModelInput input;
    // Message 3 is the only one sent, so change 1, which refers to message 2, is marked and change
    // 2 is not. Type 6 covers the reserved wording and type 9 a named one.
    input.nits.push_back(versionedNit(true, 0x0001, 4,
                                      concat({test::networkNameDescriptor("Net"),
                                              networkChangeNotify(7, {{1, 0, 6, 2}, {2, 1, 9, 3}}),
                                              messageDescriptor(3)}),
                                      {}, arrival));
    // Received at no known stream time: no relative row; an unknown receiver category.
    input.nits.push_back(
        versionedNit(false, 0x0002, 0, concat({test::networkNameDescriptor("Two"), networkChangeNotify(1, {{5, 2, 0, 0}})}),
                     {}));
    input.nits.push_back(versionedNit(false, 0x0003, 1, test::networkNameDescriptor("Calm"), {}));
    const auto networks = input.build();
    bench.update(report, networks.get());
    // The network label stands only on the first row of its first change, while the cell is
    // repeated at the start of each change.
    EXPECT_EQ(bench.rows(), (std::vector<Cells>{
                                {"Net 0x0001 (ver4)", "Cell 7", "ID: 1", ""},
                                {"", "", "Receivers: All", ""},
                                {"", "", "Type: Reserved (0x6)", ""},
                                {"", "", "MessageId: 2", "Message not transmitted"},
                                {"", "", "2019/01/22 13:30:00", ""},
                                {"", "", "(1 hrs, 30 m in future)", ""},
                                {"", "Cell 7", "ID: 2", ""},
                                {"", "", "Receivers: T2/S2/C2", ""},
                                {"", "", "Type: Major - Multiplex frequency changed", ""},
                                {"", "", "MessageId: 3", ""},
                                {"", "", "2019/01/22 13:30:00", ""},
                                {"", "", "(1 hrs, 30 m in future)", ""},
                                {"Two 0x0002 (ver0)", "Cell 1", "ID: 5", ""},
                                {"", "", "Receivers: Reserved", ""},
                                {"", "", "Type: Message Only", ""},
                                {"", "", "MessageId: 0", "Message not transmitted"},
                                {"", "", "2019/01/22 13:30:00", ""},
                                {"Calm 0x0003 (ver1)", "No Network changes", "-", "-"},
                            }));
    // 18 rows: two changes of six, one of five without the relative time, and one message row.
    EXPECT_EQ(bench.priorities(), std::vector<int>(18, 0));
}

TEST(NetworkLists, AnInputWithoutNitOrSdtGetsTheMessageRows)
{
    test::ListBench multiplexes("MULTIPLEXES");
    test::ListBench bouquets("BOUQUETS");
    test::ListBench changes("NETWORKCHANGES");
    MultiplexListReport multiplexReport(multiplexes.view());
    BouquetListReport bouquetReport(bouquets.view());
    NetworkChangeListReport changeReport(changes.view());
    NetworkList empty;
    multiplexes.update(multiplexReport, &empty);
    bouquets.update(bouquetReport, &empty);
    changes.update(changeReport, &empty);
    EXPECT_EQ(multiplexes.rows(), (std::vector<Cells>{{"No DVB networks found", "-", "-", "-", "-", "-"}}));
    EXPECT_EQ(bouquets.rows(), (std::vector<Cells>{{"No DVB bouquets found", "-", "-", "-"}}));
    EXPECT_EQ(changes.rows(), (std::vector<Cells>{{"No Scheduled Network changes Found", "-", "-", "-"}}));

    // A network without bouquets still has none to list; the undefined network announces no change.
    test::ModelInput input;
    // An SDT alone is enough to create the undefined network, so the list is no longer empty
    // although no NIT was received.
    input.sdts.push_back(model::sdtTable(true, 1, kNetworkOnid, {{100}}));
    const auto networks = input.build();
    // These reports have already written their empty-list rows, so the checks below look only at
    // the last row after this second update.
    bouquets.update(bouquetReport, networks.get());
    changes.update(changeReport, networks.get());
    EXPECT_EQ(bouquets.rows().back(), (Cells{"No DVB bouquets found", "-", "-", "-"}));
    EXPECT_EQ(changes.rows().back(), (Cells{"Undefined Network (no NIT)", "No Network changes", "-", "-"}));

    // Nothing at all without the network list.
    ListReportInput withoutNetworks;
    PidUsageMap usage;
    withoutNetworks.pidUsage = &usage;
    // Calls the report directly with a PID usage map but no network list, so the missing list is
    // the only reason to write nothing.
    multiplexReport.update(withoutNetworks);
    // The one row is left from the update with the empty list: a new row would make it two, and a
    // cleared list would make it none.
    EXPECT_EQ(multiplexes.rows().size(), 1u);
}

}  // namespace
}  // namespace orv
