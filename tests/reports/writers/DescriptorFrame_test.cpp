/*
 * Turns raw descriptor bytes into a text outline and checks the frame written around each
 * descriptor: its tag, length, content and, when the setting asks for them, its raw bytes. Most
 * cases go through loopOutline, which joins settings, parser, loop and iterator to a writer from
 * the factory; two build the writer themselves, to look at icon ids and to pass no iterator. The
 * outcome depends on the table id as well as on the bytes and on the descriptors that came earlier
 * in the loop, so one tag can be named in one case and left unnamed in another.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/common/EngineSettings.h"
#include "engine/reports/writers/SITreeWriterFactory.h"
#include "engine/si/descriptors/DescriptorLoop.h"
#include "tests/reports/OutlineTreeDoc.h"

namespace orv {
namespace {

using testing::OutlineTreeDoc;

// Writes one raw descriptor loop (no length field) as the tree of table tableId shows it.
std::string loopOutline(std::vector<uint8_t> bytes, uint8_t tableId, bool raw = false) {
    // Locals are destroyed in reverse order, so the settings, loop and iterator, which are handed
    // on by address, outlast the writer that is created after them.
    EngineSettings settings;
    settings.setRawDescriptors(raw ? 1 : 0);
    SITreeWriterFactory factory(&settings);
    auto loop = newDescriptorLoop(newDescriptorParser());
    DescriptorIterator iterator;
    iterator.initRaw(loop.get(), bytes, DescriptorLoop::kKnownSpecifiers, -1, -1);
    OutlineTreeDoc doc;
    TreeWriterPtr writer = factory.newDescriptorLoopWriter(tableId, &iterator);
    EXPECT_EQ(writer->write(&doc), 1);
    // The refused write comes after the real one and before the outline is returned, so it runs on
    // every call of this helper.
    EXPECT_EQ(writer->write(nullptr), 0);
    return doc.outline;
}

TEST(DescriptorFrame, StuffingDescriptorWithRawBytes) {
    // The first 0x42 is the descriptor tag, the one after the braces the table id; that they are
    // equal means nothing.
    EXPECT_EQ(loopOutline({0x42, 0x02, 0xFF, 0xFF}, 0x42, true),
              "DescriptorLoop\n"
              "  Descriptor\n"
              "    Tag: StuffingDescriptor (0x42)\n"
              "    Length: 2\n"
              "    Content\n"
              "      Bytes: 0xFF,0xFF\n"
              "    RawBytes: 0x42,0x02,0xFF,0xFF\n");
}

TEST(DescriptorFrame, IconsOfLoopAndDescriptorElements) {
    EngineSettings settings;
    SITreeWriterFactory factory(&settings);
    auto loop = newDescriptorLoop(newDescriptorParser());
    const std::vector<uint8_t> bytes = {0x52, 0x01, 0x07};
    DescriptorIterator iterator;
    iterator.initRaw(loop.get(), bytes, DescriptorLoop::kKnownSpecifiers, -1, -1);
    OutlineTreeDoc doc;
    factory.newDescriptorLoopWriter(0x02, &iterator)->write(&doc);
    // Stops the test here if too few elements were opened, since the lines below index the first
    // three.
    ASSERT_GE(doc.opened.size(), 3u);
    EXPECT_EQ(doc.opened[0].iconId, 10);  // DescriptorLoop
    EXPECT_EQ(doc.opened[1].iconId, 2);   // Descriptor
    EXPECT_EQ(doc.opened[2].iconId, 0);   // Content
    EXPECT_EQ(doc.depth(), 0);
}

// A null iterator is accepted when the writer is made; the writer then writes the loop element
// alone.
TEST(DescriptorFrame, MissingIteratorGivesEmptyLoop) {
    EngineSettings settings;
    SITreeWriterFactory factory(&settings);
    OutlineTreeDoc doc;
    factory.newDescriptorLoopWriter(0x70, nullptr)->write(&doc);
    EXPECT_EQ(doc.outline, "DescriptorLoop\n");
}

TEST(DescriptorFrame, PrivateDescriptorNamedUnderItsSpecifierUntilARegistration) {
    const std::vector<uint8_t> specifier = {0x5F, 0x04, 0x00, 0x00, 0x23, 0x3A};
    const std::vector<uint8_t> registration = {0x05, 0x04, 'A', 'B', 'C', 'D'};
    // Tag 0x86 lies in the user-private range, so what it means depends on the private data
    // specifier in force, here 0x0000233A from the four bytes of the descriptor before it.
    const std::vector<uint8_t> serviceAttribute = {0x86, 0x03, 0x10, 0x01, 0xC0};
    std::vector<uint8_t> decoded = specifier;
    decoded.insert(decoded.end(), serviceAttribute.begin(), serviceAttribute.end());
    const std::string first = loopOutline(decoded, 0x40);
    EXPECT_NE(first.find("Tag: PrivateDataSpecifierDescriptor (0x5F)"), std::string::npos) << first;
    EXPECT_NE(first.find("Tag: ServiceAttributeDescriptor (0x86)"), std::string::npos) << first;

    // After the registration descriptor no specifier is in force any more: the same
    // descriptor is neither named nor decoded as a service attribute descriptor.
    std::vector<uint8_t> reset = specifier;
    // The order of the loop is the point: the registration has to come after the specifier and
    // before the private descriptor to take effect on it.
    reset.insert(reset.end(), registration.begin(), registration.end());
    reset.insert(reset.end(), serviceAttribute.begin(), serviceAttribute.end());
    const std::string second = loopOutline(reset, 0x40);
    EXPECT_EQ(second.find("ServiceAttributeDescriptor"), std::string::npos) << second;
    EXPECT_NE(second.find("      Bytes: 0x10,0x01,0xC0\n"), std::string::npos) << second;
}

TEST(DescriptorFrame, AitTracksNoSpecifierAndDecodesNothing) {
    const std::vector<uint8_t> bytes = {
        0x5F, 0x04, 0x00, 0x00, 0x23, 0x3A,  // private_data_specifier 0x233A
        0x86, 0x01, 0x55,                    // tag 0x86: empty content in an AIT
        0x02, 0x01, 0x33,                    // tag 0x02: bytes
    };
    const std::string outline = loopOutline(bytes, 0x74);
    EXPECT_EQ(outline.find("ServiceAttributeDescriptor"), std::string::npos) << outline;
    // Ties the empty content to the 0x86 descriptor: its length is still shown as 1, but the next
    // descriptor follows the content element at once.
    EXPECT_NE(outline.find("    Length: 1\n    Content\n  Descriptor\n"), std::string::npos) << outline;
    EXPECT_NE(outline.find("      Bytes: 0x33\n"), std::string::npos) << outline;
    EXPECT_NE(outline.find("      Bytes: 0x00,0x00,0x23,0x3A\n"), std::string::npos) << outline;
}

TEST(DescriptorFrame, ShortExtensionDescriptorShowsEmptyBytes) {
    // The first content byte of an extension descriptor is its extension tag, and a length of 0
    // leaves none. The Bytes element is still written, without a value.
    const std::string outline = loopOutline({0x7F, 0x00}, 0x40, true);
    EXPECT_NE(outline.find("    Length: 0\n    Content\n      Bytes\n    RawBytes: 0x7F,0x00\n"), std::string::npos)
        << outline;
}

TEST(DescriptorFrame, RawBytesOfFourByteDescriptorListAllFour) {
    // Tag 0x1D (IOD_descriptor) has no decoded form, so its content is its bytes.
    const std::string outline = loopOutline({0x1D, 0x02, 0xAA, 0xBB}, 0x02, true);
    // The content lists the two payload bytes only, while the raw form also has the tag and length
    // in front, four bytes in all.
    EXPECT_NE(outline.find("      Bytes: 0xAA,0xBB\n    RawBytes: 0x1D,0x02,0xAA,0xBB\n"), std::string::npos)
        << outline;
}

}  // namespace
}  // namespace orv
