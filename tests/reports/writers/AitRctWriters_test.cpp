#include <gtest/gtest.h>

#include "engine/core/common/EngineSettings.h"
#include "engine/reports/writers/SITreeWriterFactory.h"
#include "engine/si/tables/AitTable.h"
#include "engine/si/tables/RctTable.h"
#include "tests/reports/TableFixtures.h"

namespace orv {
namespace {

using namespace orv::test;
using testing::expectGolden;
using testing::FixtureSections;
using testing::writtenOutline;

TEST(AitRctWriters, AitShowsItsDescriptorsInItsOwnTagSpace) {
    // Common loop: a private_data_specifier (no effect in an AIT) and a user-private tag.
    const Bytes common = concat({descriptor(0x5F, Bytes{0x00, 0x00, 0x23, 0x3A}), descriptor(0x86, Bytes{0x55})});
    const Bytes appDescriptors = descriptor(0x02, Bytes{0x00, 0x01, 0x00});
    Bytes body;
    putLoop(body, common);
    Bytes applications;
    put32(applications, 0x00000017);  // organisation_id
    put16(applications, 0x0001);      // application_id
    put8(applications, 0x01);         // application_control_code: autostart
    putLoop(applications, appDescriptors);
    putLoop(body, applications);
    SectionHeader header;
    header.tableId = 0x74;
    header.tableIdExtension = 0x8010;  // test application, application_type 0x0010
    header.version = 3;
    FixtureSections sections(0x0901, {longSection(header, body)});
    auto table = newAitTable(sections, nullptr);
    ASSERT_NE(table, nullptr);
    EngineSettings settings;
    SITreeWriterFactory factory(&settings);
    expectGolden("ait", writtenOutline(*factory.newAitWriter(table.get())));
}

// link_info without its length field: scheme 0x12, term 0x123, group 4, precedence 5.
Bytes linkInfo(uint8_t linkType, const Bytes& uri, const Bytes& locator, const std::vector<Bytes>& items) {
    Bytes link;
    put8(link, static_cast<uint32_t>(linkType << 4 | 0x01));
    put16(link, 0x2123);
    put8(link, 0x45);
    if (linkType == 0 || linkType == 2) {
        put8(link, static_cast<uint32_t>(uri.size()));
        putBytes(link, uri);
    }
    if (linkType == 1 || linkType == 2) putBytes(link, locator);
    put8(link, static_cast<uint32_t>(items.size()));
    for (const Bytes& item : items) putBytes(link, item);
    put16(link, 0x8000 | 3 << 12);  // default_icon_flag 1, icon_id 3, no descriptors
    return link;
}

TEST(AitRctWriters, RctLinksByTypeWithLocatorsAndPromotionalTexts) {
    const Bytes uri = {'c', 'r', 'i', 'd', ':', '/', '/', 'a', '\x01'};
    // identifier_type 1, inline_service 1: start_date 0x1FF, ts 0x0401, onid 0x0002, sid 0x1001,
    // start_time 0x1234, duration 0x0E10, event_id 0xBEEF.
    const Bytes inlineLocator = {0x57, 0xFC, 0x04, 0x01, 0x00, 0x02, 0x10, 0x01, 0x12, 0x34, 0x0E, 0x10, 0xBE, 0xEF};
    // identifier_type 0, scheduled_time_reliability 1, inline_service 0: triplet 0x3FF, start
    // and duration, early and late windows.
    const Bytes tripletLocator = {0x20, 0x03, 0xFF, 0x00, 0x10, 0x00, 0x20, 0x65};
    const Bytes english = concat({Bytes{'e', 'n', 'g', 5}, Bytes{'W', 'a', 't', 'c', 'h'}});
    const Bytes badCode = concat({Bytes{'f', 0x01, '\\', 2}, Bytes{'O', 'k'}});
    Bytes body;
    put16(body, 0x07D0);  // year_offset
    put8(body, 4);        // link_count
    for (const Bytes& link : {linkInfo(0, uri, {}, {english, badCode}), linkInfo(1, {}, inlineLocator, {}),
                              linkInfo(2, uri, tripletLocator, {}), linkInfo(3, {}, {}, {})}) {
        putLoop(body, link);
    }
    putLoop(body, {});
    SectionHeader header;
    header.tableId = 0x76;
    header.tableIdExtension = 0x1001;
    header.version = 1;
    FixtureSections sections(0x0A01, {longSection(header, body)});
    auto table = newRctTable(nullptr, sections, 7, nullptr);
    ASSERT_NE(table, nullptr);
    EngineSettings settings;
    SITreeWriterFactory factory(&settings);
    expectGolden("rct", writtenOutline(*factory.newRctWriter(table.get())));
}

}  // namespace
}  // namespace orv
