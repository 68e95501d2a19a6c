/*
 * Checks the accessors of the extension descriptors, tag 0x7F with a second tag at byte 2, against
 * small hand-built byte arrays. A test makes a parser, has it parse an array and compares the
 * accessor's getters with values worked out from the bytes. Accessors with repeated entries hold a
 * cursor: getters read the current entry, next() moves on, and it still returns true on the step
 * that leaves the last one. Truncated arrays pin down the defaults given for missing fields.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/si/descriptors/DescriptorParser.h"
#include "engine/si/descriptors/extension/ImageIconDescriptor.h"
#include "engine/si/descriptors/extension/MessageDescriptor.h"
#include "engine/si/descriptors/extension/NetworkChangeNotifyDescriptor.h"
#include "engine/si/descriptors/extension/ServiceRelocatedDescriptor.h"
#include "engine/si/descriptors/extension/SupplementaryAudioDescriptor.h"
#include "engine/si/descriptors/extension/T2DeliverySystemDescriptor.h"
#include "engine/si/descriptors/extension/T2MIDescriptor.h"
#include "engine/si/descriptors/extension/TargetRegionDescriptor.h"
#include "engine/si/descriptors/extension/TargetRegionNameDescriptor.h"
#include "engine/si/descriptors/extension/URILinkageDescriptor.h"
#include "engine/si/text/DvbTextDecoder.h"
#include "engine/si/time/UtcTimeHelper.h"

namespace orv {
namespace {

std::string textOf(DvbString* text)
{
    return text == nullptr ? "<null>" : std::string(text->getText());
}

// A byte run getter's result as text; "<null>" for null.
template <class Getter>
std::string runOf(Getter get)
{
    // get has to run before length is read, because the getter fills length through its reference
    // parameter.
    uint16_t length = 0;
    const uint8_t* run = get(length);
    return run == nullptr ? "<null>" : std::string(reinterpret_cast<const char*>(run), length);
}

// Parses a whole array as one descriptor and casts it to T, which must match the extension tag at
// byte 2. N is deduced from the array, so a fixture that is cut short really ends there for the
// parser. The checks use EXPECT because gtest's ASSERT macros need a function returning void.
template <class T, size_t N>
T* parseAs(DescriptorParser& parser, const uint8_t (&bytes)[N])
{
    // The length byte doesn't count the tag or itself, hence the 2: a length of 0x04 needs a
    // six-byte array.
    EXPECT_EQ(size_t{bytes[1]} + 2, N) << "fixture of extension " << int(bytes[2]);
    DescriptorAccessor* accessor = parser.parse({bytes, N}, 0, 0);
    T* typed = dynamic_cast<T*>(accessor);
    EXPECT_NE(typed, nullptr) << "extension " << int(bytes[2]);
    return typed;
}

// Each extension tag reaches its accessor type.
TEST(ExtensionDescriptors, DispatchByExtensionTag)
{
    struct Case {
        uint8_t extension;
        DescriptorKind kind;
    };
    const Case cases[] = {
        {0x00, DescriptorKind::ImageIcon},        {0x04, DescriptorKind::T2DeliverySystem},
        {0x06, DescriptorKind::SupplementaryAudio}, {0x07, DescriptorKind::NetworkChangeNotify},
        {0x08, DescriptorKind::Message},          {0x09, DescriptorKind::TargetRegion},
        {0x0A, DescriptorKind::TargetRegionName}, {0x0B, DescriptorKind::ServiceRelocated},
        {0x11, DescriptorKind::T2MI},             {0x13, DescriptorKind::URILinkage},
    };
    auto parser = newDescriptorParser();
    for (const Case& c : cases) {
        const uint8_t bytes[] = {0x7F, 0x01, c.extension};
        DescriptorAccessor* accessor = parser->parse(bytes, 0, 0);
        ASSERT_NE(accessor, nullptr) << int(c.extension);
        EXPECT_EQ(accessor->getKind(), c.kind);
        EXPECT_EQ(accessor->getWholeLength(), 3);
    }
}

// The accessor's length is the descriptor's own, even when more bytes follow it.
TEST(ExtensionDescriptors, LengthIsTheDescriptorsOwn)
{
    auto parser = newDescriptorParser();
    // The length 0x04 ends the descriptor after 'n', leaving 'g' and both 'X' bytes outside;
    // parseAs would reject such an array. The id byte 0x07 lies inside, yet reads as 0 because the
    // body is too short.
    const uint8_t bytes[] = {0x7F, 0x04, 0x08, 0x07, 'e', 'n', 'g', 'X', 'X'};
    auto* d = dynamic_cast<MessageDescriptor*>(parser->parse(bytes, 0, 0));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getWholeLength(), 6);
    EXPECT_EQ(d->getMessageId(), 0);  // L < 7
    EXPECT_EQ(d->getText(), nullptr);
}

// The body may stop after the two ids. The fields behind them then read as 0, false or null, and
// hasExtension() tells a missing field from one coded as 0.
TEST(T2DeliverySystem, WithoutExtension)
{
    auto parser = newDescriptorParser();
    const uint8_t bytes[] = {0x7F, 0x04, 0x04, 0x01, 0x80, 0x01};
    auto* d = parseAs<T2DeliverySystemDescriptor>(*parser, bytes);
    EXPECT_EQ(d->getPlpId(), 1);
    EXPECT_EQ(d->getT2SystemId(), 0x8001);
    EXPECT_FALSE(d->hasExtension());
    EXPECT_EQ(d->getSisoMiso(), 0);
    EXPECT_EQ(d->getBandwidth(), 0);
    EXPECT_FALSE(d->getTfsFlag());
    EXPECT_EQ(d->getCells(), nullptr);
    // One byte of the system id is missing. The id at byte 3 is present, but both getters fall
    // back to their defaults, so the pair is read whole or not at all.
    const uint8_t cut[] = {0x7F, 0x03, 0x04, 0x01, 0x80};
    d = parseAs<T2DeliverySystemDescriptor>(*parser, cut);
    EXPECT_EQ(d->getPlpId(), -1);
    EXPECT_EQ(d->getT2SystemId(), 65535);
}

// With tfs 0 a cell is a two-byte id, one four-byte frequency, a subcell length and that many
// subcell bytes, which next() has to step over to reach the following cell.
TEST(T2DeliverySystem, CellsWithCentreFrequencies)
{
    auto parser = newDescriptorParser();
    // In bits, 0x7C is 01 1111 00, giving 1 and 15, and 0x8A is 100 010 1 0, giving 4, 2, 1 and 0.
    // The frequency 0x02D34440 is 47400000, so 474 MHz means a unit of 10 Hz.
    const uint8_t bytes[] = {0x7F, 0x19, 0x04, 0x01, 0x80, 0x01,
                             0x7C,                                // SISO/MISO 1, bandwidth 15
                             0x8A,                                // guard 4, mode 2, other_frequency 1, tfs 0
                             0x00, 0x01, 0x02, 0xD3, 0x44, 0x40,  // cell 1, 474 MHz
                             0x05, 0x01, 0x02, 0xD3, 0x44, 0x40,  // one subcell
                             0x00, 0x02, 0x03, 0x00, 0x00, 0x00,  // cell 2
                             0x00};                               // no subcells
    auto* d = parseAs<T2DeliverySystemDescriptor>(*parser, bytes);
    EXPECT_TRUE(d->hasExtension());
    EXPECT_EQ(d->getSisoMiso(), 1);
    EXPECT_EQ(d->getBandwidth(), 15);
    EXPECT_EQ(d->getGuardInterval(), 4);
    EXPECT_EQ(d->getTransmissionMode(), 2);
    EXPECT_TRUE(d->getOtherFrequencyFlag());
    EXPECT_FALSE(d->getTfsFlag());
    T2CellReader* cells = d->getCells();
    ASSERT_NE(cells, nullptr);
    ASSERT_TRUE(cells->hasEntry());
    EXPECT_EQ(cells->getCellId(), 1);
    EXPECT_EQ(cells->getCentreFrequency(), 47400000u);
    ASSERT_TRUE(cells->next());
    EXPECT_EQ(cells->getCellId(), 2);
    EXPECT_EQ(cells->getCentreFrequency(), 0x03000000u);
    // Leaving the last cell counts as a step and returns true; hasEntry() reports the end, and a
    // further next() returns false.
    ASSERT_TRUE(cells->next());
    EXPECT_FALSE(cells->hasEntry());
    EXPECT_FALSE(cells->next());
}

TEST(T2DeliverySystem, CellsWithFrequencyLoops)
{
    auto parser = newDescriptorParser();
    const uint8_t bytes[] = {0x7F, 0x1C, 0x04, 0x00, 0x00, 0x02, 0x00,
                             0x8B,                                      // tfs 1
                             0x00, 0x03, 0x08, 1, 2, 3, 4, 5, 6, 7, 8,  // cell 3, two frequencies
                             0x00,                                      // no subcells
                             0x00, 0x04, 0x06, 1, 2, 3, 4, 5, 6,        // cell 4: 6 bytes, one whole frequency
                             0x00};
    auto* d = parseAs<T2DeliverySystemDescriptor>(*parser, bytes);
    EXPECT_TRUE(d->getTfsFlag());
    T2CellReader* cells = d->getCells();
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells->getCellId(), 3);
    // With tfs 1 a frequency loop replaces the centre frequency, so the getter gives 0 and not the
    // loop's first value.
    EXPECT_EQ(cells->getCentreFrequency(), 0u);
    ASSERT_TRUE(cells->next());
    EXPECT_EQ(cells->getCellId(), 4);
    ASSERT_TRUE(cells->next());
    // Cell 4's loop is rounded down to 4 bytes: what follows is read as its subcell length (5),
    // which runs to the end.
    EXPECT_FALSE(cells->hasEntry());
}

// The lowest bit of the flags byte decides where the private data starts: after the three-byte
// language code when set, right after the flags byte when clear.
TEST(SupplementaryAudio, LanguageAndPrivateData)
{
    auto parser = newDescriptorParser();
    const uint8_t withLanguage[] = {0x7F, 0x06, 0x06, 0x8F, 'e', 'n', 'g', 0xAA};
    auto* d = parseAs<SupplementaryAudioDescriptor>(*parser, withLanguage);
    EXPECT_EQ(d->getMixType(), 1);
    EXPECT_EQ(d->getEditorialClassification(), 3);
    EXPECT_TRUE(d->getLanguageCodePresent());
    char code[3];
    ASSERT_EQ(d->getLanguage(code), 0);
    EXPECT_EQ(std::string(code, 3), "eng");
    uint16_t length = 0;
    EXPECT_EQ(runOf([&](uint16_t& n) { return d->getPrivateData(n); }), "\xAA");

    const uint8_t withoutLanguage[] = {0x7F, 0x03, 0x06, 0x8E, 0xBB};
    d = parseAs<SupplementaryAudioDescriptor>(*parser, withoutLanguage);
    // A wrong character goes in first, which shows that the failing call fills the buffer with
    // spaces.
    code[0] = 'x';
    EXPECT_EQ(d->getLanguage(code), -1);
    EXPECT_EQ(std::string(code, 3), "   ");
    EXPECT_EQ(runOf([&](uint16_t& n) { return d->getPrivateData(n); }), "\xBB");

    // The language is announced but cut off.
    const uint8_t cut[] = {0x7F, 0x03, 0x06, 0x8F, 'e'};
    // One of three code bytes is there, so the private data has no known start and the leftover
    // 'e' is not handed out as such.
    d = parseAs<SupplementaryAudioDescriptor>(*parser, cut);
    EXPECT_EQ(d->getLanguage(code), -1);
    EXPECT_EQ(d->getPrivateData(length), nullptr);
}

// Two nested walks: the descriptor steps over cells, and getChanges() gives a reader over the
// current cell's changes. A change takes 12 bytes, or 16 when its invariant flag adds two ids, so
// the loop length 0x1C covers one of each: 12 + 16 = 28.
TEST(NetworkChangeNotify, CellsAndChanges)
{
    auto parser = newDescriptorParser();
    // The start time is a Modified Julian Date, 0xC079 = 49273, a day in 1993, and then the time
    // with one decimal digit per half byte. Durations use such digits too: 0x013000 is 3600 + 1800
    // = 5400 seconds, and 0x000030 is 30, not 48.
    const uint8_t bytes[] = {0x7F, 0x23, 0x07,
                             0x00, 0x01, 0x1C,              // cell 1, 28 bytes of changes
                             0x01, 0x02,                    // network_change_id 1, version 2
                             0xC0, 0x79, 0x12, 0x45, 0x00,  // start_time_of_change
                             0x01, 0x30, 0x00,              // change_duration 01:30:00
                             0x03, 0x05,                    // receiver 0, invariant 0, change_type 3; message 5
                             0x02, 0x03,
                             0xC0, 0x79, 0x12, 0x45, 0x00,
                             0x00, 0x00, 0x30,              // 30 s
                             0x32, 0x06,                    // receiver 1, invariant 1, change_type 2; message 6
                             0x00, 0x11, 0x00, 0x22,        // invariant tsid, onid
                             0x00, 0x02, 0x00};             // cell 2, no changes
    auto* d = parseAs<NetworkChangeNotifyDescriptor>(*parser, bytes);
    ASSERT_TRUE(d->hasEntry());
    EXPECT_EQ(d->getCellId(), 1);
    NetworkChangeReader* changes = d->getChanges();
    ASSERT_NE(changes, nullptr);
    ASSERT_TRUE(changes->hasEntry());
    EXPECT_EQ(changes->getNetworkChangeId(), 1);
    EXPECT_EQ(changes->getNetworkChangeVersion(), 2);
    const UtcTime* start = changes->getStartTimeOfChange();
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->getYear(), 1993);
    EXPECT_EQ(changes->getChangeDuration(), 5400u);
    EXPECT_EQ(changes->getChangeType(), 3);
    EXPECT_EQ(changes->getMessageId(), 5);
    uint16_t onid = 0, tsid = 0;
    EXPECT_FALSE(changes->getInvariantTs(onid, tsid));
    ASSERT_TRUE(changes->next());
    EXPECT_EQ(changes->getChangeDuration(), 30u);
    EXPECT_EQ(changes->getReceiverCategory(), 1);
    EXPECT_TRUE(changes->getInvariantTsPresent());
    // The output parameters come in the order onid, tsid, while the bytes carry tsid first. Two
    // different values make a swap show up.
    ASSERT_TRUE(changes->getInvariantTs(onid, tsid));
    EXPECT_EQ(tsid, 0x11);
    EXPECT_EQ(onid, 0x22);
    ASSERT_TRUE(changes->next());  // 16 bytes
    EXPECT_FALSE(changes->hasEntry());

    ASSERT_TRUE(d->next());
    EXPECT_EQ(d->getCellId(), 2);
    // A loop length of 0 gives a reader without entries. Null is kept for having no usable loop:
    // past the last cell, or when the length overruns.
    changes = d->getChanges();
    ASSERT_NE(changes, nullptr);
    EXPECT_FALSE(changes->hasEntry());
    ASSERT_TRUE(d->next());
    EXPECT_FALSE(d->hasEntry());
    EXPECT_EQ(d->getCellId(), 65535);
    EXPECT_EQ(d->getChanges(), nullptr);

    // A loop_length beyond the descriptor: no changes, and the walk ends.
    const uint8_t longLoop[] = {0x7F, 0x05, 0x07, 0x00, 0x01, 0xF0, 0x01};
    // The cell claims 0xF0 = 240 bytes of changes where one is left, so next() has to end at the
    // descriptor's end.
    d = parseAs<NetworkChangeNotifyDescriptor>(*parser, longLoop);
    EXPECT_EQ(d->getChanges(), nullptr);
    ASSERT_TRUE(d->next());
    EXPECT_FALSE(d->hasEntry());
}

TEST(Message, IdLanguageAndText)
{
    auto parser = newDescriptorParser();
    const uint8_t bytes[] = {0x7F, 0x07, 0x08, 0x07, 'e', 'n', 'g', 'H', 'i'};
    auto* d = parseAs<MessageDescriptor>(*parser, bytes);
    EXPECT_EQ(d->getMessageId(), 7);
    char code[3];
    ASSERT_EQ(d->getLanguage(code), 0);
    EXPECT_EQ(textOf(d->getText()), "Hi");
}

// An entry's first byte sets its size. Bit 2 adds a three-byte country, and the low two bits are
// the depth, which adds a one-byte primary, a one-byte secondary and a two-byte tertiary code in
// turn. So 0xF9 starts 2 bytes, 0xFF starts 1 + 3 + 1 + 1 + 2 = 8, and 0xF8 stands alone.
TEST(TargetRegions, EntriesByDepth)
{
    auto parser = newDescriptorParser();
    const uint8_t bytes[] = {0x7F, 0x0F, 0x09, 'G', 'B', 'R',
                             0xF9, 0x05,                                  // depth 1: primary 5
                             0xFF, 'F', 'R', 'A', 0x01, 0x02, 0x03, 0x04, // country, depth 3: 1, 2, 0x0304
                             0xF8};                                       // depth 0
    auto* d = parseAs<TargetRegionDescriptor>(*parser, bytes);
    char code[3];
    ASSERT_EQ(d->getCountry(code), 0);
    EXPECT_EQ(std::string(code, 3), "GBR");
    ASSERT_TRUE(d->hasEntry());
    EXPECT_FALSE(d->hasEntryCountry());
    EXPECT_EQ(d->getEntryCountry(code), -1);
    EXPECT_EQ(d->getRegionDepth(), 1);
    EXPECT_EQ(d->getPrimaryRegionCode(), 5);
    EXPECT_EQ(d->getSecondaryRegionCode(), 0);
    ASSERT_TRUE(d->next());
    EXPECT_TRUE(d->hasEntryCountry());
    ASSERT_EQ(d->getEntryCountry(code), 0);
    EXPECT_EQ(std::string(code, 3), "FRA");
    EXPECT_EQ(d->getRegionDepth(), 3);
    EXPECT_EQ(d->getPrimaryRegionCode(), 1);
    EXPECT_EQ(d->getSecondaryRegionCode(), 2);
    EXPECT_EQ(d->getTertiaryRegionCode(), 0x0304);
    ASSERT_TRUE(d->next());  // that entry was 8 bytes
    EXPECT_EQ(d->getRegionDepth(), 0);
    EXPECT_EQ(d->getPrimaryRegionCode(), 0);
    ASSERT_TRUE(d->next());
    EXPECT_FALSE(d->hasEntry());

    const uint8_t cut[] = {0x7F, 0x03, 0x09, 'G', 'B'};
    EXPECT_EQ(parseAs<TargetRegionDescriptor>(*parser, cut)->getCountry(code), -1);
}

// The top two bits of an entry's first byte are the depth, the low six the name length: 0x43 is
// depth 1 with 3 bytes, 0xC2 depth 3 with 2. Unlike in the region descriptor above, a primary code
// is present even at depth 0.
TEST(TargetRegions, NamesByDepth)
{
    auto parser = newDescriptorParser();
    const uint8_t bytes[] = {0x7F, 0x15, 0x0A, 'G', 'B', 'R', 'e', 'n', 'g',
                             0x43, 'A', 'b', 'c', 0x05,              // depth 1, "Abc", primary 5
                             0xC2, 'X', 'y', 0x01, 0x02, 0x03, 0x04, // depth 3, "Xy", 1, 2, 0x0304
                             0x00, 0x09};                            // depth 0, no name, primary 9
    auto* d = parseAs<TargetRegionNameDescriptor>(*parser, bytes);
    char code[3];
    ASSERT_EQ(d->getCountry(code), 0);
    EXPECT_EQ(std::string(code, 3), "GBR");
    ASSERT_EQ(d->getLanguage(code), 0);
    EXPECT_EQ(std::string(code, 3), "eng");
    EXPECT_EQ(d->getRegionDepth(), 1);
    EXPECT_EQ(textOf(d->getRegionName()), "Abc");
    EXPECT_EQ(d->getPrimaryRegionCode(), 5);
    EXPECT_EQ(d->getSecondaryRegionCode(), 0);
    ASSERT_TRUE(d->next());
    EXPECT_EQ(d->getRegionDepth(), 3);
    EXPECT_EQ(textOf(d->getRegionName()), "Xy");
    EXPECT_EQ(d->getPrimaryRegionCode(), 1);
    EXPECT_EQ(d->getSecondaryRegionCode(), 2);
    EXPECT_EQ(d->getTertiaryRegionCode(), 0x0304);
    ASSERT_TRUE(d->next());
    EXPECT_EQ(d->getRegionDepth(), 0);
    // A name length of 0 gives null, not an empty text.
    EXPECT_EQ(d->getRegionName(), nullptr);
    EXPECT_EQ(d->getPrimaryRegionCode(), 9);
    ASSERT_TRUE(d->next());
    EXPECT_FALSE(d->hasEntry());
}

TEST(ImageIcon, FirstDescriptorWithPositionAndData)
{
    auto parser = newDescriptorParser();
    // 0x01 holds two four-bit numbers, 0 and 1, and the low three bits of 0xFA are the id. In bits
    // 0x2B is 00 1 010 11: mode 0, position 1, system 2. The bytes 0x100200 split into two 12-bit
    // origins, and length bytes 9 and 2 lead the type and the data.
    const uint8_t bytes[] = {0x7F, 0x14, 0x00,
                             0x01,                  // descriptor_number 0, last 1
                             0xFA,                  // icon_id 2
                             0x2B,                  // mode 0, position 1, coordinate_system 2
                             0x10, 0x02, 0x00,      // horizontal 0x100, vertical 0x200
                             0x09, 'i', 'm', 'a', 'g', 'e', '/', 'p', 'n', 'g',
                             0x02, 0xAA, 0xBB};
    auto* d = parseAs<ImageIconDescriptor>(*parser, bytes);
    EXPECT_EQ(d->getDescriptorNumber(), 0);
    EXPECT_EQ(d->getLastDescriptorNumber(), 1);
    EXPECT_EQ(d->getIconId(), 2);
    EXPECT_EQ(d->getIconTransportMode(), 0);
    EXPECT_EQ(d->getPositionFlag(), 1);
    EXPECT_EQ(d->getCoordinateSystem(), 2);
    EXPECT_EQ(d->getIconHorizontalOrigin(), 0x100);
    EXPECT_EQ(d->getIconVerticalOrigin(), 0x200);
    uint16_t length = 0;
    EXPECT_EQ(runOf([&](uint16_t& n) { return d->getIconType(n); }), "image/png");
    EXPECT_EQ(runOf([&](uint16_t& n) { return d->getIconData(n); }), "\xAA\xBB");
    EXPECT_EQ(d->getUrl(length), nullptr);
}

TEST(ImageIcon, UrlWithoutPositionAndLaterDescriptors)
{
    auto parser = newDescriptorParser();
    // 0x5F is 01 0 11111 in bits: mode 1, position 0. Without a position the origin bytes are
    // absent, so the 0x03 after it is already the type's length.
    const uint8_t url[] = {0x7F, 0x0D, 0x00, 0x00, 0xF9, 0x5F, 0x03, 'p', 'n', 'g', 0x04, 'h', 't', 't', 'p'};
    auto* d = parseAs<ImageIconDescriptor>(*parser, url);
    EXPECT_EQ(d->getIconTransportMode(), 1);
    EXPECT_EQ(d->getPositionFlag(), 0);
    EXPECT_EQ(d->getIconHorizontalOrigin(), 0);
    uint16_t length = 0;
    EXPECT_EQ(runOf([&](uint16_t& n) { return d->getIconType(n); }), "png");
    EXPECT_EQ(d->getIconData(length), nullptr);
    EXPECT_EQ(runOf([&](uint16_t& n) { return d->getUrl(n); }), "http");

    const uint8_t later[] = {0x7F, 0x08, 0x00, 0x11, 0xF9, 0x04, 'a', 'b', 'c', 'd'};
    d = parseAs<ImageIconDescriptor>(*parser, later);
    EXPECT_EQ(d->getDescriptorNumber(), 1);
    EXPECT_EQ(d->getIconTransportMode(), -1);
    EXPECT_EQ(d->getPositionFlag(), -1);
    // A later descriptor carries one run, and both getters return it, so callers need the
    // descriptor number to know what they hold.
    EXPECT_EQ(runOf([&](uint16_t& n) { return d->getIconType(n); }), "abcd");
    EXPECT_EQ(runOf([&](uint16_t& n) { return d->getIconData(n); }), "abcd");
    EXPECT_EQ(d->getUrl(length), nullptr);

    // Extension with nothing after the extension tag: every getter gives its default.
    const uint8_t bare[] = {0x7F, 0x01, 0x00};
    d = parseAs<ImageIconDescriptor>(*parser, bare);
    EXPECT_EQ(d->getIconId(), 0);
    EXPECT_EQ(d->getIconTransportMode(), -1);
    EXPECT_EQ(d->getIconType(length), nullptr);
    EXPECT_EQ(length, 0);
}

TEST(ExtensionDescriptors, FixedFields)
{
    auto parser = newDescriptorParser();
    const uint8_t relocated[] = {0x7F, 0x07, 0x0B, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03};
    auto* r = parseAs<ServiceRelocatedDescriptor>(*parser, relocated);
    EXPECT_EQ(r->getOldOriginalNetworkId(), 1);
    EXPECT_EQ(r->getOldTransportStreamId(), 2);
    EXPECT_EQ(r->getOldServiceId(), 3);
    // Just the last byte of the third id is missing, yet the first id reads as 0 too.
    const uint8_t shortRelocated[] = {0x7F, 0x06, 0x0B, 0x00, 0x01, 0x00, 0x02, 0x00};
    EXPECT_EQ(parseAs<ServiceRelocatedDescriptor>(*parser, shortRelocated)->getOldOriginalNetworkId(), 0);

    const uint8_t t2mi[] = {0x7F, 0x05, 0x11, 0xFB, 0xF9, 0xFF, 0xAB};
    auto* t = parseAs<T2MIDescriptor>(*parser, t2mi);
    EXPECT_EQ(t->getT2miStreamId(), 3);
    EXPECT_EQ(t->getNumT2miStreamsMinusOne(), 1);
    EXPECT_TRUE(t->getPcrIscrCommonClockFlag());
    uint16_t length = 0;
    EXPECT_EQ(runOf([&](uint16_t& n) { return t->getReservedBytes(n); }), "\xAB");

    // Type 1 has a two-byte interval between the URI and the private data. Type 2 below has none,
    // so the 0xDD after its URI is private data.
    const uint8_t uri[] = {0x7F, 0x09, 0x13, 0x01, 0x03, 'a', 'b', 'c', 0x00, 0x10, 0xEE};
    auto* u = parseAs<URILinkageDescriptor>(*parser, uri);
    EXPECT_EQ(u->getUriLinkageType(), 1);
    EXPECT_EQ(runOf([&](uint16_t& n) { return u->getUri(n); }), "abc");
    EXPECT_EQ(u->getMinPollingInterval(), 0x10);
    EXPECT_EQ(runOf([&](uint16_t& n) { return u->getPrivateData(n); }), "\xEE");
    const uint8_t uri2[] = {0x7F, 0x06, 0x13, 0x02, 0x02, 'x', 'y', 0xDD};
    u = parseAs<URILinkageDescriptor>(*parser, uri2);
    EXPECT_EQ(u->getMinPollingInterval(), 0);
    EXPECT_EQ(runOf([&](uint16_t& n) { return u->getPrivateData(n); }), "\xDD");
    // The URI claims 9 bytes where one is left; without its end the private data has no start, so
    // both are null.
    const uint8_t longUri[] = {0x7F, 0x04, 0x13, 0x02, 0x09, 'x'};
    u = parseAs<URILinkageDescriptor>(*parser, longUri);
    EXPECT_EQ(u->getUri(length), nullptr);
    EXPECT_EQ(u->getPrivateData(length), nullptr);
}

}  // namespace
}  // namespace orv
