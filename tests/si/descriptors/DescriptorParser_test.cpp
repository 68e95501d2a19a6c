/*
 * Pins down which accessor a descriptor gets and how long that accessor stays valid. A table of
 * tag, extension tag and private_data_specifier is checked straight against lookupDescriptorKind,
 * then small byte arrays go through parser->parse to show that unlisted or empty input gives null
 * and that a hit gives a typed accessor. The parser keeps one accessor per kind and points it at
 * the latest descriptor, so an earlier pointer of the same kind changes meaning. The last test
 * covers two DVB getters, including their values for input of the wrong length.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/si/descriptors/DescriptorDispatch.h"
#include "engine/si/descriptors/DescriptorParser.h"
#include "engine/si/descriptors/dvb/DataBroadcastIdDescriptor.h"
#include "engine/si/descriptors/dvb/StreamIdentifierDescriptor.h"
#include "engine/si/descriptors/mpeg/CADescriptor.h"
#include "engine/si/descriptors/mpeg/PrivateDataIndicatorDescriptor.h"

namespace orv {
namespace {

using K = DescriptorKind;
// The two 32-bit specifiers select different tags: in the table 0xD0 has a kind under this one and
// 0xD1 under the next.
constexpr uint32_t kFsat = 0x46534154;
constexpr uint32_t kFrei = 0x46524549;

// One row of the table. An extension of -1 means that no extension tag was read, which keeps it
// apart from the real extension tag 0x00. The tag is an int so that a failure message prints it as
// a number and not as a character.
struct DispatchCase {
    int tag;
    int extension;
    uint32_t specifier;
    DescriptorKind kind;
};

// The dispatch table by (tag, extension tag, private_data_specifier in force).
TEST(DescriptorDispatch, KindByTagExtensionAndSpecifier)
{
    // Tag 0x83 shows the specifier at work: it is LogicalChannel under 0, 0x28 and 0x233A, but
    // None under 2, 3, 4, kFsat and kFrei. Tag 0x84 has a kind under 0x233A and none under 0x28.
    const DispatchCase cases[] = {
        {0x02, -1, 0, K::VideoStream},
        {0x15, -1, 0, K::DeferredAssociationTags},
        {0x16, -1, 0, K::None},
        {0x1B, -1, 0, K::MPEG4Video},
        {0x2A, -1, 0, K::AVCTimingHRD},
        {0x2F, -1, 0, K::None},
        {0x0F, -1, 0, K::PrivateDataIndicator},
        {0x5F, -1, 0, K::PrivateDataIndicator},  // the same accessor as 0x0F
        {0x42, -1, 0, K::None},                  // stuffing
        {0x51, -1, 0, K::None},                  // mosaic
        {0x57, -1, 0, K::None},                  // telephone
        {0x52, -1, 0, K::StreamIdentifier},
        {0x66, -1, 0, K::DataBroadcastId},
        {0x74, -1, 0, K::None},
        {0x7E, -1, 0, K::FTAContentManagement},
        {0x7F, 0x00, 0, K::ImageIcon},
        {0x7F, 0x04, 0, K::T2DeliverySystem},
        {0x7F, 0x0B, 0, K::ServiceRelocated},
        {0x7F, 0x13, 0, K::URILinkage},
        {0x7F, 0x05, 0, K::None},
        {0x7F, -1, 0, K::None},
        {0x83, -1, 0x28, K::LogicalChannel},
        {0x83, -1, 0, K::LogicalChannel},
        {0x83, -1, 0x233A, K::LogicalChannel},
        {0x83, -1, 2, K::None},
        {0x83, -1, 3, K::None},
        {0x83, -1, 4, K::None},
        {0x83, -1, kFsat, K::None},
        {0x83, -1, kFrei, K::None},
        {0x84, -1, 0x28, K::None},
        {0x84, -1, 0x233A, K::PreferredNameList},
        {0x89, -1, 0x233A, K::Guidance},
        {0x8A, -1, 0x233A, K::None},
        {0xD0, -1, kFsat, K::FreesatPrivateD0},
        {0xD1, -1, kFrei, K::FreesatPrivateD1},
        {0xD0, -1, 0x233A, K::None},
        {0xD2, -1, kFsat, K::None},
        {0xFF, -1, 0, K::None},
        {0x00, -1, 0, K::None},
    };
    // EXPECT lets the loop run on after a mismatch, so one run reports every wrong row.
    for (const DispatchCase& c : cases)
        EXPECT_EQ(lookupDescriptorKind(static_cast<uint8_t>(c.tag), c.extension, c.specifier), c.kind)
            << "tag " << c.tag << " extension " << c.extension << " specifier " << c.specifier;
}

TEST(DescriptorParser, ParseFollowsTheDispatchTable)
{
    auto parser = newDescriptorParser();
    const uint8_t lcn[] = {0x83, 0x04, 0x00, 0x01, 0xFC, 0x01};
    // The private accessors are not built yet, so even the types give no accessor; what matters
    // here is that nothing is given where the table says none.
    EXPECT_EQ(parser->parse(lcn, 0, 2), nullptr);
    EXPECT_EQ(parser->parse(lcn, 0, kFsat), nullptr);
    const uint8_t stuffing[] = {0x42, 0x01, 0xFF};
    EXPECT_EQ(parser->parse(stuffing, 0, 0), nullptr);
    const uint8_t mosaic[] = {0x51, 0x00};
    EXPECT_EQ(parser->parse(mosaic, 0, 0), nullptr);
    const uint8_t telephone[] = {0x57, 0x00};
    EXPECT_EQ(parser->parse(telephone, 0, 0), nullptr);
    // An empty span has no tag byte to look up, so the result has to be null before anything is
    // read.
    EXPECT_EQ(parser->parse({}, 0, 0), nullptr);

    // The four payload bytes are read big-endian: 00 00 23 3A gives 0x233A. The kind is checked
    // before the static_cast, which checks nothing itself.
    const uint8_t specifier[] = {0x5F, 0x04, 0x00, 0x00, 0x23, 0x3A};
    DescriptorAccessor* a = parser->parse(specifier, 0, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getKind(), K::PrivateDataIndicator);
    EXPECT_EQ(static_cast<PrivateDataIndicatorDescriptor*>(a)->getPrivateDataIndicator(), 0x233Au);
}

TEST(DescriptorParser, ExtensionDescriptorNeedsThreeBytesAndKeepsItsOwnLength)
{
    auto parser = newDescriptorParser();
    // With two bytes the extension tag at byte 2 is missing. With three it is 0x05, for which the
    // dispatch table has no kind, so both give null.
    const uint8_t two[] = {0x7F, 0x01};
    EXPECT_EQ(parser->parse(two, 0, 0), nullptr);
    const uint8_t unknown[] = {0x7F, 0x01, 0x05};
    EXPECT_EQ(parser->parse(unknown, 0, 0), nullptr);
}

TEST(DescriptorParser, ContextParserGivesNothing)
{
    auto context = newDescriptorContext();
    // The same bytes give a CADescriptor when they go through newDescriptorParser, so the null
    // comes from the context and not from the data.
    const uint8_t ca[] = {0x09, 0x04, 0x0B, 0x00, 0xE1, 0x00};
    EXPECT_EQ(context->parse(ca, 0, 0), nullptr);
}

// A second parse of the same kind re-aims the first accessor; a parse of another kind leaves it.
TEST(DescriptorParser, SecondParseOfSameKindReaimsTheAccessor)
{
    auto parser = newDescriptorParser();
    const uint8_t firstCa[] = {0x09, 0x04, 0x0B, 0x00, 0xE1, 0x00};
    const uint8_t identifier[] = {0x52, 0x01, 0x21};
    const uint8_t secondCa[] = {0x09, 0x04, 0x18, 0x02, 0xE2, 0x00};

    auto* ca = static_cast<CADescriptor*>(parser->parse(firstCa, 0, 0));
    ASSERT_NE(ca, nullptr);
    auto* tag = static_cast<StreamIdentifierDescriptor*>(parser->parse(identifier, 0, 0));
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(ca->getCaSystemId(), 0x0B00);  // untouched by the other kind
    EXPECT_EQ(tag->getComponentTag(), 0x21);

    // The returned pointer equals the first one, so a caller has to take what it needs from a CA
    // descriptor before parsing the next.
    EXPECT_EQ(parser->parse(secondCa, 0, 0), ca);
    EXPECT_EQ(ca->getCaSystemId(), 0x1802);  // now reads the second descriptor
    EXPECT_EQ(ca->getCaPid(), 0x0200);
    EXPECT_EQ(tag->getComponentTag(), 0x21);  // still the first
}

TEST(DescriptorParser, ParserHandsTheSpecifierInForceToTheAccessor)
{
    auto parser = newDescriptorParser();
    const uint8_t ca[] = {0x09, 0x04, 0x0B, 0x00, 0xE1, 0x00};
    EXPECT_EQ(parser->parse(ca, 0, 0x233A)->getSpecifierInForce(), 0x233Au);
}

TEST(DvbAccessorsForPmtSummary, StreamIdentifierAndDataBroadcastId)
{
    auto parser = newDescriptorParser();
    // A payload of two bytes gives -1 although the first could be a tag. Next, 0xFF has to come
    // back as 255, distinct from that -1.
    const uint8_t longIdentifier[] = {0x52, 0x02, 0x21, 0x00};
    EXPECT_EQ(static_cast<StreamIdentifierDescriptor*>(parser->parse(longIdentifier, 0, 0))->getComponentTag(), -1);
    const uint8_t identifier[] = {0x52, 0x01, 0xFF};
    EXPECT_EQ(static_cast<StreamIdentifierDescriptor*>(parser->parse(identifier, 0, 0))->getComponentTag(), 0xFF);

    // One payload byte is too short for the 16-bit id, so the getter gives 65535.
    const uint8_t shortId[] = {0x66, 0x01, 0x01};
    auto* id = static_cast<DataBroadcastIdDescriptor*>(parser->parse(shortId, 0, 0));
    EXPECT_EQ(id->getDataBroadcastId(), 65535);
    const uint8_t withSelector[] = {0x66, 0x04, 0x01, 0x06, 0xAA, 0xBB};
    id = static_cast<DataBroadcastIdDescriptor*>(parser->parse(withSelector, 0, 0));
    EXPECT_EQ(id->getDataBroadcastId(), 0x0106);
    // Whole length 6 less two header bytes and two id bytes leaves a selector of 2.
    uint16_t length = 0;
    const uint8_t* selector = id->getIdSelector(length);
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(length, 2);
    EXPECT_EQ(selector[0], 0xAA);
}

}  // namespace
}  // namespace orv
