/*
 * Checks the outermost step of decoding: what is written for files that are too short, of another
 * kind or followed by more bytes, and what the model holds afterwards. The frame tests compare the
 * operations that a recording document received. The model tests read the decoded group directly,
 * since some attributes are kept without being printed, and they cover defaults, replaced values
 * and release. A decoder made by newMhegDecoder can run more than once and is given back with
 * release.
 */
#include "engine/mheg5/MhegDecoder.h"

#include <gtest/gtest.h>

#include "mheg5/MhegTestSupport.h"

namespace orv::mheg5::test {
namespace {

// An application whose identifier is the internal reference 5 and whose on-start-up holds one
// activate action with the target 7.
const Bytes kThirteenByteApplication =
    registerFixture("thirteen-byte-application",
                    {0xA0, 0x0B, 0x02, 0x01, 0x05, 0xA5, 0x06, 0xBF, 0x73, 0x03, 0x02, 0x01, 0x07}, true);

TEST(MhegDecoderFrame, EmptyAndOneByteFilesWriteNothing)
{
    // A tag without a length is no complete header, so not even the InterchangedObject element is
    // opened. In the next test 02 01 05 is a readable element of another kind, and there the frame
    // is written.
    EXPECT_TRUE(decodeOps({}).empty());
    EXPECT_TRUE(decodeOps({0xA0}).empty());
    EXPECT_TRUE(decodeOps({0x02}).empty());
}

TEST(MhegDecoderFrame, AFirstElementThatIsNeitherApplicationNorSceneIsAnEmptyFrame)
{
    EXPECT_EQ(decodeOps({0x02, 0x01, 0x05}), (Ops{"+InterchangedObject", "-"}));
}

TEST(MhegDecoderFrame, ANullDocumentOrNullDataWritesNothing)
{
    MhegDecoder* decoder = newMhegDecoder(kThirteenByteApplication.data(), 13);
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->decode(nullptr), 0);
    decoder->release();

    MhegRecordingDoc doc;
    // The length is still 13, so the decoder has to test the pointer itself and cannot learn from
    // the size that there is nothing to read.
    MhegDecoder* empty = newMhegDecoder(nullptr, 13);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->decode(&doc), 0);
    empty->release();
    EXPECT_TRUE(doc.ops().empty());
}

TEST(MhegDecoderFrame, BytesAfterTheFirstElementAreNotRead)
{
    Bytes withTail = kThirteenByteApplication;
    // Adds a second well-formed element of five bytes and two stray bytes, 20 bytes in all. The
    // length 0x0B in the first header ends the application after byte 13, and nothing beyond that
    // may show.
    withTail.insert(withTail.end(), {0xA1, 0x03, 0x02, 0x01, 0x09, 0xFF, 0xFF});
    EXPECT_EQ(decodeOps(withTail), decodeOps(kThirteenByteApplication));
}

TEST(MhegDecoderFrame, ThirteenByteApplicationPrintsItsSixteenOperations)
{
    // Seven elements open and seven close around two values, which makes 16. The first "-" closes
    // rootClass; the six at the end close everything from direct-reference out to
    // InterchangedObject.
    EXPECT_EQ(decodeOps(kThirteenByteApplication),
              (Ops{"+InterchangedObject", "+application", "+rootClass", "internal-reference=5", "-", "+on-start-up",
                   "+activate", "+target", "+direct-reference", "internal-reference=7", "-", "-", "-", "-", "-",
                   "-"}));
}

TEST(MhegDecoderFrame, DecodingTwicePrintsTheSameTwice)
{
    MhegDecoder* decoder = newMhegDecoder(kThirteenByteApplication.data(), 13);
    ASSERT_NE(decoder, nullptr);
    MhegRecordingDoc first;
    MhegRecordingDoc second;
    decoder->decode(&first);
    // The second run has to start again from the first byte, with no state left over from the
    // first. Both documents belong to the test, so they can still be compared after the decoder is
    // released.
    decoder->decode(&second);
    decoder->release();
    EXPECT_EQ(first.ops(), second.ops());
    EXPECT_TRUE(second.balanced());
}

// --- The object model ---

