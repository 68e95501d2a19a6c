/*
 * Drives an XML document writer through files in a scratch folder and checks what ends up on disk,
 * as exact text, as an outline read back from the XML, or just for being well formed. A document
 * is opened by path, filled by nested start and end calls with leaf elements between them, and
 * read only after release(), which ends it and closes whatever is still open. The hostile-text
 * case shows where bytes get replaced, escaped or spaced out, and the last case does the same work
 * from two threads at once.
 */
#include "engine/reports/tree/XmlTreeDoc.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/reports/XmlOutline.h"

namespace orv {
namespace {

using testing::isWellFormedXml;
using testing::readFile;
using testing::ScratchDir;
using testing::xmlOutline;

TEST(XmlTreeDoc, WritesDeclarationAndElementsWithoutLineBreaks) {
    ScratchDir dir;
    const std::string path = dir.file("a.xml");
    XmlTreeDoc* doc = newXmlTreeDoc(path.c_str());
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->writeComment("Report generated Orvane build 4"));
    EXPECT_TRUE(doc->startElement(0, 0, "SI"));
    EXPECT_TRUE(doc->startElement(1, 0, "PMT"));
    EXPECT_TRUE(doc->writeNumericAttribute("program", -12));
    EXPECT_TRUE(doc->writeFormattedElement("PID", "0x%04X", 0x100));
    const std::uint8_t bytes[] = {0xFF, 0xFF};
    EXPECT_TRUE(doc->writeHex("Bytes", bytes, 0, 2));
    // A length of zero still writes the element, as a start tag and an end tag rather than one
    // self-closing tag.
    EXPECT_TRUE(doc->writeHex("Empty", bytes, 0, 0));
    EXPECT_TRUE(doc->endElement());
    EXPECT_TRUE(doc->endElement());
    doc->release();
    EXPECT_EQ(readFile(path),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<!--Report generated Orvane build 4--><SI><PMT program=\"-12\"><PID>0x0100</PID>"
              "<Bytes>0xFF,0xFF</Bytes><Empty></Empty></PMT></SI>\n");
}

TEST(XmlTreeDoc, Utf8ElementStopsAtNulAndLength) {
    ScratchDir dir;
    const std::string path = dir.file("a.xml");
    XmlTreeDoc* doc = newXmlTreeDoc(path.c_str());
    ASSERT_NE(doc, nullptr);
    doc->startElement(0, 0, "R");
    // The length of 10 covers the whole literal: five characters, the NUL and the four of the
    // tail. The cut after "Rai 1" is therefore the work of the NUL, not of the length.
    EXPECT_TRUE(doc->writeStringUtf8Element("Name", "Rai 1\0tail", 10));
    EXPECT_TRUE(doc->writeStringUtf8Element("Cut", "abcdef", 3));  // no NUL within length
    EXPECT_TRUE(doc->writeStringUtf8Element("Null", nullptr, 5));   // writes nothing
    doc->endElement();
    doc->release();
    EXPECT_EQ(xmlOutline(path), "R\n  Name: Rai 1\n  Cut: abc\n");
}

TEST(XmlTreeDoc, ReleaseClosesElementsLeftOpen) {
    ScratchDir dir;
    const std::string path = dir.file("a.xml");
    XmlTreeDoc* doc = newXmlTreeDoc(path.c_str());
    ASSERT_NE(doc, nullptr);
    doc->startElement(0, 0, "SI");
    doc->startElement(0, 0, "PAT");
    // PAT lies inside SI and neither was ended, so release() has to write both end tags, the inner
    // one first.
    doc->release();
    EXPECT_TRUE(isWellFormedXml(path));
}

TEST(XmlTreeDoc, HostileTextsStillGiveWellFormedXml) {
    ScratchDir dir;
    const std::string path = dir.file("a.xml");
    XmlTreeDoc* doc = newXmlTreeDoc(path.c_str());
    ASSERT_NE(doc, nullptr);
    // XML forbids a double hyphen inside a comment and a hyphen right before its end, so a space
    // goes after each such hyphen.
    EXPECT_TRUE(doc->writeComment("capture--2024-"));
    EXPECT_TRUE(doc->writeComment("ends with -->"));
    doc->startElement(0, 0, "SI");
    EXPECT_TRUE(doc->writeAttribute("name", "a\"b<c>&\x01\xFF"));
    // The three control bytes become one U+FFFD each, and so does the lone 0xC3, a sequence cut
    // short. The size minus one leaves out the literal's own NUL.
    const char control[] = "x\x01\x02\x1B<&]]>\xC3";
    EXPECT_TRUE(doc->writeStringUtf8Element("Text", control, sizeof control - 1));
    // 0x7F is a legal XML character and stays, while 0x80 and 0x9F are continuation bytes without
    // a lead byte and are replaced one by one.
    EXPECT_TRUE(doc->writeFormattedElement("Label", "%s", "\x7F\x80\x9F"));
    EXPECT_TRUE(doc->writeFormattedElement("bad name", "%d", 1));
    doc->endElement();
    doc->release();
    ASSERT_TRUE(isWellFormedXml(path)) << readFile(path);
    const std::string fffd = "\xEF\xBF\xBD";
    EXPECT_EQ(xmlOutline(path),
              "#comment: capture- -2024- \n"
              "#comment: ends with - ->\n"
              "SI\n"
              "  @name=a\"b<c>&" + fffd + fffd + "\n"
              "  Text: x" + fffd + fffd + fffd + "<&]]>" + fffd + "\n"
              "  Label: \x7F" + fffd + fffd + "\n"
              "  bad_name: 1\n");
    EXPECT_NE(testing::xmllintStatus(path), 1);
}

TEST(XmlTreeDoc, NoDocumentForMissingFolderNullOrOverlongPath) {
    EXPECT_EQ(newXmlTreeDoc(nullptr), nullptr);
    EXPECT_EQ(newXmlTreeDoc("/nonexistent-folder-orv/a.xml"), nullptr);
    ScratchDir dir;
    const std::string longPath = dir.file(std::string(1100, 'n') + ".xml");
    EXPECT_EQ(newXmlTreeDoc(longPath.c_str()), nullptr);
}

// Creation and release are serialised by the process-wide lock; documents are written in
// parallel. Run under ThreadSanitizer to see the lock at work.
TEST(XmlTreeDoc, TwoThreadsOpenWriteAndReleaseDocuments) {
    ScratchDir dir;
    auto work = [&dir](int thread) {
        for (int i = 0; i < 40; ++i) {
            // Over 40 turns each thread reuses its four names ten times, and the thread number
            // keeps the two from writing the same file.
            const std::string path = dir.file("t" + std::to_string(thread) + "-" + std::to_string(i % 4) + ".xml");
            XmlTreeDoc* doc = newXmlTreeDoc(path.c_str());
            if (doc == nullptr) continue;
            doc->startElement(0, 0, "SI");
            for (int k = 0; k < 20; ++k) doc->writeFormattedElement("N", "%d", k);
            doc->endElement();
            doc->release();
        }
    };
    std::thread a(work, 0);
    std::thread b(work, 1);
    // Both threads must end before the files are read, and before dir, which they hold by
    // reference, goes away.
    a.join();
    b.join();
    for (int t = 0; t < 2; ++t) {
        for (int i = 0; i < 4; ++i) {
            const std::string path = dir.file("t" + std::to_string(t) + "-" + std::to_string(i) + ".xml");
            EXPECT_TRUE(isWellFormedXml(path)) << path;
        }
    }
}

}  // namespace
}  // namespace orv
