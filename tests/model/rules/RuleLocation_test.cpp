/*
 * Checks the text that names a finding's place: table, id, version, and optionally a loop,
 * service, event and descriptor. Most checks build a location from a bare table id and push values
 * in through its setters, because the same fields are worded differently for each kind of table.
 * The factory check goes the other way and takes the id and version from parsed PAT and PMT
 * sections. The strings are compared in full, so a change of wording, spacing or number base shows
 * up here.
 */
#include "engine/model/rules/RuleLocation.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/model/rules/RuleLocationFactory.h"
#include "engine/si/tables/PatTable.h"
#include "engine/si/tables/PmtTable.h"
#include "si/tables/TestSectionSet.h"
#include "support/SectionBuilder.h"

namespace orv {
namespace {

// The fields up to tag are inputs for the location; the four strings after them are the expected
// texts, from the shortest to the one that names a descriptor.
struct LocationCase {
    const char* what;
    uint8_t tableId;
    uint16_t id;
    uint8_t version;
    // Counted from zero, while the text counts from one: 1 gives "2nd Loop" for a PMT or NIT. An
    // SDT names the service instead, and a BAT, TDT, TOT, EIT or RCT prints no loop.
    int32_t loop;
    uint16_t serviceId;
    uint16_t eventId;
    // -1 stands for an ordinary descriptor. With 0x7F here and 0x08 as tag the text becomes
    // "Extension Descriptor(0x08)", so the number printed is still the one from tag.
    int32_t extensionTag;
    uint8_t tag;
    const char* tableName;
    const char* text;
    const char* loopText;
    const char* descriptorText;
};

TEST(RuleLocation, TextsByTableKind)
{
    // The id is printed in decimal for a PMT, EIT or RCT and in hex for an SDT, NIT or BAT; a TDT
    // or TOT shows neither id nor version. An EIT already has its event in the plain text, so its
    // loop text is the same string.
    const LocationCase cases[] = {
        {"PMT second loop", 0x02, 3, 1, 1, 0, 0, -1, 0x52, "PMT", "PMT program 3 (ver1)", "PMT program 3 (ver1) 2nd Loop",
         "PMT program 3 (ver1) 2nd Loop Descriptor(0x52)"},
        {"PMT first loop", 0x02, 3, 1, 0, 0, 0, -1, 0x09, "PMT", "PMT program 3 (ver1)", "PMT program 3 (ver1) 1st Loop",
         "PMT program 3 (ver1) 1st Loop Descriptor(0x09)"},
        {"SDT other service", 0x42, 0x0004, 2, 0, 17, 0, -1, 0x48, "SDT", "SDT 0x0004 (ver2)",
         "SDT 0x0004 (ver2) service 17", "SDT 0x0004 (ver2) service 17 Descriptor(0x48)"},
        {"NIT other", 0x40, 0x3001, 5, 1, 0, 0, -1, 0x41, "NIT", "NIT 0x3001 (ver5)", "NIT 0x3001 (ver5) 2nd Loop",
         "NIT 0x3001 (ver5) 2nd Loop Descriptor(0x41)"},
        {"BAT", 0x4A, 0x1001, 0, 0, 0, 0, -1, 0x41, "BAT", "BAT 0x1001 (ver0)", "BAT 0x1001 (ver0)",
         "BAT 0x1001 (ver0) Descriptor(0x41)"},
        {"TDT", 0x70, 0, 0, 0, 0, 0, -1, 0x58, "TDT", "TDT", "TDT", "TDT Descriptor(0x58)"},
        {"TOT", 0x73, 0, 0, 0, 0, 0, -1, 0x58, "TOT", "TOT", "TOT", "TOT Descriptor(0x58)"},
        {"EIT p/f event", 0x4E, 5, 0, 0, 0, 0, -1, 0x4D, "EITpf", "EITpf service 5 (ver0) event 0",
         "EITpf service 5 (ver0) event 0", "EITpf service 5 (ver0) event 0 Descriptor(0x4D)"},
        {"EIT schedule event", 0x50, 5, 3, 0, 0, 812, -1, 0x4D, "EITsch", "EITsch service 5 (ver3) event 812",
         "EITsch service 5 (ver3) event 812", "EITsch service 5 (ver3) event 812 Descriptor(0x4D)"},
        {"RCT", 0x76, 9, 4, 0, 0, 0, -1, 0x7F, "RCT", "RCT service 9 (ver4)", "RCT service 9 (ver4)",
         "RCT service 9 (ver4) Descriptor(0x7F)"},
        {"extension descriptor", 0x40, 0x3001, 1, 0, 0, 0, 0x7F, 0x08, "NIT", "NIT 0x3001 (ver1)",
         "NIT 0x3001 (ver1) 1st Loop", "NIT 0x3001 (ver1) 1st Loop Extension Descriptor(0x08)"},
    };
    for (const LocationCase& c : cases) {
        // All three setters run for every kind of table, so a value that does not apply must stay
        // out of the text. An EIT takes its service from the id: service 5 is printed although
        // serviceId is 0.
        auto location = newRuleLocation(c.tableId, c.id, c.version);
        location->setLoop(c.loop);
        location->setServiceId(c.serviceId);
        location->setEventId(c.eventId);
        EXPECT_STREQ(location->getTableName(), c.tableName) << c.what;
        EXPECT_STREQ(location->getText(), c.text) << c.what;
        EXPECT_STREQ(location->getLoopText(), c.loopText) << c.what;
        EXPECT_STREQ(location->getDescriptorText(c.extensionTag, c.tag), c.descriptorText) << c.what;
    }
}

TEST(RuleLocation, SettersShowInTextsAndReadBack)
{
    // The return values differ: setLoop and setSecondaryId hand back the new value, setFlag and
    // setVersion return 0. The location starts at version 0 without an event, and its text must
    // follow the later calls to "(ver2) event 44".
    auto location = newRuleLocation(0x4E, 5, 0);
    EXPECT_EQ(location->setLoop(7), 7);
    EXPECT_EQ(location->setSecondaryId(0x1234), 0x1234);
    EXPECT_EQ(location->setFlag(9), 0);
    EXPECT_EQ(location->setVersion(2), 0);
    location->setEventId(44);
    EXPECT_EQ(location->getSecondaryId(), 0x1234);
    EXPECT_EQ(location->getFlag(), 9);
    EXPECT_EQ(location->getVersion(), 2);
    EXPECT_STREQ(location->getText(), "EITpf service 5 (ver2) event 44");
}

TEST(RuleLocation, TextsAreCutTo127Characters)
{
    // The id and service id are at the 16-bit maximum, and 31 is the highest value the five-bit
    // version_number can hold.
    auto location = newRuleLocation(0x42, 0xFFFF, 31);
    location->setServiceId(65535);
    const char* text = location->getDescriptorText(1000000000, 0xFF);
    EXPECT_LE(std::string(text).size(), 127u);
}

TEST(RuleLocationFactory, PatAndPmtLocationsFromTheirTables)
{
    auto factory = newRuleLocationFactory();
    // A null table gives a null location and not an empty one, so a caller has to test the result
    // before using it.
    EXPECT_EQ(factory->forPat(nullptr), nullptr);
    EXPECT_EQ(factory->forPmt(nullptr), nullptr);

    // One header serves both tables. Its version must be set before each section is built: 6 goes
    // into the PAT, then 1 into the PMT, and the expected texts tell them apart.
    test::SectionHeader header;
    header.version = 6;
    test::TestSectionSet patSections(0, {test::pat(0x0815, {{0, 0x10}, {1, 0x100}}, header)});
    PatTable pat(patSections);
    auto patLocation = factory->forPat(&pat);
    ASSERT_NE(patLocation, nullptr);
    EXPECT_STREQ(patLocation->getText(), "PAT 0x0815 (ver6)");
    EXPECT_STREQ(patLocation->getLoopText(), "PAT 0x0815 (ver6)");

    header.version = 1;
    test::TestSectionSet pmtSections(0x100, {test::pmt(3, 0x101, {}, {{0x02, 0x101}}, header)});
    PmtTable pmt(pmtSections, nullptr);
    auto pmtLocation = factory->forPmt(&pmt);
    ASSERT_NE(pmtLocation, nullptr);
    EXPECT_EQ(pmtLocation->getTableId(), 0x02);
    EXPECT_STREQ(pmtLocation->getText(), "PMT program 3 (ver1)");
}

}  // namespace
}  // namespace orv
