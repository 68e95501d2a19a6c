#include "engine/reports/tree/TextTreeDoc.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/reports/XmlOutline.h"

namespace orv {
namespace {

using testing::readFile;
using testing::ScratchDir;

// One text document in a scratch folder; text() releases it and gives the file's content.
class TextDoc : public ::testing::Test {
protected:
    void SetUp() override {
        doc = newTextTreeDoc(path.c_str());
        ASSERT_NE(doc, nullptr);
    }
    std::string text() {
        doc->release();
        return readFile(path);
    }

    ScratchDir dir;
    const std::string path = dir.file("t.txt");
    TextTreeDoc* doc = nullptr;
};

TEST_F(TextDoc, NestedElementsOneTabPerDepth) {
    EXPECT_TRUE(doc->startElement(0, 0, "R"));
    EXPECT_TRUE(doc->startElement(0, 0, "A"));
    EXPECT_TRUE(doc->writeFormattedElement("B", "%d", 5));
    EXPECT_TRUE(doc->endElement());
    EXPECT_TRUE(doc->endElement());
    EXPECT_EQ(text(), "<R>\n\t<A>\n\t\t<B>5</B>\n\t</A>\n</R>\n");
}

TEST_F(TextDoc, LeafAtDepthZeroHasAColon) {
    doc->writeFormattedElement("V", "%s", "x");
    const std::uint8_t bytes[] = {0x41, 0x01};
    doc->writeHex("H", bytes, 0, 2);
    doc->writeHexDump("D", bytes, 0, 2);
    EXPECT_EQ(text(), "<V>:x</V>\n<H>:0x41,0x01</H>\n<D>:A.</D>\n");
}

TEST_F(TextDoc, CommentsAttributesAndUtf8ElementsLeaveNoTrace) {
    doc->startElement(0, 0, "R");
    EXPECT_FALSE(doc->writeComment("c"));
    EXPECT_TRUE(doc->writeAttribute("a", "b"));
    EXPECT_TRUE(doc->writeNumericAttribute("n", 4));
    EXPECT_FALSE(doc->writeStringUtf8Element("U", "text", 4));
    doc->endElement();
    EXPECT_EQ(text(), "<R>\n</R>\n");
}

TEST_F(TextDoc, IndentationStopsAt29AndNamesPast64AreEmpty) {
    for (int d = 0; d < 66; ++d) doc->startElement(0, 0, ("E" + std::to_string(d)).c_str());
    for (int d = 0; d < 66; ++d) doc->endElement();
    std::string expected;
    auto indent = [](int d) { return d >= 1 && d <= 29 ? std::string(static_cast<std::size_t>(d), '\t') : std::string(); };
    for (int d = 0; d < 66; ++d) expected += indent(d) + "<E" + std::to_string(d) + ">\n";
    for (int d = 65; d >= 0; --d) expected += indent(d) + "</" + (d < 64 ? "E" + std::to_string(d) : std::string()) + ">\n";
    EXPECT_EQ(text(), expected);
}

TEST_F(TextDoc, UnbalancedCloseAtDepthZeroRepeatsTheRootName) {
    doc->startElement(0, 0, "R");
    doc->endElement();
    doc->endElement();
    EXPECT_EQ(text(), "<R>\n</R>\n</R>\n");
}

TEST_F(TextDoc, LongLineLosesValueNotItsClosingTag) {
    for (int d = 0; d < 20; ++d) doc->startElement(0, 0, "Level");
    const std::string value(1500, 'v');
    doc->writeFormattedElement("LongValueElement", "%s", value.c_str());
    const std::string written = text();
    const std::size_t start = written.rfind("\t<LongValueElement>");
    ASSERT_NE(start, std::string::npos);
    const std::string line = written.substr(start - 19);  // the line with its 20 tabs
    EXPECT_EQ(line.size(), 1023u);
    EXPECT_EQ(line.substr(line.size() - 20), "</LongValueElement>\n");
}

TEST(TextTreeDoc, UnwritablePathGivesNoDocument) {
    EXPECT_EQ(newTextTreeDoc(nullptr), nullptr);
    EXPECT_EQ(newTextTreeDoc("/nonexistent-folder-orv/t.txt"), nullptr);
}

}  // namespace
}  // namespace orv
