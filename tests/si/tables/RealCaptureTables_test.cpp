/*
 * Reads network, service and time tables out of recorded transport streams and compares them with
 * known contents. Each test opens a capture, collects the sections of a PID, builds a table object
 * from a sub-table or a short section and checks its fields, loops and look-ups. Small helpers
 * flatten the table loops into vectors, so that one comparison covers both the entries and their
 * order. A test whose capture file is absent is skipped, not failed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "CaptureSubTables.h"
#include "engine/core/common/ReceiverProfile.h"
#include "engine/si/tables/NitTable.h"
#include "engine/si/tables/SdtTable.h"
#include "engine/si/tables/TdtTotTable.h"
#include "engine/si/text/DvbTextDecoder.h"
#include "support/CaptureNames.h"

// The SI tables of real captures, gathered straight from their PIDs. The expected values were
// read off the captures' bytes by hand (names are in the clear in the descriptors) and agree with
// the captures' own descriptions.

namespace orv {
namespace {

// A null string becomes "<null>", which keeps it apart from a string that is present but empty.
std::string text(DvbString* s)
{
    return s != nullptr ? std::string(s->getText()) : std::string("<null>");
}

std::string capture(const char* name)
{
    return test::capturePath(name);
}

struct Service {
    uint16_t id;
    uint8_t type;
    std::string name;
    std::string provider;
    bool operator==(const Service&) const = default;
};

std::vector<Service> services(SdtTable& sdt)
{
    std::vector<Service> out;
    auto* loop = sdt.getServiceLoop();
    while (loop->hasNext()) {
        SdtService* s = loop->next();
        // An entry the loop cannot deliver is recorded as a placeholder instead of being left out,
        // so the list keeps its length and the comparison shows where the gap is.
        if (s == nullptr) {
            out.push_back({0xFFFF, 0, "<missing>", ""});
            continue;
        }
        // The values are copied out at once because the table may use one accessor object for all
        // its services, and the next step of the loop would then change what s shows.
        Service service{s->getServiceId(), s->getServiceType(), text(s->getServiceName()), ""};
        service.provider = text(s->getProviderName());
        out.push_back(service);
    }
    return out;
}

// Each pair holds the original_network_id first and the transport_stream_id second; a null entry
// becomes 0xFFFF in both.
std::vector<std::pair<uint16_t, uint16_t>> transportStreams(TransportStreamTable& table)
{
    std::vector<std::pair<uint16_t, uint16_t>> out;
    auto* loop = table.getTransportStreamLoop();
    while (loop->hasNext()) {
        TransportStreamEntry* e = loop->next();
        out.emplace_back(e != nullptr ? e->getOriginalNetworkId() : 0xFFFF, e != nullptr ? e->getTransportStreamId() : 0xFFFF);
    }
    return out;
}

// This is a macro because GTEST_SKIP returns from the function in which it stands; in a helper
// function it would leave just the helper, and the test would go on without its file.
#define SKIP_WITHOUT(path)                            \
    if (!std::filesystem::exists(path))               \
        GTEST_SKIP() << "capture missing: " << path;

TEST(RealCaptureTables, RaiMultiplexNitAndSdt)
{
    const std::string path = capture("test-108.ts");
    SKIP_WITHOUT(path);
    test::CaptureSubTables nitPid(path, 0x0010);
    // Checking completeness first separates a gap in the collected sections from an error in the
    // table class.
    ASSERT_TRUE(nitPid.isComplete(0x40, 0x3001));
    auto nitSet = nitPid.subTable(0x40, 0x3001);
    auto nit = newNitTable(nitSet, nullptr, nullptr);
    EXPECT_EQ(nit->getNetworkId(), 0x3001);
    EXPECT_EQ(text(nit->getNetworkName()), "Rai");
    EXPECT_EQ(transportStreams(*nit), (std::vector<std::pair<uint16_t, uint16_t>>{{0x013E, 0x4800}}));
    // 18432 is 0x4800. The first argument is 0 here although the stream's original_network_id is
    // 0x013E, and the stream is found all the same.
    ASSERT_NE(nit->findTransportStream(0, 18432), nullptr);
    // Terrestrial delivery descriptor in the transport stream loop.
    EXPECT_NE(nit->findTransportStream(0x013E, 18432)->getDescriptorsByTag(0x5A, -1), nullptr);

    test::CaptureSubTables sdtPid(path, 0x0011);
    ASSERT_TRUE(sdtPid.isComplete(0x42, 0x4800));
    auto sdtSet = sdtPid.subTable(0x42, 0x4800);
    auto sdt = newSdtTable(sdtSet, nullptr);
    EXPECT_EQ(sdt->getOriginalNetworkId(), 0x013E);
    const std::vector<Service> expected{
        {0x0D49, 0x01, "Rai 1", "Rai"},         {0x0D4A, 0x01, "Rai 2", "Rai"},
        {0x0D4C, 0x02, "Rai Radio1", "Rai"},    {0x0D4D, 0x02, "Rai Radio2", "Rai"},
        {0x0D4E, 0x02, "Rai Radio3", "Rai"},    {0x0D53, 0x01, "Rai News 24", "Rai"},
        {0x0D4B, 0x01, "Rai 3 TGR Emilia Romagna", "Rai"}, {0x0D52, 0x1F, "Test HEVC main10", "Rai"},
    };
    EXPECT_EQ(services(*sdt), expected);

    // SDT other: three more transport streams of the same network.
    const std::vector<std::pair<uint16_t, size_t>> others{{0x0002, 8}, {0x0004, 7}, {0x0005, 3}};
    // Each pair is a transport_stream_id and its number of services. Table id 0x46 marks the SDT
    // of another transport stream, 0x42 that of the stream itself.
    for (const auto& [tsId, count] : others) {
        auto set = sdtPid.subTable(0x46, tsId);
        auto other = newSdtTable(set, nullptr);
        EXPECT_EQ(other->getTableId(), 0x46);
        EXPECT_EQ(other->getServiceCount(), count) << tsId;
    }
    auto set = sdtPid.subTable(0x46, 0x0005);
    auto hd = newSdtTable(set, nullptr);
    ASSERT_NE(hd->findService(0, 0x2191), nullptr);
    EXPECT_EQ(text(hd->findService(0, 0x2191)->getServiceName()), "Rai 3 HD");
}

TEST(RealCaptureTables, MediasetSatelliteSdtAndNit)
{
    const std::string path = capture("test-018.ts");
    SKIP_WITHOUT(path);
    test::CaptureSubTables sdtPid(path, 0x0011);
    auto sdtSet = sdtPid.subTable(0x42, 0x1770);
    auto sdt = newSdtTable(sdtSet, nullptr);
    ASSERT_EQ(sdt->getServiceCount(), 20);
    std::vector<Service> all = services(*sdt);
    // The size is checked before entries up to index 19 are read, since reading past the end of
    // the vector would be undefined.
    ASSERT_EQ(all.size(), 20u);
    EXPECT_EQ(all[0], (Service{0x0001, 0x01, "Italia 1", "Mediaset"}));
    EXPECT_EQ(all[9], (Service{0x000C, 0x01, "Topcrime", "Mediaset"}));
    EXPECT_EQ(all[10], (Service{0x000D, 0x01, "Cartoonito", ""}));  // empty provider name
    EXPECT_EQ(all[14], (Service{0x0066, 0x02, "Radio Monte Carlo", ""}));
    EXPECT_EQ(all[19], (Service{0x0383, 0x01, "Infinity", ""}));

    test::CaptureSubTables nitPid(path, 0x0010);
    auto nitSet = nitPid.subTable(0x40, 0x0110);
    auto nit = newNitTable(nitSet, nullptr, nullptr);
    EXPECT_EQ(text(nit->getNetworkName()), "Mediaset");
    EXPECT_EQ(transportStreams(*nit), (std::vector<std::pair<uint16_t, uint16_t>>{{0x0110, 0x1770}}));
    // Tag 0x43 is the satellite delivery system descriptor, where the terrestrial Rai capture has
    // 0x5A.
    EXPECT_NE(nit->findTransportStream(0x0110, 0x1770)->getDescriptorsByTag(0x43, -1), nullptr);
}

TEST(RealCaptureTables, AstraNitWithManyTransportStreams)
{
    const std::string path = capture("test-011.ts");
    SKIP_WITHOUT(path);
    test::CaptureSubTables nitPid(path, 0x0010);
    auto set = nitPid.subTable(0x40, 0x0001);
    auto nit = newNitTable(set, nullptr, nullptr);
    // The capture holds one section of the sub-table (the others are not repeated in it).
    EXPECT_EQ(nit->getSectionCount(), 1);
    EXPECT_EQ(text(nit->getNetworkName()), "ASTRA 1");
    ASSERT_EQ(nit->getTransportStreamCount(), 45);
    auto streams = transportStreams(*nit);
    EXPECT_EQ(streams.front(), (std::pair<uint16_t, uint16_t>{0x0085, 0x000A}));
    EXPECT_EQ(streams.back(), (std::pair<uint16_t, uint16_t>{0x0001, 0x0425}));
    int satellite = 0;
    auto* loop = nit->getTransportStreamLoop();
    while (loop->hasNext()) {
        TransportStreamEntry* e = loop->next();
        ASSERT_NE(e, nullptr);
        if (e->getDescriptorsByTag(0x43, -1) != nullptr)
            ++satellite;
    }
    EXPECT_EQ(satellite, 45);
}

TEST(RealCaptureTables, FrenchTerrestrialSdtAndTimeTables)
{
    const std::string path = capture("test-184.ts");
    SKIP_WITHOUT(path);
    test::CaptureSubTables sdtPid(path, 0x0011);
    auto sdtSet = sdtPid.subTable(0x42, 0x0004);
    auto sdt = newSdtTable(sdtSet, nullptr);
    const std::vector<Service> expected{
        {0x0401, 0x19, "M6", "Multi4"},       {0x0402, 0x19, "W9", "Multi4"},  {0x0407, 0x19, "Arte", "Multi4"},
        {0x0415, 0x19, "France 5", "Multi4"}, {0x0416, 0x19, "6ter", "Multi4"},
    };
    EXPECT_EQ(services(*sdt), expected);
    // This service has type 0x19, the advanced codec HD television type, which the method has to
    // recognise.
    EXPECT_TRUE(sdt->findService(0, 0x0407)->isAdvancedCodecHd());
    // Texts beyond ASCII in the default table.
    auto otherSet = sdtPid.subTable(0x46, 0x000A);
    auto other = newSdtTable(otherSet, nullptr);
    // In the default DVB character table an accented letter is a diacritic byte followed by the
    // base letter, so the "é" arrives as two bytes that the decoder must join.
    EXPECT_EQ(text(other->findService(0, 0x0A04)->getServiceName()), "RMC Découverte");

    test::CaptureSubTables nitPid(path, 0x0010);
    auto nitSet = nitPid.subTable(0x40, 0x20FA);
    auto nit = newNitTable(nitSet, nullptr, nullptr);
    EXPECT_EQ(text(nit->getNetworkName()), "F");  // network_name_descriptor 40 01 46
    EXPECT_EQ(nit->getTransportStreamCount(), 7);

    test::CaptureSubTables timePid(path, 0x0014);
    ReceiverProfile profile;
    // Calling front() on an empty vector is undefined, so the test stops here if the capture gave
    // no such section.
    ASSERT_FALSE(timePid.shortSections(0x70).empty());
    auto tdt = newTdtTotTable(timePid.shortSections(0x70).front(), &profile, 0x14);
    EXPECT_EQ(tdt->getYear(), 2019);
    EXPECT_EQ(tdt->getMonth(), 1);
    EXPECT_EQ(tdt->getDay(), 22);
    EXPECT_EQ(tdt->getHour(), 12);
    EXPECT_EQ(tdt->getMinute(), 51);
    ASSERT_FALSE(timePid.shortSections(0x73).empty());
    auto tot = newTdtTotTable(timePid.shortSections(0x73).front(), &profile, 0x14);
    EXPECT_EQ(tot->getTableId(), 0x73);
    // The offset entry is chosen by the receiver's country. Descriptor 0x58 is present, as the
    // next checks show, but it has no entry for GBR, so no offset is reported.
    EXPECT_FALSE(tot->hasLocalTimeOffset());  // a French offset only; the receiver is in GBR
    ASSERT_NE(tot->getDescriptorsByTag(0x58, -1), nullptr);
    EXPECT_EQ(tot->getDescriptorsByTag(0x58, -1)->remaining(), 1);
}

TEST(RealCaptureTables, UkTimeOffsetTable)
{
    const std::string path = capture("test-206.1.ts");
    SKIP_WITHOUT(path);
    test::CaptureSubTables timePid(path, 0x0014);
    ReceiverProfile profile;
    // The country is set before the table is built, because it decides which entry of the offset
    // descriptor is used.
    profile.setCountry(ReceiverProfile::kCountryGbr);
    ASSERT_FALSE(timePid.shortSections(0x73).empty());
    auto tot = newTdtTotTable(timePid.shortSections(0x73).front(), &profile, 0x14);
    EXPECT_EQ(tot->getYear(), 2020);
    EXPECT_EQ(tot->getMonth(), 12);
    EXPECT_EQ(tot->getDay(), 14);
    EXPECT_EQ(tot->getHour(), 11);
    ASSERT_TRUE(tot->hasLocalTimeOffset());
    EXPECT_STREQ(tot->getCountryCode(), "GBR");
    EXPECT_EQ(tot->getLocalTimeOffsetNow(), 0);  // winter time
    // Entry GBR: offset 00:00, time_of_change 0xE7A5 01:00:00 (2021-03-28), next offset 01:00.
    EXPECT_EQ(tot->getChangeYear(), 2021);
    EXPECT_EQ(tot->getChangeMonth(), 3);
    EXPECT_EQ(tot->getChangeDay(), 28);
    EXPECT_EQ(tot->getChangeHour(), 1);
    // Offsets are in seconds: 01:00 is 60 * 60 = 3600.
    EXPECT_EQ(tot->getNextTimeOffset(), 3600);
    EXPECT_GT(tot->getChangeSeconds(), tot->getUtcSeconds());
    // The same table for an Irish receiver takes the IRL entry of the same descriptor.
    profile.setCountry(ReceiverProfile::kCountryIrl);
    // The profile is shared by pointer, so its country changes after the last check on tot; those
    // checks hold whether a table reads the country when built or when asked.
    auto irish = newTdtTotTable(timePid.shortSections(0x73).front(), &profile, 0x14);
    ASSERT_TRUE(irish->hasLocalTimeOffset());
    EXPECT_STREQ(irish->getCountryCode(), "IRL");

    test::CaptureSubTables sdtPid(path, 0x0011);
    auto sdtSet = sdtPid.subTable(0x42, 0x1044);
    auto sdt = newSdtTable(sdtSet, nullptr);
    EXPECT_EQ(services(*sdt), (std::vector<Service>{{0x1100, 0x01, "BBC NEWS", ""}}));
}

}  // namespace
}  // namespace orv
