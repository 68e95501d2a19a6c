// A transport stream whose tables name more services than the model keeps of one stream: every
// list of the services of transport streams ends with one counted row that says how many were
// not kept, and the service counts of MULTIPLEXES and BOUQUETS are the numbers the tables gave.
// A stream within the bound gets no such row.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/reports/lists/EitListReport.h"
#include "engine/reports/lists/LinkageListReports.h"
#include "engine/reports/lists/NetworkListReports.h"
#include "engine/reports/lists/ServiceListReports.h"
#include "engine/reports/lists/TargetRegionListReport.h"
#include "reports/lists/ModelListBench.h"

namespace orv {
namespace {
namespace services_not_kept {

using test::Bytes;
using test::Cells;

constexpr uint16_t kOnid = 0x20FA;
constexpr size_t kKept = ServiceListBuilder::kMaxServices;
constexpr size_t kServicesPerSection = 150;

// An SDT of services 1 to `count`, over as many sections as they take.
std::unique_ptr<SdtTable> sdtOfServices(bool actual, uint16_t transportStreamId, size_t count)
{
    std::vector<test::SdtService> all;
    for (size_t id = 1; id <= count; ++id)
        all.push_back({static_cast<uint16_t>(id), false, false});
    const size_t sections = (count + kServicesPerSection - 1) / kServicesPerSection;
    std::vector<Bytes> bytes;
    test::SectionHeader header;
    header.lastSectionNumber = static_cast<uint8_t>(sections - 1);
    for (size_t s = 0; s < sections; ++s) {
        header.sectionNumber = static_cast<uint8_t>(s);
        const auto first = all.begin() + static_cast<std::ptrdiff_t>(s * kServicesPerSection);
        const auto last = all.begin() + static_cast<std::ptrdiff_t>(std::min(count, (s + 1) * kServicesPerSection));
        bytes.push_back(test::sdt(actual, transportStreamId, kOnid, {first, last}, header));
    }
    return newSdtTable(testing::FixtureSections(0x11, bytes), nullptr);
}

// The actual transport stream 0x0001: its SDT names services 1 to `sdtServices`; the NIT's service
// list names the last two of them again and two more (named twice, a service counts once). The
// SDT of the other transport stream 0x0002 names two services; a BAT lists the actual stream.
std::unique_ptr<NetworkList> networkOf(test::ModelInput& input, size_t sdtServices)
{
    std::vector<model::ListedService> listed;
    for (size_t id = sdtServices - 1; id <= sdtServices + 2; ++id)
        listed.push_back({static_cast<uint16_t>(id), 1});
    input.nits.push_back(model::nitTable(true, 0x3001, {}, {{1, kOnid, model::serviceList(listed)}}));
    input.sdts.push_back(sdtOfServices(true, 1, sdtServices));
    input.sdts.push_back(sdtOfServices(false, 2, 2));
    input.bats.push_back(model::batTable(0x20, {}, {{1, kOnid}}));
    return input.build();
}

struct ListCase {
    const char* key;
    std::function<std::unique_ptr<ListReport>(test::ListBench&)> make;
    // The counted row of 0x0001 with 79 services not kept ({} for a list it does not belong in),
    // and the rows after it.
    Cells counted;
    size_t rowsAfter = 0;
};

const std::string kText = "and 79 more services of multiplex 0x0001, not kept";
const std::string kBound = "at most 1023 services of a transport stream are kept";

std::vector<ListCase> listCases()
{
    return {
        {"SERVICESACTUALTS", [](test::ListBench& b) { return newServiceListReport(b.view(), true); },
         {"0x0001", kText, "-", "-", "-", "-", "-", "-", kBound}},
        // The stream cut is the actual one.
        {"SERVICESOTHERTS", [](test::ListBench& b) { return newServiceListReport(b.view(), false); }, {}},
        {"SERVICESSIMULCAST", [](test::ListBench& b) { return newSimulcastListReport(b.view()); },
         {"-", kText, kBound}},
        {"TARGETREGIONS", [](test::ListBench& b) { return newTargetRegionListReport(b.view()); },
         {"0x0001", kText, "-", "-", "-", kBound}},
        {"EITPFLIST", [](test::ListBench& b) { return newEitListReport(b.view(), true, b.sink()); },
         {kText, "-", "-", "-", kBound}},
        // Before the two total rows.
        {"EITSCHLIST", [](test::ListBench& b) { return newEitListReport(b.view(), false, b.sink()); },
         {kText, "-", "-", "-", kBound}, 2},
        {"SERVICESLINKAGE", [](test::ListBench& b) { return newServiceLinkageListReport(b.view()); },
         {"Service.Linkage", kText, kBound}},
        {"EVENTLINKAGE", [](test::ListBench& b) { return newEventLinkageListReport(b.view()); },
         {"Event", kText, kBound}},
    };
}

std::vector<Cells> countedRows(const std::vector<Cells>& rows)
{
    std::vector<Cells> counted;
    for (const Cells& row : rows)
        for (const std::string& cell : row)
            if (cell.find("not kept") != std::string::npos) {
                counted.push_back(row);
                break;
            }
    return counted;
}

TEST(ServicesNotKept, EveryListOfTheServicesEndsWithOneCountedRowPastTheBoundAndNoneWithin)
{
    test::ProfileScope profile{ReceiverProfile::kProfileAll};
    // 1100 + 2 services named: 79 past the bound. 1021 + 2: exactly the bound.
    for (const size_t sdtServices : {size_t{1100}, kKept - 2}) {
        SCOPED_TRACE(sdtServices);
        const bool cut = sdtServices + 2 > kKept;
        test::ModelInput input;
        const auto networks = networkOf(input, sdtServices);
        for (const ListCase& c : listCases()) {
            SCOPED_TRACE(c.key);
            test::ListBench bench(c.key);
            const auto report = c.make(bench);
            EXPECT_EQ(bench.update(*report, networks.get()), -1);
            const std::vector<Cells> rows = bench.rows();
            if (!cut || c.counted.empty()) {
                EXPECT_TRUE(countedRows(rows).empty());
                continue;
            }
            EXPECT_EQ(countedRows(rows), std::vector<Cells>{c.counted});
            ASSERT_GT(rows.size(), c.rowsAfter);
            EXPECT_EQ(rows[rows.size() - 1 - c.rowsAfter], c.counted);
            EXPECT_EQ(bench.priorities().back(), 0) << "a bound of the analysis is no error of the stream";
        }
    }
}

TEST(ServicesNotKept, MultiplexesAndBouquetsCountEveryServiceTheTablesNamed)
{
    test::ProfileScope profile{ReceiverProfile::kProfileAll};
    test::ModelInput input;
    const auto networks = networkOf(input, 1100);
    // The services kept are those the service list named first, then the SDT's in its order.
    const TransportStreamRecord* actual = networks->front()->transportStreams().next();
    ASSERT_NE(actual, nullptr);
    EXPECT_EQ(actual->countServices(), kKept);
    EXPECT_EQ(actual->countServicesLeftOut(), 79u);
    EXPECT_EQ(actual->countSignalledServices(), 1102u);

    test::ListBench multiplexes("MULTIPLEXES");
    MultiplexListReport multiplexReport(multiplexes.view());
    multiplexes.update(multiplexReport, networks.get());
    std::vector<std::string> services;
    for (const Cells& row : multiplexes.rows())
        services.push_back(row.at(4));
    // The network's stream, then the stream only an SDT describes.
    EXPECT_EQ(services, (std::vector<std::string>{"1102", "2"}));

    // The bouquet's stream takes its services from the SDT alone.
    test::ListBench bouquets("BOUQUETS");
    BouquetListReport bouquetReport(bouquets.view());
    bouquets.update(bouquetReport, networks.get());
    ASSERT_EQ(bouquets.rows().size(), 1u);
    EXPECT_EQ(bouquets.rows()[0].at(2), "1100");
}

}  // namespace services_not_kept
}  // namespace
}  // namespace orv
