#include "engine/reports/tree/TextTreeDoc.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/reports/XmlOutline.h"

namespace orv {
namespace {

using testing::readFile;
using testing::ScratchDir;

TEST(TextTreeDoc, NestedElementsOneTabPerDepth) {
    ScratchDir dir;
    const std::string path = dir.file("t.txt");
    TextTreeDoc* doc = newTextTreeDoc(path.c_str());
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->startElement(0, 0, "R"));
    EXPECT_TRUE(doc->startElement(0, 0, "A"));
    EXPECT_TRUE(doc->writeFormattedElement("B", "%d", 5));
    EXPECT_TRUE(doc->endElement());
    EXPECT_TRUE(doc->endElement());
    doc->release();
    EXPECT_EQ(readFile(path), "<R>\n\t<A>\n\t\t<B>5</B>\n\t</A>\n</R>\n");
}

TEST(TextTreeDoc, LeafAtDepthZeroHasAColon) {
    ScratchDir dir;
    const std::string path = dir.file("t.txt");
    TextTreeDoc* doc = newTextTreeDoc(path.c_str());
    ASSERT_NE(doc, nullptr);
    doc->writeFormattedElement("V", "%s", "x");
    const std::uint8_t bytes[] = {0x41, 0x01};
    doc->writeHex("H", bytes, 0, 2);
    doc->writeHexDump("D", bytes, 0, 2);
    doc->release();
    EXPECT_EQ(readFile(path), "<V>:x</V>\n<H>:0x41,0x01</H>\n<D>:A.</D>\n");
}

TEST(TextTreeDoc, CommentsAttributesAndUtf8ElementsLeaveNoTrace) {
    ScratchDir dir;
    const std::string path = dir.file("t.txt");
    TextTreeDoc* doc = newTextTreeDoc(path.c_str());
    ASSERT_NE(doc, nullptr);
    doc->startElement(0, 0, "R");
    EXPECT_FALSE(doc->writeComment("c"));
    EXPECT_TRUE(doc->writeAttribute("a", "b"));
    EXPECT_TRUE(doc->writeNumericAttribute("n", 4));
    EXPECT_FALSE(doc->writeStringUtf8Element("U", "text", 4));
    doc->endElement();
    doc->release();
    EXPECT_EQ(readFile(path), "<R>\n</R>\n");
}

TEST(TextTreeDoc, IndentationStopsAt29AndNamesPast64AreEmpty) {
    ScratchDir dir;
    const std::string path = dir.file("t.txt");
    TextTreeDoc* doc = newTextTreeDoc(path.c_str());
    ASSERT_NE(doc, nullptr);
    for (int d = 0; d < 66; ++d) doc->startElement(0, 0, ("E" + std::to_string(d)).c_str());
    for (int d = 0; d < 66; ++d) doc->endElement();
    doc->release();
    std::string expected;
    auto indent = [](int d) { return d >= 1 && d <= 29 ? std::string(static_cast<std::size_t>(d), '\t') : std::string(); };
    for (int d = 0; d < 66; ++d) expected += indent(d) + "<E" + std::to_string(d) + ">\n";
    for (int d = 65; d >= 0; --d) expected += indent(d) + "</" + (d < 64 ? "E" + std::to_string(d) : std::string()) + ">\n";
    EXPECT_EQ(readFile(path), expected);
}

TEST(TextTreeDoc, UnbalancedCloseAtDepthZeroRepeatsTheRootName) {
    ScratchDir dir;
    const std::string path = dir.file("t.txt");
    TextTreeDoc* doc = newTextTreeDoc(path.c_str());
    ASSERT_NE(doc, nullptr);
    doc->startElement(0, 0, "R");
    doc->endElement();
    doc->endElement();
    doc->release();
    EXPECT_EQ(readFile(path), "<R>\n</R>\n</R>\n");
}

TEST(TextTreeDoc, LongLineLosesValueNotItsClosingTag) {
    ScratchDir dir;
    const std::string path = dir.file("t.txt");
    TextTreeDoc* doc = newTextTreeDoc(path.c_str());
    ASSERT_NE(doc, nullptr);
    for (int d = 0; d < 20; ++d) doc->startElement(0, 0, "Level");
    const std::string value(1500, 'v');
    doc->writeFormattedElement("LongValueElement", "%s", value.c_str());
    doc->release();
    const std::string text = readFile(path);
    const std::size_t start = text.rfind("\t<LongValueElement>");
    ASSERT_NE(start, std::string::npos);
    const std::string line = text.substr(start - 19);  // the line with its 20 tabs
    EXPECT_EQ(line.size(), 1023u);
    EXPECT_EQ(line.substr(line.size() - 20), "</LongValueElement>\n");
}

TEST(TextTreeDoc, UnwritablePathGivesNoDocument) {
    EXPECT_EQ(newTextTreeDoc(nullptr), nullptr);
    EXPECT_EQ(newTextTreeDoc("/nonexistent-folder-orv/t.txt"), nullptr);
}

}  // namespace
}  // namespace orv
