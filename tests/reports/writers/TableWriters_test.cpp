/*
 * Builds SI sections by hand, parses them into tables and checks the tree that the matching writer
 * makes of each. The bytes mostly pass through a fixture store to a table function, and the shared
 * factory then makes a writer from a plain pointer to the table, so the table's owner has to live
 * until the writer has run. Full trees are compared with golden outlines; smaller points are
 * checked on the start of an outline, on a fragment of it, or on the icon ids of the opened
 * elements.
 */
#include <gtest/gtest.h>

#include "engine/core/common/EngineSettings.h"
#include "engine/reports/writers/SITreeWriterFactory.h"
#include "engine/si/tables/CatTable.h"
#include "engine/si/tables/EitTable.h"
#include "engine/si/tables/NitTable.h"
#include "engine/si/tables/PatTable.h"
#include "engine/si/tables/PmtTable.h"
#include "engine/si/tables/SdtTable.h"
#include "engine/si/tables/TdtTotTable.h"
#include "tests/reports/TableFixtures.h"

namespace orv {
namespace {

using namespace orv::test;
using testing::expectGolden;
using testing::FixtureEitSections;
using testing::FixtureSections;
using testing::OutlineTreeDoc;
using testing::writtenOutline;

// GoogleTest makes a new object of this class for each test, so a setting changed in one would not
// carry over to the next.
class TableWriters : public ::testing::Test {
protected:
    EngineSettings settings;
    // Has to stay below settings: members are built in the order of declaration, and the factory
    // is given the address of settings.
    SITreeWriterFactory factory{&settings};
};

TEST_F(TableWriters, PatListsNetworkEntryButDoesNotCountIt) {
    SectionHeader header;
    header.version = 3;
    // In a PAT, program number 0 gives the network PID rather than a PMT. The table thus has two
    // entries but one program to count, 4171.
    FixtureSections sections(0x0000, {pat(0x1004, {{0, 0x10}, {4171, 0x100}}, header)});
    auto table = newPatTable(sections);
    ASSERT_NE(table, nullptr);
    TreeWriterPtr writer = factory.newPatWriter(table.get());
    ASSERT_NE(writer, nullptr);
    expectGolden("pat", writtenOutline(*writer));
    EXPECT_EQ(writer->write(nullptr), 0);
    // A null table gives no writer at all, so a caller has to test the result before using it.
    EXPECT_EQ(factory.newPatWriter(nullptr), nullptr);
}

TEST_F(TableWriters, CatWithCaDescriptors) {
    SectionHeader header;
    header.version = 1;
    FixtureSections sections(0x0001, {cat(concat({caDescriptor(0x0500, 0x1FF), caDescriptor(0x1811, 0x200)}), header)});
    auto table = newCatTable(sections, nullptr);
    ASSERT_NE(table, nullptr);
    expectGolden("cat", writtenOutline(*factory.newCatWriter(table.get())));
}

TEST_F(TableWriters, PmtProgramAttributeComesFirstAndStreamsCarryIcons) {
    SectionHeader header;
    header.version = 7;
    const Bytes subtitling = descriptor(0x59, Bytes{'e', 'n', 'g', 0x10, 0x00, 0x01, 0x00, 0x02});
    // After the language, 0x09 splits into five bits of teletext type, 1, and three bits of
    // magazine, 1. With page number 0x00 that is page 100.
    const Bytes teletext = descriptor(0x56, Bytes{'e', 'n', 'g', 0x09, 0x00});
    const Bytes appSignalling = descriptor(0x6F, Bytes{0x00, 0x10, 0x01});
    FixtureSections sections(0x0100, {pmt(4171, 0x101, caDescriptor(0x0500, 0x120),
                                          {{0x02, 0x101, {}},
                                           {0x06, 0x102, concat({subtitling, teletext})},
                                           {0x06, 0x103, teletext},
                                           {0x05, 0x104, appSignalling},
                                           {0x0B, 0x105, {}}},
                                          header)});
    auto table = newPmtTable(sections, nullptr);
    ASSERT_NE(table, nullptr);
    TreeWriterPtr writer = factory.newPmtWriter(table.get());
    expectGolden("pmt", writtenOutline(*writer));

    // The same writer runs a second time, into a tree whose opened list keeps the icon id of every
    // element.
    OutlineTreeDoc tree;
    writer->write(&tree);
    std::vector<int32_t> esIcons;
    for (const auto& opened : tree.opened) {
        // Other elements have icons too, the root for one, so only the streams are picked out.
        if (opened.name == "ES") esIcons.push_back(opened.iconId);
    }
    ASSERT_EQ(esIcons.size(), 5u);
    // Video; subtitling wins over teletext; teletext; application signalling; a DSM-CC stream type.
    EXPECT_EQ(esIcons, (std::vector<int32_t>{3, 5, 6, 7, 7}));
    EXPECT_EQ(tree.opened.front().iconId, 1);
}

// Every row becomes one stream of a single PMT, and the icons are compared as one list in stream
// order. A stream that is lost, added or moved therefore fails the test just as a wrong icon does.
TEST_F(TableWriters, PmtStreamIconsSayWhatTheClassifierSees) {
    const Bytes teletext = descriptor(0x56, Bytes{'e', 'n', 'g', 0x09, 0x00});
    const Bytes subtitling = descriptor(0x59, Bytes{'e', 'n', 'g', 0x10, 0x00, 0x01, 0x00, 0x02});
    struct IconCase {
        uint8_t streamType;
        Bytes descriptors;
        int32_t icon;
    };
    // Stream type 0x06 stands in five rows with the icons 3, 4, 5, 6 and 12: for private PES data
    // the descriptors decide, and 12 is what remains when there are none.
    const IconCase cases[] = {
        {0x02, {}, 3},                                          // MPEG-2 video
        {0x1B, {}, 3},                                          // AVC video
        {0x24, {}, 3},                                          // HEVC video
        {0x06, descriptor(0x05, Bytes{'H', 'E', 'V', 'C'}), 3},  // HEVC registered on private PES
        {0x03, teletext, 4},                                    // audio wins over teletext
        {0x11, {}, 4},                                          // AAC LATM
        {0x06, descriptor(0x6A, Bytes{0x00}), 4},               // AC-3
        {0x06, concat({subtitling, teletext}), 5},
        {0x06, descriptor(0x45, Bytes{0x04, 0x01, 0x15}), 6},   // VBI data
        {0x05, descriptor(0x74, Bytes{}), 7},                   // related content
        {0x0D, {}, 7},
        {0x06, {}, 12},
    };
    std::vector<test::PmtStream> streams;
    std::vector<int32_t> expected;
    // Gives each stream its own PID, 0x200 to 0x20B for the twelve rows.
    uint16_t pid = 0x200;
    for (const IconCase& c : cases) {
        streams.push_back({c.streamType, pid++, c.descriptors});
        expected.push_back(c.icon);
    }
    FixtureSections sections(0x0100, {pmt(7, 0x1FFF, {}, streams)});
    auto table = newPmtTable(sections, nullptr);
    ASSERT_NE(table, nullptr);
    OutlineTreeDoc tree;
    factory.newPmtWriter(table.get())->write(&tree);
    std::vector<int32_t> icons;
    for (const auto& opened : tree.opened) {
        if (opened.name == "ES") icons.push_back(opened.iconId);
    }
    EXPECT_EQ(icons, expected);
}

TEST_F(TableWriters, SdtActualAndOtherWithServices) {
    SectionHeader header;
    header.version = 2;
    const std::vector<test::SdtService> services = {
        {0x0101, true, true, 4, false, serviceDescriptor(0x01, "Provider", "One")},
        {0x0102, false, true, 1, true, {}},
    };
    FixtureSections actual(0x0011, {sdt(true, 0x1004, 0x233A, services, header)});
    auto actualTable = newSdtTable(actual, nullptr);
    ASSERT_NE(actualTable, nullptr);
    expectGolden("sdt", writtenOutline(*factory.newSdtWriter(actualTable.get())));

    // Reuses the second service, which has no descriptors. Passing false makes this the table for
    // another transport stream, with id 0x46.
    FixtureSections other(0x0011, {sdt(false, 0x2004, 0x233A, {services[1]}, header)});
    auto otherTable = newSdtTable(other, nullptr);
    OutlineTreeDoc tree;
    factory.newSdtWriter(otherTable.get())->write(&tree);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the outline begins with this text.
    EXPECT_EQ(tree.outline.rfind("SDTo\n  TableId: 0x46\n", 0), 0u) << tree.outline;
}

TEST_F(TableWriters, NitAndBatWithTransportStreamLoops) {
    SectionHeader header;
    header.version = 5;
    // The service list descriptor holds two entries of three bytes: service 0x0101 of type 1 and
    // service 0x0102 of type 2. The NIT and the BAT below both use this list of streams.
    const std::vector<test::TransportStreamEntry> streams = {
        {0x1004, 0x233A, descriptor(0x41, Bytes{0x01, 0x01, 0x01, 0x01, 0x02, 0x02})},
        {0x2004, 0x233A, {}},
    };
    FixtureSections nitActual(0x0010, {nit(true, 0x3005, networkNameDescriptor("Net"), streams, header)});
    auto nitTable = newNitTable(nitActual, nullptr, nullptr);
    ASSERT_NE(nitTable, nullptr);
    expectGolden("nit", writtenOutline(*factory.newNitWriter(nitTable.get())));

    FixtureSections nitOther(0x0010, {nit(false, 0x3006, {}, {streams[1]}, header)});
    auto otherTable = newNitTable(nitOther, nullptr, nullptr);
    OutlineTreeDoc tree;
    factory.newNitWriter(otherTable.get())->write(&tree);
    EXPECT_EQ(tree.outline.rfind("NITo\n  TableId: 0x41\n", 0), 0u) << tree.outline;

    // BAT sections travel on PID 0x0011 like the SDT; the table id tells them apart.
    FixtureSections batSections(0x0011, {bat(0x0BB8, descriptor(0x47, Bytes{'B', 'q'}), streams, header)});
    auto batTable = newBatTable(batSections, nullptr);
    ASSERT_NE(batTable, nullptr);
    expectGolden("bat", writtenOutline(*factory.newBatWriter(batTable.get())));
}

// In the standard a TDT section carries the UTC time and nothing after it, while a TOT adds a
// descriptor loop and a CRC. One table function and one writer serve both, so the two outlines
// share a shape.
TEST_F(TableWriters, TdtHasEmptyLoopAndNoCrcTotHasBoth) {
    const uint64_t utc = utcTime(2019, 1, 22, 12, 51, 7);
    const Bytes tdtSection = tdt(utc);
    auto tdtTable = newTdtTotTable(tdtSection, nullptr, 0x0014);
    ASSERT_NE(tdtTable, nullptr);
    expectGolden("tdt", writtenOutline(*factory.newTimeTableWriter(tdtTable.get())));

    // Local time offset for FRA: the low bit of 0x02 is 0, so the offset of 01:00 is ahead of UTC.
    // The change date 0xE45B is day 58459 of the Modified Julian Date, 7 December 2018, at
    // 01:00:00, and the offset after it is 02:00.
    const Bytes offset = descriptor(0x58, Bytes{'F', 'R', 'A', 0x02, 0x01, 0x00, 0xE4, 0x5B, 0x01, 0x00, 0x00, 0x02, 0x00});
    const Bytes totSection = tot(utc, offset);
    auto totTable = newTdtTotTable(totSection, nullptr, 0x0014);
    ASSERT_NE(totTable, nullptr);
    expectGolden("tot", writtenOutline(*factory.newTimeTableWriter(totTable.get())));
}

TEST_F(TableWriters, EitScheduleEventsKeepTheirOwnTableIdsAndDurations) {
    SectionHeader first;
    first.version = 4;
    SectionHeader second;
    second.version = 9;
    // The duration field has two BCD digits each for hours, minutes and seconds, so 100 hours lies
    // just past 99, the most that two decimal digits can say.
    const test::EitEvent longEvent{0x0102, utcTime(2019, 1, 22, 6, 0, 0), bcdDuration(100, 2, 3), 4, false,
                             shortEventDescriptor("fra", "Journal", "")};
    // Starts at 23:59:01 and lasts 59 seconds, so it ends exactly at midnight, on the following
    // day.
    const test::EitEvent shortEvent{0x0103, utcTime(2019, 1, 23, 23, 59, 1), bcdDuration(0, 0, 59), 1, true, {}};
    // Both sections belong to the schedule of one service but differ in table id, 0x50 and 0x51,
    // and in version, 4 and 9. This is what lets the golden outline show whether an event keeps
    // the table id of its own section.
    FixtureEitSections store(0x0012, 2,
                             {eit(0x50, 0x0101, 0x1004, 0x233A, {longEvent}, first),
                              eit(0x51, 0x0101, 0x1004, 0x233A, {shortEvent}, second)});
    // The ids go in here in the reverse order of eit() above, which takes 0x0101 first and 0x233A
    // last. All are plain integers, so the compiler would not notice a swap.
    auto table = newEitTable(store, 0x233A, 0x1004, 0x0101, 1);
    ASSERT_NE(table, nullptr);
    expectGolden("eit-schedule", writtenOutline(*factory.newEitWriter(table.get())));
}

TEST_F(TableWriters, EitRootAndClassificationByKind) {
    // kind only separates present/following, 0, from schedule, 1, whereas lastKind numbers all
    // four pairings of these with actual and other, from 0 to 3.
    struct Case {
        uint8_t tableId;
        uint8_t lastKind;
        uint8_t kind;
        const char* start;
    };
    const Case cases[] = {
        {0x4E, 0, 0, "EITpf\n  Classification: ActualTs\n"},
        {0x4F, 1, 0, "EITpfo\n  Classification: OtherTs\n"},
        {0x50, 2, 1, "EITsch\n  Classification: ActualTs\n"},
        {0x60, 3, 1, "EITscho\n  Classification: OtherTs\n"},
    };
    for (const Case& c : cases) {
        FixtureEitSections store(0x0012, c.lastKind, {eit(c.tableId, 0x0101, 0x1004, 0x233A, {})});
        auto table = newEitTable(store, 0x233A, 0x1004, 0x0101, c.kind);
        OutlineTreeDoc tree;
        factory.newEitWriter(table.get())->write(&tree);
        EXPECT_EQ(tree.outline.rfind(c.start, 0), 0u) << tree.outline;
        // The section has no events, yet the loop element is written, and the CRC line follows it
        // directly.
        EXPECT_NE(tree.outline.find("  EventLoop\n  CRC: OK\n"), std::string::npos) << tree.outline;
    }
}

}  // namespace
}  // namespace orv
