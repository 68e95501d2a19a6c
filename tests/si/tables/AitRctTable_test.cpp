/*
 * Tests the AIT and RCT table classes by building sections byte by byte, handing them over in a
 * TestSectionSet and reading the fields back. A table is built over a set and then walked through
 * its loop object, whose entries lead on to descriptors, locators and texts. The well-formed cases
 * check the decoded values; the others alter a length or cut the bytes and check what is still
 * read. RctTable also takes a StreamTimeHolder pointer, which may be null.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/common/StreamTimeHolder.h"
#include "engine/si/tables/AitTable.h"
#include "engine/si/tables/RctTable.h"
#include "tests/si/tables/RctFixtures.h"
#include "tests/si/tables/TestSectionSet.h"
#include "tests/support/SectionBuilder.h"

namespace orv {
namespace {

using test::Bytes;
using test::linkInfo;
using test::promotionalItem;
using test::rct;

// ---------------------------------------------------------------------------------------------
// AIT

struct Application {
    uint32_t organisationId;
    uint16_t applicationId;
    uint8_t controlCode;
    Bytes descriptors;
};

// Builds one AIT section: the common descriptors, then the application loop, both behind a length
// field. The loop is assembled separately because its length has to be written in front of it.
Bytes ait(uint16_t applicationType, bool test, const Bytes& common, const std::vector<Application>& apps,
          uint8_t sectionNumber = 0, uint8_t lastSectionNumber = 0)
{
    Bytes body;
    test::putLoop(body, common);
    Bytes loop;
    for (const Application& app : apps) {
        test::put32(loop, app.organisationId);
        test::put16(loop, app.applicationId);
        test::put8(loop, app.controlCode);
        test::putLoop(loop, app.descriptors);
    }
    test::putLoop(body, loop);
    test::SectionHeader header;
    header.tableId = 0x74;
    // Bit 15 carries the test flag and the bits below it the application type: true with 0x0010
    // gives 0x8010. The type must stay below 0x8000, or it would set the flag itself.
    header.tableIdExtension = static_cast<uint16_t>((test ? 0x8000 : 0) | applicationType);
    header.version = 3;
    header.sectionNumber = sectionNumber;
    header.lastSectionNumber = lastSectionNumber;
    return test::longSection(header, body);
}

TEST(AitTable, ApplicationsAndRawDescriptors)
{
    const Bytes transportProtocol = test::descriptor(0x02, Bytes{0x00, 0x01, 0x00});
    const Bytes appName = test::descriptor(0x01, Bytes{'e', 'n', 'g', 3, 'A', 'p', 'p'});
    test::TestSectionSet set(0x0901, {ait(0x0010, true, transportProtocol,
                                          {{0x00000017, 0x0001, 1, appName}, {0x00000018, 0x0002, 2, {}}})});
    AitTable table(set, nullptr);
    EXPECT_EQ(table.getPid(), 0x0901);
    EXPECT_EQ(table.getTableId(), 0x74);
    EXPECT_EQ(table.getVersionNumber(), 3);
    EXPECT_EQ(table.getSectionCount(), 1);
    EXPECT_EQ(table.isTestApplication(), 1);
    EXPECT_EQ(table.getApplicationType(), 0x0010);
    EXPECT_EQ(table.getApplicationCount(), 2);
    EXPECT_EQ(table.clone(), nullptr);

    DescriptorIterator* common = table.getCommonDescriptors();
    ASSERT_NE(common, nullptr);
    EXPECT_EQ(common->remaining(), 1);
    DescriptorAccessor* raw = common->next();
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->getTag(), 0x02);

    // The filtered walk tells presence and count: remaining() reports the one match, yet next()
    // gives null. With no match the call itself returns null instead of an empty iterator.
    DescriptorIterator* byTag = table.getCommonDescriptorsByTag(0x02, -1);
    ASSERT_NE(byTag, nullptr);
    EXPECT_EQ(byTag->remaining(), 1);
    EXPECT_EQ(byTag->next(), nullptr) << "filtered walks yield no typed accessor";
    EXPECT_EQ(table.getCommonDescriptorsByTag(0x7F, -1), nullptr);

    auto* loop = table.getApplicationLoop();
    AitApplication* first = loop->next();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getOrganisationId(), 0x17u);
    EXPECT_EQ(first->getApplicationId(), 1);
    EXPECT_EQ(first->getApplicationControlCode(), 1);
    // An entry's bytes hold neither this flag nor the type checked next; both must come from the
    // 0x8010 in the section header.
    EXPECT_EQ(first->isTestApplication(), 1);
    EXPECT_EQ(first->getApplicationType(), 0x0010);
    DescriptorIterator* descriptors = first->getDescriptors();
    ASSERT_NE(descriptors, nullptr);
    DescriptorAccessor* name = descriptors->next();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getTag(), 0x01);
    AitApplication* second = loop->next();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getApplicationId(), 2);
    // An empty descriptor loop gives null, not an iterator with nothing left, so the pointer needs
    // a check before use.
    EXPECT_EQ(second->getDescriptors(), nullptr);
    EXPECT_FALSE(loop->hasNext());
}

// The applications before it are read, and the overrun is named; the one that runs past is not.
TEST(AitTable, AnApplicationRunningPastTheLoopIsNamedAndNotRead)
{
    Bytes section = ait(0x0010, false, {}, {{1, 1, 1, {}}, {2, 2, 1, {}}});
    // Second application's descriptors loop length (last entry, before the CRC) claims 0x20 bytes.
    section[section.size() - 4 - 2] = 0xF0;
    // Together with the 0xF0 before it, this is a 12-bit length of 0x020 behind four upper bits.
    // The entry has no descriptors and the loop ends right here, so 32 bytes are claimed and 0 are
    // left.
    section[section.size() - 4 - 1] = 0x20;
    test::fixCrc(section);
    test::TestSectionSet set(0x100, {section});
    AitTable table(set, nullptr);
    EXPECT_EQ(table.getApplicationCount(), 1);
    auto* loop = table.getApplicationLoop();
    AitApplication* first = loop->next();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getApplicationId(), 1);
    EXPECT_FALSE(loop->hasNext());
    ASSERT_TRUE(table.lengthOverrun());
    EXPECT_STREQ(table.lengthOverrun()->field, "application_descriptors_loop_length");
    EXPECT_STREQ(table.lengthOverrun()->entry, "application_id");
    EXPECT_EQ(table.lengthOverrun()->entryValue, 2u);
    EXPECT_EQ(table.lengthOverrun()->claimed, 0x20u);
    EXPECT_EQ(table.lengthOverrun()->left, 0u);
}

TEST(AitTable, ShortAndOverlongSectionsAreRefused)
{
    const Bytes good = ait(0x0010, false, {}, {{1, 1, 1, {}}});
    // The good section is 25 bytes: 8 of header, two 2-byte loop lengths, a 9-byte application and
    // 4 of CRC. Cut to 11 it ends inside the second loop length; cut to 24 it lacks one byte of
    // what it declares.
    test::TestSectionSet set(0x100, {test::truncated(good, 11), test::truncated(good, good.size() - 1)});
    AitTable table(set, nullptr);
    EXPECT_EQ(table.getSectionCount(), 0);
    EXPECT_EQ(table.getApplicationCount(), 0);
    EXPECT_TRUE(table.isValid());
}

// ---------------------------------------------------------------------------------------------
// RCT

TEST(RctTable, LinkTypesLocatorsAndPromotionalTexts)
{
    const Bytes uri = {'c', 'r', 'i', 'd', ':', '/', '/', 'a', '/', 'b'};
    // identifier_type 1, inline_service 1, start_date 0x1FF, ts 0x0401, onid 0x0002, sid 0x1001,
    // start_time 0x1234, duration 0x0E10, event_id 0xBEEF.
    const Bytes inlineLocator = {0x57, 0xFC, 0x04, 0x01, 0x00, 0x02, 0x10, 0x01, 0x12, 0x34, 0x0E, 0x10, 0xBE, 0xEF};
    // identifier_type 0, inline_service 0, triplet 0x3FF, start/duration, early/late windows.
    const Bytes tripletLocator = {0x20, 0x03, 0xFF, 0x00, 0x10, 0x00, 0x20, 0x65};
    const Bytes linkDescriptor = test::descriptor(0x4A, Bytes(7, 0));
    // The three links cover three forms: type 0 has a URI alone, type 1 a locator alone and type 2
    // both. The second also gets an icon id and a descriptor.
    test::TestSectionSet set(
        0x0A01,
        {rct(0x1001,
             {linkInfo(0, uri, {}, {promotionalItem("eng", "Watch"), promotionalItem("fra", "Regardez ici")}),
              linkInfo(1, {}, inlineLocator, {}, 5, linkDescriptor), linkInfo(2, uri, tripletLocator, {})},
             test::descriptor(0x80, Bytes{1}))});
    StreamTimeHolder time;
    time.set(12345);
    // The program number comes from the caller and is separate from the service id, which is read
    // from the section: 7 against 0x1001.
    RctTable table(&time, set, 0x0007, nullptr);
    EXPECT_EQ(table.getStreamTime(), 12345u);
    EXPECT_EQ(table.getProgramNumber(), 7);
    EXPECT_EQ(table.getServiceId(), 0x1001);
    EXPECT_EQ(table.getYearOffset(), 2000);
    EXPECT_EQ(table.getLinkCount(), 3);
    EXPECT_EQ(table.getTableIdExtensionFlag(), 0);
    ASSERT_NE(table.getDescriptorsByTag(-1, -1), nullptr);
    EXPECT_EQ(table.getDescriptorsByTag(0x7F, -1), nullptr);

    auto* loop = table.getLinkLoop();
    RctLink* link = loop->next();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->getLinkType(), 0);
    // None of the next four values is passed to linkInfo above; they come from the fixture, so a
    // change there must be matched here.
    EXPECT_EQ(link->getHowRelatedSchemeId(), 0x12);
    EXPECT_EQ(link->getTermId(), 0x123);
    EXPECT_EQ(link->getGroupId(), 4);
    EXPECT_EQ(link->getPrecedence(), 5);
    uint16_t length = 0;
    const uint8_t* bytes = link->getMediaUri(length);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(bytes, bytes + length), "crid://a/b");
    EXPECT_EQ(link->getDvbBinaryLocator(), nullptr);
    std::vector<std::string> texts;
    // hasPromotionalText() must drive this walk. The result of nextPromotionalText() cannot end
    // it, for it is false even after the first text, when the French one is still to come.
    while (link->hasPromotionalText()) {
        char language[4] = {};
        EXPECT_EQ(link->getPromotionalTextLanguage(language), 0);
        DvbString* text = link->getPromotionalText();
        ASSERT_NE(text, nullptr);
        texts.push_back(std::string(language) + ":" + text->getText());
        EXPECT_FALSE(link->nextPromotionalText());
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"eng:Watch", "fra:Regardez ici"}));
    char language[4] = {};
    EXPECT_EQ(link->getPromotionalTextLanguage(language), -1);
    EXPECT_TRUE(link->isDefaultIcon() == false);

    link = loop->next();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->getLinkType(), 1);
    EXPECT_EQ(link->getMediaUri(length), nullptr);
    DvbBinaryLocator* locator = link->getDvbBinaryLocator();
    ASSERT_NE(locator, nullptr);
    // In bits, 0x57 0xFC is 01 0 1 0 111111111 00: identifier_type 1, a bit not checked here,
    // inline_service 1, another such bit, nine bits of start_date and two left over.
    EXPECT_EQ(locator->getIdentifierType(), 1);
    EXPECT_EQ(locator->getInlineService(), 1);
    EXPECT_EQ(locator->getStartDate(), 0x1FF);
    EXPECT_EQ(locator->getTransportStreamId(), 0x0401);
    EXPECT_EQ(locator->getOriginalNetworkId(), 0x0002);
    EXPECT_EQ(locator->getServiceId(), 0x1001);
    EXPECT_EQ(locator->getStartTime(), 0x1234);
    EXPECT_EQ(locator->getDuration(), 0x0E10);
    EXPECT_EQ(locator->getEventId(), 0xBEEF);
    EXPECT_EQ(locator->getDvbServiceTripletId(), 0xFF);
    EXPECT_EQ(link->getIconId(), 5);
    DescriptorIterator* descriptors = link->getDescriptorsByTag(-1, -1);
    ASSERT_NE(descriptors, nullptr);
    EXPECT_EQ(descriptors->remaining(), 1);
    EXPECT_FALSE(link->hasPromotionalText());

    link = loop->next();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->getLinkType(), 2);
    ASSERT_NE(link->getMediaUri(length), nullptr);
    locator = link->getDvbBinaryLocator();
    ASSERT_NE(locator, nullptr);
    EXPECT_EQ(locator->getInlineService(), 0);
    // 0x20 0x03 0xFF ends in ten set bits, the triplet id. It stands in place of the three inline
    // ids, so the transport stream id asked for next reads 0.
    EXPECT_EQ(locator->getDvbServiceTripletId(), 0x3FF);
    EXPECT_EQ(locator->getTransportStreamId(), 0);
    EXPECT_EQ(locator->getStartTime(), 0x0010);
    EXPECT_EQ(locator->getDuration(), 0x0020);
    // Both windows share the last byte: 0x65 is 011 00101, so the top three bits give 3 and the
    // low five give 5.
    EXPECT_EQ(locator->getEarlyStartWindow(), 3);
    EXPECT_EQ(locator->getLateEndWindow(), 5);
    EXPECT_EQ(link->getDescriptorsByTag(-1, -1), nullptr);
    EXPECT_FALSE(loop->hasNext());

    std::unique_ptr<TableObject> copy = table.clone();
    auto* rctCopy = dynamic_cast<RctTable*>(copy.get());
    ASSERT_NE(rctCopy, nullptr);
    EXPECT_EQ(rctCopy->getLinkCount(), 3);
    EXPECT_EQ(rctCopy->getLinkLoop()->next()->getLinkType(), 0);
}

// Hostile lengths: whatever a corrupt RCT claims, nothing is read past its bytes (ASan checks).
TEST(RctTable, HostileLengthsStayInsideTheSection)
{
    const Bytes base = rct(0x1001, {linkInfo(0, Bytes(10, 'u'), {}, {promotionalItem("eng", "Text")}),
                                    linkInfo(2, Bytes(3, 'v'), Bytes{0x50, 0x00}, {})},
                           {});
    // Every byte of the section set to a few hostile values in turn, and every truncation.
    size_t tables = 0;
    // Starts after the 8 header bytes and stops before the 4-byte CRC. The CRC is then recomputed,
    // so the altered byte stays the one fault.
    for (size_t at = 8; at + 4 < base.size(); ++at) {
        for (uint8_t value : {uint8_t{0x00}, uint8_t{0x3F}, uint8_t{0xFF}}) {
            Bytes section = base;
            section[at] = value;
            test::fixCrc(section);
            test::TestSectionSet set(0x0A01, {section});
            RctTable table(nullptr, set, 1, nullptr);
            auto* loop = table.getLinkLoop();
            while (loop->hasNext()) {
                RctLink* link = loop->next();
                if (link == nullptr)
                    continue;
                uint16_t length = 0;
                if (const uint8_t* uri = link->getMediaUri(length); uri != nullptr && length > 0) {
                    // Touching the last byte of the claimed range makes a length that is too long
                    // show up as a bad read; volatile keeps the compiler from dropping the access.
                    volatile uint8_t sink = uri[length - 1];
                    (void)sink;
                }
                if (DvbBinaryLocator* locator = link->getDvbBinaryLocator())
                    (void)locator->getEventId();
                // If a corrupt count kept the texts from ending, the test would hang; the cap of
                // 100 steps stops the walk.
                int guard = 0;
                while (link->hasPromotionalText() && guard++ < 100) {
                    if (DvbString* text = link->getPromotionalText())
                        (void)text->getText();
                    link->nextPromotionalText();
                }
                if (DescriptorIterator* it = link->getDescriptorsByTag(-1, -1))
                    while (it->hasNext())
                        it->next();
            }
            ++tables;
        }
    }
    for (size_t n = 0; n <= base.size(); ++n) {
        test::TestSectionSet set(0x0A01, {test::truncated(base, n)});
        RctTable table(nullptr, set, 1, nullptr);
        auto* loop = table.getLinkLoop();
        while (loop->hasNext())
            loop->next();
    }
    EXPECT_GT(tables, 0u);

    // section_length itself: a section that declares fewer bytes than its fixed fields and CRC
    // (0 makes it 3 bytes) is not read at all; one that declares more than it has is not taken.
    const size_t declared = base.size() - 3;
    struct Case {
        size_t sectionLength;
        uint8_t links;  // read from it
    };
    // section_length leaves out the first three bytes, so declared is what the section really has.
    // One byte less still yields both links, while one byte more is refused whole.
    const Case cases[] = {{0, 0}, {1, 0}, {4, 0}, {13, 0}, {declared - 1, 2}, {declared, 2}, {declared + 1, 0},
                          {0xFFF, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sectionLength);
        Bytes section = base;
        // The upper four bits of byte 1 are kept and the length is split 4 + 8: 0xFFF puts 0xF in
        // the low bits here and 0xFF in the next byte.
        section[1] = static_cast<uint8_t>((section[1] & 0xF0) | (c.sectionLength >> 8));
        section[2] = static_cast<uint8_t>(c.sectionLength);
        test::TestSectionSet set(0x0A01, {section});
        RctTable table(nullptr, set, 1, nullptr);
        EXPECT_EQ(table.getLinkCount(), c.links);
        auto* loop = table.getLinkLoop();
        uint8_t seen = 0;
        while (loop->hasNext())
            seen = static_cast<uint8_t>(seen + (loop->next() != nullptr ? 1 : 0));
        EXPECT_EQ(seen, c.links);
    }
}

TEST(RctTable, ALinkInfoLengthPastTheSectionEndsIt)
{
    Bytes section = rct(0x1001, {linkInfo(0, Bytes(4, 'u'), {}, {})}, {});
    section[11] = 0x0F;  // link_info_length 0xFFF
    section[12] = 0xFF;
    test::fixCrc(section);
    test::TestSectionSet set(0x0A01, {section});
    RctTable table(nullptr, set, 1, nullptr);
    // The section is kept and counted, yet its link cannot be read, so the link count is 0. In the
    // AIT test above, a refused section is not counted at all.
    EXPECT_EQ(table.getLinkCount(), 0);
    EXPECT_EQ(table.getSectionCount(), 1);
    EXPECT_EQ(table.getStreamTime(), 0u);
}

}  // namespace
}  // namespace orv
