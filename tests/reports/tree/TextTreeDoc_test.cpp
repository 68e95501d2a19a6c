/*
 * Checks the text form of a tree document byte for byte: one line per opening, closing or leaf
 * element, indented by depth. The fixture opens a document on a scratch file, a test makes its
 * calls, and text() then releases the document and returns what was written. The last fixture test
 * runs random calls against a small model of the format kept beside the document, which covers the
 * limits on indentation, names and line length together.
 */
#include "engine/reports/tree/TextTreeDoc.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

#include "tests/reports/XmlOutline.h"

namespace orv {
namespace {

using testing::readFile;
using testing::ScratchDir;

// One text document in a scratch folder; text() releases it and gives the file's content.
class TextDoc : public ::testing::Test {
protected:
    // The assertion is fatal, so a document that did not open ends the test before its body uses
    // the null pointer.
    void SetUp() override {
        doc = newTextTreeDoc(path.c_str());
        ASSERT_NE(doc, nullptr);
    }
    // Call it once and last: the document is gone afterwards, and the content is read only when
    // the release has finished the file.
    std::string text() {
        doc->release();
        return readFile(path);
    }

    ScratchDir dir;
    // Initialised from dir, so it must stay declared after it.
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
    // Depths 0 to 65 go two past the 64 stored names, so E64 and E65 open normally but close with
    // an empty name.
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
    // The depth stays at 0 instead of going negative, and the name stored there is still R.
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
    // Tabs, tags and line feed take 20 + 18 + 19 + 1 = 58 characters, which leaves 965 for the
    // value. The substring runs to the end of the file, so this also shows that the release adds
    // no closing lines for the 20 open levels.
    EXPECT_EQ(line.size(), 1023u);
    EXPECT_EQ(line.substr(line.size() - 20), "</LongValueElement>\n");
}

// Random documents, far longer than the writer's block, against the form line by line: the
// indentation, the names kept for closing lines (none past depth 64, a null name keeping what
// was there), names cut to 63 characters and values to what the line leaves.
TEST_F(TextDoc, RandomDocumentsKeepTheLineForm) {
    // A fixed seed gives the same sequence on every run, so a failure can be repeated.
    std::mt19937 random(57);
    const auto below = [&random](unsigned n) { return unsigned(random() % n); };
    const auto randomText = [&](std::size_t length) {
        std::string t(length, ' ');
        for (char& c : t) c = char('!' + below(94));
        return t;
    };
    std::string expected;
    std::array<std::string, 64> stored{};
    int depth = 0;
    const auto indent = [](int d) { return d >= 1 && d <= 29 ? std::string(std::size_t(d), '\t') : std::string(); };
    for (int i = 0; i < 20000; ++i) {
        // Three picks in ten open, three close and four write a leaf. At depth 70 every pick
        // closes, which bounds the nesting yet lets it pass the limits at 29 and 64.
        const unsigned pick = below(10);
        const std::size_t nameLength = below(8) == 0 ? below(100) : 1 + below(12);
        const std::string name = randomText(nameLength);
        const bool nullName = below(40) == 0;
        const std::string shownName = nullName ? std::string() : name.substr(0, 63);
        if (pick < 3 && depth < 70) {
            doc->startElement(0, 0, nullName ? nullptr : name.c_str());
            expected += indent(depth) + "<" + shownName + ">\n";
            if (!nullName && depth < 64) stored[std::size_t(depth)] = shownName;
            ++depth;
        } else if (pick < 6 || depth >= 70) {
            doc->endElement();
            // Lowered before the lookup, because a closing line takes the indentation and name of
            // the level that was opened.
            if (depth > 0) --depth;
            expected += indent(depth) + "</" + (depth < 64 ? stored[std::size_t(depth)] : std::string()) + ">\n";
        } else {
            const std::string value = randomText(below(16) == 0 ? below(1500) : below(30));
            doc->writeFormattedElement(nullName ? nullptr : name.c_str(), "%s", value.c_str());
            const std::string open = depth == 0 ? ">:" : ">";
            // Counts all but the value: the opening bracket, the name twice, and four for the
            // closing tag's brackets, slash and line feed. The most is 29 + 1 + 126 + 1 + 4 = 161,
            // so the subtraction below cannot wrap.
            const std::size_t fixed = indent(depth).size() + 1 + 2 * shownName.size() + open.size() + 4;
            const std::string shownValue = value.substr(0, std::min<std::size_t>(1020, 1023 - fixed));
            expected += indent(depth) + "<" + shownName + open + shownValue + "</" + shownName + ">\n";
        }
    }
    const std::string written = text();
    ASSERT_GT(written.size(), 100000u);
    EXPECT_EQ(written, expected);
}

TEST(TextTreeDoc, UnwritablePathGivesNoDocument) {
    EXPECT_EQ(newTextTreeDoc(nullptr), nullptr);
    EXPECT_EQ(newTextTreeDoc("/nonexistent-folder-orv/t.txt"), nullptr);
}

}  // namespace
}  // namespace orv