TEST(MhegModel, ApplicationAttributesAreKept)
{
    const MhegModel model = decodeModel(application({
        extRef("grp", 3),
        cons(2, {integer(1), integer(2)}),  // standard-identifier
        octets(4, "info"),
        cons(37, {integer(44, 9), integer(46, 10), cons(42, {octets("Tiresias")}), octets(43, "\x01\x02")}),
    }));
    EXPECT_EQ(model.kind, MhegObjectKind::Application);
    const MhegGroup& group = model.group;
    EXPECT_TRUE(group.identifier.external);
    EXPECT_EQ(group.identifier.groupIdentifier.value, "grp");
    EXPECT_EQ(group.identifier.objectNumber, 3);
    EXPECT_EQ(group.standardIdentifier.first, 1);
    EXPECT_EQ(group.standardIdentifier.second, 2);
    EXPECT_EQ(group.standardVersion, 1);  // absent
    // Tag 7 is not in the file, so this is the default and not a decoded value.
    EXPECT_EQ(group.originalGroupCachePriority, 127);
    EXPECT_EQ(group.objectInformation.value, "info");
    EXPECT_EQ(group.defaultAttributes.interchangedProgramContentHook, 9);
    EXPECT_EQ(group.defaultAttributes.bitmapContentHook, 10);
    // Tags 44 and 46 are given but 45 is not; the optional keeps a missing hook apart from a hook
    // of 0.
    EXPECT_FALSE(group.defaultAttributes.streamContentHook.has_value());
    EXPECT_EQ(group.defaultAttributes.font.value, "Tiresias");
    EXPECT_EQ(group.defaultAttributes.fontAttributes.length(), 2u);
}

TEST(MhegModel, SceneAttributesAreKeptNotPrinted)
{
    const MhegModel model =
        decodeModel(scene({ref(1), integer(51, 4), cons(52, {integer(720), integer(576)}), boolean(54, true)}));
    EXPECT_EQ(model.kind, MhegObjectKind::Scene);
    EXPECT_EQ(model.group.inputEventRegister, 4);
    EXPECT_EQ(model.group.sceneCoordinateSystem.first, 720);
    EXPECT_EQ(model.group.sceneCoordinateSystem.second, 576);
    EXPECT_TRUE(model.group.movingCursor);
}

TEST(MhegModel, AFileWhoseFirstHeaderCannotBeReadLeavesAnEmptyApplication)
{
    // The header claims five bytes and only one follows, so no attribute is decoded and the kind
    // stays Application. The model is not const because release changes it.
    MhegModel model = decodeModel({0xA0, 0x05, 0x02});
    EXPECT_EQ(model.kind, MhegObjectKind::Application);
    EXPECT_TRUE(model.group.items.empty());
    EXPECT_TRUE(model.group.objectInformation.empty());
    releaseMhegModel(model);
    releaseMhegModel(model);  // twice is harmless
    EXPECT_EQ(model.group.standardVersion, 1);
}

TEST(MhegModel, RepeatedAttributesKeepTheLastAndReleaseEverything)
{
    // Strings set again and again free the copy they replace; LeakSanitizer checks the rest.
    Bytes attributes = cat({ref(1)});
    for (int i = 0; i < 200; ++i) {
        // Round i replaces the string and the number of round i - 1, so those of round 199 remain.
        attributes = cat({attributes, octets(4, "object information " + std::to_string(i)), integer(3, i)});
    }
    for (int i = 0; i < 50; ++i) {
        attributes = cat({attributes, cons(37, {cons(42, {octets("font " + std::to_string(i))}),
                                                octets(43, std::string(40, 'a' + i % 26)),
                                                cons(39, {octets(Bytes{0x00, 0x10, 0x20, 0x30})})})});
    }
    // The content runs to thousands of bytes, so the header also needs a length of more than one
    // byte.
    const Bytes file = element(BerClass::Context, 0, true, attributes);
    MhegModel model = decodeModel(file);
    EXPECT_EQ(model.group.objectInformation.value, "object information 199");
    EXPECT_EQ(model.group.standardVersion, 199);
    EXPECT_EQ(model.group.defaultAttributes.font.value, "font 49");
    releaseMhegModel(model);
    EXPECT_TRUE(model.group.objectInformation.empty());
    EXPECT_TRUE(model.group.defaultAttributes.font.empty());
    // The version goes from 199 back to its default 1, so release resets numbers as well as
    // strings.
    EXPECT_EQ(model.group.standardVersion, 1);
}

}  // namespace
}  // namespace orv::mheg5::test
