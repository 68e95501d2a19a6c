// An SDT actual naming more services than the model keeps of one transport stream, scanned by the
// whole engine: MULTIPLEXES counts every service the SDT named, and the service list and the EIT
// present/following list end with one row that counts the services not kept. Within the bound, no
// such row.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "WholeRoad.h"
#include "support/SectionBuilder.h"
#include "support/TsBuilder.h"

namespace orv::test {
namespace {

constexpr size_t kServicesPerSection = 180;

// PAT, one PMT and an SDT actual of transport stream 0x0001 naming services 1 to `count`, over as
// many sections as they take (no EIT is promised).
void writeSdtStream(const std::string& path, size_t count)
{
    TsBuilder ts;
    ts.section(0x0000, pat(0x0001, {{1, 0x0100}}));
    ts.section(0x0100, pmt(1, 0x1FFF, {}, {}));
    const size_t sections = (count + kServicesPerSection - 1) / kServicesPerSection;
    SectionHeader header;
    header.lastSectionNumber = static_cast<uint8_t>(sections - 1);
    for (size_t s = 0; s < sections; ++s) {
        std::vector<SdtService> services;
        for (size_t id = s * kServicesPerSection + 1; id <= std::min(count, (s + 1) * kServicesPerSection); ++id)
            services.push_back({static_cast<uint16_t>(id), false, false});
        header.sectionNumber = static_cast<uint8_t>(s);
        ts.section(0x0011, sdt(true, 0x0001, 0x0001, services, header));
    }
    ts.writeFile(path);
}

TEST(ServiceBoundScan, AnSdtPastTheBoundIsCountedWholeAndItsListsSayWhatTheyLeftOut)
{
    struct Case {
        size_t services;
        const char* multiplexServices;
        const char* counted;  // the last row's cells past the bound, null within it
    };
    const Case cases[] = {
        // Twice the bound, over twelve sections.
        {2000, "2000", "and 977 more services of multiplex 0x0001, not kept"},
        {1023, "1023", nullptr},
    };
    WholeRoad road;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.services);
        TempFile file("sdt-" + std::to_string(c.services) + "-services.ts");
        writeSdtStream(file.path(), c.services);
        ASSERT_EQ(road.scan(file.path()), 1);
        ListLines lists = road.lists();

        const std::vector<std::string> multiplexes = rowsWith(lists["MULTIPLEXES"], "|0x0001|");
        ASSERT_EQ(multiplexes.size(), 1u);
        EXPECT_NE(multiplexes[0].find(std::string("|0x0001|-|-|") + c.multiplexServices + "|| p0"), std::string::npos)
            << multiplexes[0];

        const std::string bound = "at most 1023 services of a transport stream are kept|";
        const std::vector<std::string>& services = lists["SERVICESACTUALTS"];
        const std::vector<std::string>& events = lists["EITPFLIST"];
        // No service has a simulcast or a linkage: within the bound the lists say so; past it the
        // services not kept were not looked at, and only the counted row stands.
        const std::pair<const char*, const char*> placeholders[] = {
            {"SERVICESSIMULCAST", "No Simulcasted Services Found|"},
            {"SERVICESLINKAGE", "No Linkages found|"},
            {"EVENTLINKAGE", "No Linkages Found|"},
        };
        for (const auto& [list, placeholder] : placeholders) {
            SCOPED_TRACE(list);
            EXPECT_EQ(rowsWith(lists[list], placeholder).size(), c.counted == nullptr ? 1u : 0u);
            EXPECT_EQ(rowsWith(lists[list], "not kept").size(), c.counted == nullptr ? 0u : 1u);
        }
        if (c.counted == nullptr) {
            EXPECT_EQ(services.size(), 1023u);
            EXPECT_TRUE(rowsWith(services, "not kept").empty());
            EXPECT_EQ(events.size(), 1023u);
            EXPECT_TRUE(rowsWith(events, "not kept").empty());
            continue;
        }
        ASSERT_EQ(services.size(), 1024u);
        EXPECT_EQ(services.back(), std::string("0x0001|") + c.counted + "|-|-|-|-|-|-|" + bound + " p0 i0 k0");
        EXPECT_EQ(rowsWith(services, "not kept").size(), 1u);
        ASSERT_EQ(events.size(), 1024u);
        EXPECT_EQ(events.back(), std::string(c.counted) + "|-|-|-|" + bound + " p0 i0 k0");
        EXPECT_EQ(rowsWith(events, "not kept").size(), 1u);
    }
}

}  // namespace
}  // namespace orv::test
