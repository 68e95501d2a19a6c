/*
 * Checks the accessors of private descriptors, whose tags have a meaning just under a given
 * private_data_specifier. A test parses a hand-built array under one specifier and compares the
 * getters with values worked out from the bytes; one test also goes through a descriptor loop that
 * finds the specifier by itself. Entry accessors hold a cursor moved by next(), while lookups by
 * service id search the entries and return 0 or -1. Short and overrunning arrays fix what is
 * returned when data is missing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/si/descriptors/DescriptorLoop.h"
#include "engine/si/descriptors/DescriptorParser.h"
#include "engine/si/descriptors/private/FreesatPrivateD0Descriptor.h"
#include "engine/si/descriptors/private/FreesatPrivateD1Descriptor.h"
#include "engine/si/descriptors/private/GuidanceDescriptor.h"
#include "engine/si/descriptors/private/HDSimulcastLogicalChannelDescriptor.h"
#include "engine/si/descriptors/private/LogicalChannelDescriptor.h"
#include "engine/si/descriptors/private/PreferredNameIdentifierDescriptor.h"
#include "engine/si/descriptors/private/PreferredNameListDescriptor.h"
#include "engine/si/descriptors/private/ServiceAttributeDescriptor.h"
#include "engine/si/descriptors/private/ShortServiceNameDescriptor.h"
#include "engine/si/text/DvbTextDecoder.h"

namespace orv {
namespace {

// Specifiers handed to the parser as its third argument. They select the accessor together with
// the tag: the 0xD1 bytes in the last test parse under kFsat and give null under kUkDtt.
constexpr uint32_t kUkDtt = 0x233A;
constexpr uint32_t kEacem = 0x28;
constexpr uint32_t kFsat = 0x46534154;

std::string textOf(DvbString* text)
{
    return text == nullptr ? "<null>" : std::string(text->getText());
}

// Parses the array under the given specifier and casts the result to T. A wrong tag and specifier
// pair gives null and fails the second check; the first catches a length byte that doesn't match
// the array.
template <class T, size_t N>
T* parseAs(DescriptorParser& parser, const uint8_t (&bytes)[N], uint32_t specifier)
{
    EXPECT_EQ(size_t{bytes[1]} + 2, N) << "fixture of tag " << int(bytes[0]);
    T* typed = dynamic_cast<T*>(parser.parse({bytes, N}, 0, specifier));
    EXPECT_NE(typed, nullptr) << "tag " << int(bytes[0]) << " specifier " << specifier;
    return typed;
}

TEST(LogicalChannel, EntriesAndLookups)
{
    auto parser = newDescriptorParser();
    // An entry is a two-byte service id and two bytes with the visible flag on top and the number
    // in the low bits. 0xFC15 and 0x8016 give 21 and 22, so the differing bits between flag and
    // number are ignored.
    const uint8_t lcn[] = {0x83, 0x08, 0x10, 0x01, 0xFC, 0x15, 0x10, 0x02, 0x80, 0x16};
    auto* d = parseAs<LogicalChannelDescriptor>(*parser, lcn, kEacem);
    uint16_t number = 0;
    // Both start at 9 so that the zeros checked below must have been written by the lookup.
    uint8_t first = 9, second = 9;
    ASSERT_EQ(d->getLogicalChannel(0x1001, number, first, second), 0);
    EXPECT_EQ(number, 21);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(d->getLogicalChannel(0x2000, number, first, second), -1);
    // The lookups, including the failed one, have left the cursor on the first entry.
    ASSERT_TRUE(d->hasEntry());
    EXPECT_EQ(d->getServiceId(), 0x1001);
    EXPECT_TRUE(d->getVisibleServiceFlag());
    ASSERT_TRUE(d->next());
    EXPECT_EQ(d->getServiceId(), 0x1002);
    EXPECT_EQ(d->getLogicalChannelNumber(), 22);
    EXPECT_TRUE(d->getVisibleServiceFlag());
    ASSERT_TRUE(d->next());
    EXPECT_FALSE(d->hasEntry());
    EXPECT_EQ(d->getServiceId(), 0);

    // Three bytes are one short of an entry, so the id 0x1001 is not found although its bytes are
    // there.
    const uint8_t shortLcn[] = {0x83, 0x03, 0x10, 0x01, 0xFC};
    EXPECT_EQ(parseAs<LogicalChannelDescriptor>(*parser, shortLcn, kEacem)->getLogicalChannel(0x1001, number, first,
                                                                                              second),
              -1);
}

// The accessor knows the private_data_specifier it was met under, whether it comes from the
// parser directly or from a descriptor loop that tracks the specifier descriptors.
TEST(LogicalChannel, HandedTheSpecifierInForce)
{
    auto parser = newDescriptorParser();
    const uint8_t lcn[] = {0x83, 0x04, 0x10, 0x01, 0xFC, 0x15};
    EXPECT_TRUE(parseAs<LogicalChannelDescriptor>(*parser, lcn, kEacem)->isOutsideUkDtt());
    EXPECT_TRUE(parseAs<LogicalChannelDescriptor>(*parser, lcn, 0)->isOutsideUkDtt());
    auto* uk = parseAs<LogicalChannelDescriptor>(*parser, lcn, kUkDtt);
    EXPECT_FALSE(uk->isOutsideUkDtt());
    EXPECT_EQ(uk->getSpecifierInForce(), kUkDtt);

    auto loop = newDescriptorLoop(newDescriptorParser());
    // A 0x5F descriptor sets the specifier for what follows it. The two 0x83 descriptors carry
    // different service ids, which shows that each nextParsed() call got the one under the
    // specifier it asked for.
    const uint8_t descriptors[] = {0x5F, 0x04, 0x00, 0x00, 0x23, 0x3A,  // private_data_specifier 0x233A
                                   0x83, 0x04, 0x10, 0x01, 0xFC, 0x15,
                                   0x5F, 0x04, 0x00, 0x00, 0x00, 0x28,  // private_data_specifier 0x28
                                   0x83, 0x04, 0x10, 0x02, 0xFC, 0x16};
    ASSERT_EQ(loop->initRaw(descriptors), 0);
    auto* first = dynamic_cast<LogicalChannelDescriptor*>(loop->nextParsed(kUkDtt, 0x83, -1));
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->isOutsideUkDtt());
    EXPECT_EQ(first->getServiceId(), 0x1001);
    auto* second = dynamic_cast<LogicalChannelDescriptor*>(loop->nextParsed(kEacem, 0x83, -1));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->isOutsideUkDtt());
    EXPECT_EQ(second->getServiceId(), 0x1002);
}

TEST(LogicalChannel, HdSimulcast)
{
    auto parser = newDescriptorParser();
    // 0x7C has its top bit clear, hence not visible, and its low two bits are 0, leaving 0x65 =
    // 101.
    const uint8_t hd[] = {0x88, 0x04, 0x10, 0x05, 0x7C, 0x65};  // visible 0, logical channel 101
    auto* d = parseAs<HDSimulcastLogicalChannelDescriptor>(*parser, hd, kUkDtt);
    EXPECT_EQ(d->getServiceId(), 0x1005);
    EXPECT_EQ(d->getLogicalChannelNumber(), 101);
    EXPECT_FALSE(d->getVisibleServiceFlag());
    uint16_t number = 0;
    uint8_t a = 0, b = 0;
    ASSERT_EQ(d->getLogicalChannel(0x1005, number, a, b), 0);
    EXPECT_EQ(number, 101);
}

// An entry is a language, a name count and that many names, each with an id, a length and its
// text. Its size is known just by stepping over the names, so a name that overruns also ends the
// outer walk.
TEST(PreferredNames, ListWithNamesThatRunPastTheEnd)
{
    auto parser = newDescriptorParser();
    const uint8_t names[] = {0x84, 0x12,
                             'e', 'n', 'g', 0x02,     // two names
                             0x01, 0x02, 'A', 'b',    // name_id 1 "Ab"
                             0x02, 0x01, 'C',         // name_id 2 "C"
                             'c', 'y', 'm', 0x01,     // one name
                             0x07, 0x09, 'X'};        // name_id 7, claims 9 bytes where 1 is
    auto* d = parseAs<PreferredNameListDescriptor>(*parser, names, kUkDtt);
    ASSERT_TRUE(d->hasEntry());
    char code[3];
    ASSERT_EQ(d->getLanguage(code), 0);
    EXPECT_EQ(std::string(code, 3), "eng");
    EXPECT_EQ(d->getNameCount(), 2);
    PreferredNameReader* reader = d->getNames();
    ASSERT_NE(reader, nullptr);
    std::vector<std::string> read;
    // hasNext() speaks of the current name, not the one after it, so the name is read before
    // next() is called.
    while (reader->hasNext()) {
        read.push_back(std::to_string(reader->getNameId()) + ":" + textOf(reader->getName()));
        reader->next();
    }
    EXPECT_EQ(read, (std::vector<std::string>{"1:Ab", "2:C"}));
    ASSERT_TRUE(d->next());
    ASSERT_EQ(d->getLanguage(code), 0);
    EXPECT_EQ(std::string(code, 3), "cym");
    reader = d->getNames();
    ASSERT_TRUE(reader->hasNext());
    EXPECT_EQ(reader->getNameId(), 7);
    // The id is still readable, but a text of 9 bytes with one left gives null and is not
    // shortened.
    EXPECT_EQ(reader->getName(), nullptr);
    ASSERT_TRUE(reader->next());
    EXPECT_FALSE(reader->hasNext());
    ASSERT_TRUE(d->next());
    EXPECT_FALSE(d->hasEntry());
    EXPECT_EQ(d->getNames(), nullptr);
}

// The name count is a claim, not a guarantee: after the one name that is present the reader stops,
// and the descriptor has no further entry.
TEST(PreferredNames, SecondNamePastTheEndStopsTheEntry)
{
    auto parser = newDescriptorParser();
    // name_count 2; the second name's header lies past the end.
    const uint8_t names[] = {0x84, 0x08, 'e', 'n', 'g', 0x02, 0x01, 0x02, 'A', 'b'};
    auto* d = parseAs<PreferredNameListDescriptor>(*parser, names, kUkDtt);
    PreferredNameReader* reader = d->getNames();
    ASSERT_NE(reader, nullptr);
    ASSERT_TRUE(reader->hasNext());
    EXPECT_EQ(textOf(reader->getName()), "Ab");
    ASSERT_TRUE(reader->next());
    EXPECT_FALSE(reader->hasNext());
    ASSERT_TRUE(d->next());
    EXPECT_FALSE(d->hasEntry());

    const uint8_t identifier[] = {0x85, 0x01, 0x07};
    EXPECT_EQ(parseAs<PreferredNameIdentifierDescriptor>(*parser, identifier, kUkDtt)->getNameId(), 7);
}

TEST(ServiceAttributes, EntriesAndLookup)
{
    auto parser = newDescriptorParser();
    // The lowest bit is the visible flag and the next one numeric selection: 0xFE sets just the
    // latter, 0xFD just the former.
    const uint8_t attributes[] = {0x86, 0x06, 0x10, 0x01, 0xFE, 0x10, 0x02, 0xFD};
    auto* d = parseAs<ServiceAttributeDescriptor>(*parser, attributes, kUkDtt);
    EXPECT_EQ(d->getServiceId(), 0x1001);
    EXPECT_TRUE(d->getNumericSelectionFlag());
    EXPECT_FALSE(d->getVisibleServiceFlag());
    bool numeric = false, visible = false;
    ASSERT_EQ(d->lookupAttributes(0x1002, numeric, visible), 0);
    EXPECT_FALSE(numeric);
    EXPECT_TRUE(visible);
    EXPECT_EQ(d->lookupAttributes(0x1003, numeric, visible), -1);
    const uint8_t empty[] = {0x86, 0x00};
    EXPECT_EQ(parseAs<ServiceAttributeDescriptor>(*parser, empty, kUkDtt)->lookupAttributes(0x1001, numeric, visible),
              -1);

    const uint8_t shortName[] = {0x87, 0x03, 'B', 'B', 'C'};
    EXPECT_EQ(textOf(parseAs<ShortServiceNameDescriptor>(*parser, shortName, kUkDtt)->getName()), "BBC");
}

// The low two bits of the first byte are the type and decide the layout. Type 0 has the language
// at once, type 1 puts a mode byte before it, and type 2 here yields neither language nor text.
// The text runs to the descriptor's end.
TEST(Guidance, ByGuidanceType)
{
    auto parser = newDescriptorParser();
    const uint8_t type0[] = {0x89, 0x06, 0xFC, 'e', 'n', 'g', 'S', 'x'};
    auto* d = parseAs<GuidanceDescriptor>(*parser, type0, kUkDtt);
    EXPECT_EQ(d->getGuidanceType(), 0);
    EXPECT_EQ(d->getGuidanceMode(), 0);
    char code[3];
    ASSERT_EQ(d->getLanguage(code), 0);
    EXPECT_EQ(std::string(code, 3), "eng");
    EXPECT_EQ(textOf(d->getText()), "Sx");

    const uint8_t type1[] = {0x89, 0x06, 0xFD, 0xFF, 'w', 'e', 'l', 'G'};
    d = parseAs<GuidanceDescriptor>(*parser, type1, kUkDtt);
    EXPECT_EQ(d->getGuidanceType(), 1);
    EXPECT_EQ(d->getGuidanceMode(), 1);
    ASSERT_EQ(d->getLanguage(code), 0);
    EXPECT_EQ(std::string(code, 3), "wel");
    EXPECT_EQ(textOf(d->getText()), "G");

    const uint8_t type2[] = {0x89, 0x04, 0xFE, 'e', 'n', 'g'};
    d = parseAs<GuidanceDescriptor>(*parser, type2, kUkDtt);
    code[0] = 'x';
    EXPECT_EQ(d->getLanguage(code), -1);
    EXPECT_EQ(std::string(code, 3), "   ");
    EXPECT_EQ(d->getText(), nullptr);

    // Too short for its language code and text.
    const uint8_t shortType1[] = {0x89, 0x04, 0xFD, 0x00, 'w', 'e'};
    d = parseAs<GuidanceDescriptor>(*parser, shortType1, kUkDtt);
    EXPECT_EQ(d->getLanguage(code), -1);
    EXPECT_EQ(d->getText(), nullptr);
    const uint8_t empty[] = {0x89, 0x00};
    d = parseAs<GuidanceDescriptor>(*parser, empty, kUkDtt);
    EXPECT_EQ(d->getGuidanceType(), -1);
    EXPECT_EQ(d->getLanguage(code), -1);
    // Type 0 with nothing after the language code: an empty text.
    const uint8_t noText[] = {0x89, 0x04, 0xFC, 'e', 'n', 'g'};
    EXPECT_EQ(textOf(parseAs<GuidanceDescriptor>(*parser, noText, kUkDtt)->getText()), "");
}

TEST(Freesat, PrivateLoops)
{
    auto parser = newDescriptorParser();
    // Entries are byte pairs, so the fifth byte has no partner and is left out of the walk.
    const uint8_t d0[] = {0xD0, 0x05, 0x01, 0x02, 0x03, 0x04, 0x05};
    auto* a = parseAs<FreesatPrivateD0Descriptor>(*parser, d0, kFsat);
    std::vector<int> pairs;
    while (a->hasEntry()) {
        pairs.push_back(a->getFirstByte() * 256 + a->getSecondByte());
        a->next();
    }
    EXPECT_EQ(pairs, (std::vector<int>{0x0102, 0x0304}));
    const uint8_t d1[] = {0xD1, 0x02, 0x0A, 0x0B};
    auto* b = parseAs<FreesatPrivateD1Descriptor>(*parser, d1, kFsat);
    EXPECT_EQ(b->getByte(), 0x0A);
    b->next();
    EXPECT_EQ(b->getByte(), 0x0B);
    b->next();
    EXPECT_FALSE(b->hasEntry());
    // The same bytes under another specifier give no accessor at all.
    EXPECT_EQ(parser->parse(d1, 0, kUkDtt), nullptr);
}

}  // namespace
}  // namespace orv
