/*
 * Checks the MPEG descriptor accessors against shared cases and a few hand-made descriptors. The
 * first test cuts each case from mpegAccessorCases to every length from one byte up, parses it and
 * compares each probe with the value expected at that length. The other tests cover what cutting
 * short can't show: descriptors that are too long, optional fields that shift later ones, and loop
 * state across parses. Accessors read the caller's bytes in place, so each array has to outlive
 * the reads.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/si/descriptors/DescriptorParser.h"
#include "MpegDescriptorCases.h"

namespace orv {
namespace {

using test::AccessorCase;
using test::mpegAccessorCases;

// Every getter of every MPEG accessor, on every truncation of a valid descriptor: the field when
// the descriptor is long enough for it, the default otherwise. Each truncation lives in a heap
// block of exactly its length, so a read past it is caught under AddressSanitizer.
TEST(MpegDescriptorAccessors, EveryGetterOnEveryTruncation)
{
    auto parser = newDescriptorParser();
    for (const AccessorCase& c : mpegAccessorCases()) {
        // Starts at 1 because the tag byte is needed to choose an accessor. The descriptor_length
        // byte isn't adjusted to the cut, so it promises more than is there, and getters have to
        // go by the span's length.
        for (size_t length = 1; length <= c.descriptor.size(); ++length) {
            auto bytes = std::make_unique<uint8_t[]>(length);
            std::copy(c.descriptor.begin(), c.descriptor.begin() + static_cast<long>(length), bytes.get());
            DescriptorAccessor* accessor = parser->parse({bytes.get(), length}, 0, 0);
            // ASSERT stops here because the probes downcast without a check; a null or an accessor
            // of another kind must not reach them.
            ASSERT_NE(accessor, nullptr) << c.name << " L=" << length;
            ASSERT_EQ(accessor->getKind(), c.kind) << c.name;
            EXPECT_EQ(accessor->getTag(), c.descriptor[0]) << c.name;
            for (const test::Probe& p : c.probes)
                EXPECT_EQ(p.read(*accessor), p.expected(length)) << c.name << " " << p.name << " L=" << length;
        }
    }
}

TEST(MpegDescriptorAccessors, CommonOperationsFollowTheLength)
{
    auto parser = newDescriptorParser();
    // With the tag alone, getLength falls back to 0 and getBytes gives null, yet the length it
    // reports is still 1, the size of the span.
    const uint8_t one[] = {0x02};
    DescriptorAccessor* accessor = parser->parse(one, 0, 0);
    ASSERT_NE(accessor, nullptr);
    uint16_t length = 99;
    EXPECT_EQ(accessor->getTag(), 0x02);
    EXPECT_EQ(accessor->getLength(), 0);
    EXPECT_EQ(accessor->getBytes(length), nullptr);
    EXPECT_EQ(length, 1);

    // getLength gives the declared 5, while getBytes reports the 2 bytes that exist and returns
    // the caller's own pointer.
    const uint8_t two[] = {0x02, 0x05};
    accessor = parser->parse(two, 0, 0);
    EXPECT_EQ(accessor->getLength(), 5);
    EXPECT_EQ(accessor->getBytes(length), two);
    EXPECT_EQ(length, 2);
}

TEST(MpegDescriptorAccessors, LengthRulesOfSingleFieldTypes)
{
    auto parser = newDescriptorParser();
    // data_stream_alignment with descriptor_length 2 gives -1; maximum_bitrate with 4 gives 0.
    const uint8_t alignment[] = {0x06, 0x02, 0x02, 0x00};
    // Both descriptors have one byte more than the field needs, and that alone yields the default:
    // these getters want an exact length, not a minimum.
    auto* dsa = static_cast<DataStreamAlignmentDescriptor*>(parser->parse(alignment, 0, 0));
    EXPECT_EQ(dsa->getAlignmentType(), -1);
    const uint8_t bitrate[] = {0x0E, 0x04, 0xC1, 0x86, 0xA0, 0x00};
    auto* mbr = static_cast<MaximumBitRateDescriptor*>(parser->parse(bitrate, 0, 0));
    EXPECT_EQ(mbr->getMaximumBitrate(), 0u);
}

TEST(MpegDescriptorAccessors, ShortCaDescriptorGivesAbsentValues)
{
    auto parser = newDescriptorParser();
    // CA_system_ID is complete here, but both numbers wait for a whole length of 6. The 7 put into
    // length proves that the getter writes 0 itself.
    const uint8_t ca[] = {0x09, 0x02, 0x0B, 0x00};  // CA_descriptor of whole length 4
    auto* d = static_cast<CADescriptor*>(parser->parse(ca, 0, 0));
    EXPECT_EQ(d->getCaSystemId(), 65535);
    EXPECT_EQ(d->getCaPid(), 65535);
    uint16_t length = 7;
    EXPECT_EQ(d->getPrivateDataBytes(length), nullptr);
    EXPECT_EQ(length, 0);
}

TEST(MpegDescriptorAccessors, RegistrationOfSixBytesHasNoAdditionalInfo)
{
    auto parser = newDescriptorParser();
    // The letters are read big-endian, so 'H' (0x48) becomes the top byte. An empty tail is
    // reported as null with length 0.
    const uint8_t reg[] = {0x05, 0x04, 'H', 'E', 'V', 'C'};
    auto* d = static_cast<RegistrationDescriptor*>(parser->parse(reg, 0, 0));
    EXPECT_EQ(d->getFormatIdentifier(), 0x48455643u);
    uint16_t length = 7;
    EXPECT_EQ(d->getAdditionalIdentificationInfo(length), nullptr);
    EXPECT_EQ(length, 0);
}

TEST(MpegDescriptorAccessors, MetadataPointerWithoutIdentifiersReadsFormatEarly)
{
    auto parser = newDescriptorParser();
    // Without the two 4-byte identifiers the flags sit at byte 6, so private data starts at byte 7
    // and 9 - 7 = 2 bytes remain.
    const uint8_t pointer[] = {0x25, 0x07,
                               0x01, 0x00,  // metadata_application_format (not 0xFFFF)
                               0x3F,        // metadata_format at byte 4
                               0x02,        // metadata_service_id
                               0x7F,        // locator flag 0, MPEG_carriage_flags 3
                               0xEE, 0xEF}; // private data (no program_number with carriage 3)
    auto* d = static_cast<MetaDataPointerDescriptor*>(parser->parse(pointer, 0, 0));
    EXPECT_EQ(d->getMetadataFormat(), 0x3F);
    EXPECT_EQ(d->getMetadataApplicationFormatIdentifier(), 0u);
    EXPECT_EQ(d->getMpegCarriageFlags(), 3);
    EXPECT_EQ(d->getProgramNumber(), 0);
    uint16_t length = 0;
    const uint8_t* priv = d->getPrivateData(length);
    ASSERT_NE(priv, nullptr);
    EXPECT_EQ(length, 2);
    EXPECT_EQ(priv[0], 0xEE);
}

TEST(MpegDescriptorAccessors, LoopRestartsAtEveryParse)
{
    auto parser = newDescriptorParser();
    const uint8_t languages[] = {0x0A, 0x08, 'e', 'n', 'g', 0x00, 'f', 'r', 'a', 0x03};
    auto* d = static_cast<ISO639LanguageDescriptor*>(parser->parse(languages, 0, 0));
    // Moves to the second entry so that the parse below has a position to reset; without the reset
    // the code read would be "fra".
    ASSERT_TRUE(d->next());
    EXPECT_EQ(d->getAudioType(), 3);
    EXPECT_EQ(parser->parse(languages, 0, 0), d);
    char code[3];
    ASSERT_EQ(d->getLanguage(code), 0);
    EXPECT_EQ(std::string(code, 3), "eng");
    EXPECT_EQ(d->getLanguage(nullptr), -1);
}

}  // namespace
}  // namespace orv
