// The meter weighs a document at the bytes an XML tree document's file takes for the same calls:
// texts and names as the sanitiser and the escaping table leave them, empty elements, comments,
// attributes (and those the document refuses), and the end of a document left open.

#include "engine/reports/tree/MeteredTreeDoc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/reports/tree/XmlTreeDoc.h"
#include "tests/reports/XmlOutline.h"

namespace orv {
namespace {

using testing::ScratchDir;

using Calls = std::function<void(TreeDoc&)>;

// Starts at 1 because the result is passed on as a C string, which a zero byte would end. The
// bytes ascend, so no UTF-8 lead byte is ever followed by a continuation byte, and everything from
// 0x80 up is malformed.
std::string everyByte(int repeat) {
    std::string text;
    for (int b = 1; b < 256; ++b) text.append(size_t(repeat), static_cast<char>(b));
    return text;
}

// One recorded sequence of calls, replayed once on a file document and once on a meter. The name
// also becomes the file name, so it must be unique and fit for a path.
struct Case {
    const char* name;
    Calls calls;
};

const Case kCases[] = {
    {"EveryByteInTextElements",
     [](TreeDoc& doc) {
         doc.startElement(0, 0, "SI");
         for (int b = 0; b < 256; ++b) {
             // For b = 0 the two calls differ: the counted one receives all three bytes, while %s
             // stops at once and leaves "|0".
             const char text[4] = {static_cast<char>(b), static_cast<char>(b), 'x', '\0'};
             doc.writeStringUtf8Element("Name", text, 3);
             doc.writeFormattedElement("Value", "%s|%d", text, b);
         }
         const std::string all = everyByte(3);
         doc.writeFormattedElement("All", "%s", all.c_str());  // cut at 1020 bytes
         doc.endElement();
     }},
    {"EntitiesOnly",
     [](TreeDoc& doc) {
         doc.startElement(0, 0, "BAT");
         // Each character must be escaped, so a meter that added up input lengths would fall
         // short.
         const std::string amps(200, '&');
         const std::string lts(200, '<');
         doc.writeStringUtf8Element("Name", amps.c_str(), uint16_t(amps.size()));
         doc.writeStringUtf8Element("Name", lts.c_str(), uint16_t(lts.size()));
         doc.writeFormattedElement("Quotes", "%s", "\"\">>\r\r");
         doc.endElement();
     }},
    {"NamesTheSanitiserMends",
     [](TreeDoc& doc) {
         doc.startElement(0, 0, "");
         doc.startElement(0, 0, "1st name");
         doc.writeFormattedElement("a&b", "%d", 1);
         doc.writeFormattedElement(nullptr, "%d", 2);  // refused
         doc.startElement(0, 0, nullptr);             // refused
         doc.endElement();
         doc.endElement();
     }},
    {"EmptyElementsAndAttributes",
     [](TreeDoc& doc) {
         doc.startElement(0, 0, "SI");
         doc.startElement(0, 0, "Empty");
         doc.endElement();
         doc.startElement(0, 0, "PMT");
         // The smallest int, written as a subtraction because 2147483648 does not fit an int
         // literal. It takes eleven characters with its sign.
         doc.writeNumericAttribute("program", -2147483647 - 1);
         doc.writeAttribute("text", "R&D <\"1\"> \t\r\n caf\xC3\xA9 \xF0\x9F\x98\x80 \x01");
         doc.writeAttribute("none", nullptr);
         doc.endElement();
         doc.startElement(0, 0, "Late");
         doc.writeFormattedElement("Child", "%s", "");
         doc.writeAttribute("late", "refused");  // the start tag is closed
         doc.endElement();
         doc.endElement();
         doc.endElement();  // nothing open: refused
     }},
    {"Comments",
     [](TreeDoc& doc) {
         doc.writeComment("Report generated Orvane build 4");
         doc.writeComment("a--b--- \x01 & <");
         doc.startElement(0, 0, "SI");
         doc.writeComment("-");
         doc.writeComment(nullptr);
         doc.endElement();
     }},
    {"HexListsAndDumps",
     [](TreeDoc& doc) {
         std::vector<uint8_t> bytes(1300);
         // 7 and 256 share no factor, so the first 256 entries already hold every byte value once.
         // The total of 1300 is past both the 204 items of a hex list and the 1022 characters of a
         // dump.
         for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7);
         doc.startElement(0, 0, "Section");
         doc.writeHex("Bytes", bytes.data(), 0, int32_t(bytes.size()));
         doc.writeHex("Few", bytes.data(), 3, 9);
         doc.writeHex("None", nullptr, 0, 9);
         doc.writeHexDump("Dump", bytes.data(), 0, int32_t(bytes.size()));
         doc.writeHexDump("Backwards", bytes.data(), 9, 3);
         doc.endElement();
     }},
    {"ElementsLeftOpen",
     [](TreeDoc& doc) {
         // Three levels stay open, and Loop has no content yet, so the end needs both the short
         // form of an empty element and ordinary closing tags.
         doc.startElement(0, 0, "SI");
         doc.startElement(0, 0, "NIT");
         doc.writeFormattedElement("NetworkId", "0x%04X", 0x3085);
         doc.startElement(0, 0, "Loop");
     }},
};

TEST(MeteredTreeDoc, WeighsADocumentAtTheBytesOfItsFile) {
    ScratchDir dir;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(std::string(c.name) + ".xml");
        XmlTreeDoc* doc = newXmlTreeDoc(path.c_str());
        ASSERT_NE(doc, nullptr);
        c.calls(*doc);
        // The file's size is read only after the release, which finishes the document. The meter
        // needs no such step: it counts the closing of open elements in its answer.
        doc->release();
        MeteredTreeDoc meter;
        c.calls(meter);
        EXPECT_EQ(meter.documentBytes(), std::filesystem::file_size(path));
        EXPECT_TRUE(testing::isWellFormedXml(path));
    }
}

// A meter that starts where another stopped weighs what the calls add to the document: a table
// weighed alone from where the document stands.
TEST(MeteredTreeDoc, AMeterGoesOnFromWhereAnotherStopped) {
    MeteredTreeDoc whole;
    MeteredTreeDoc frame;
    for (TreeDoc* doc : {static_cast<TreeDoc*>(&whole), static_cast<TreeDoc*>(&frame)}) {
        doc->writeComment("header");
        doc->startElement(0, 0, "SI");
    }
    // Asking for the size in mid-document does not disturb the meter: its state is still handed on
    // in the next step.
    const uint64_t empty = frame.documentBytes();
    MeteredTreeDoc table(frame.state());
    for (TreeDoc* doc : {static_cast<TreeDoc*>(&whole), static_cast<TreeDoc*>(&table)}) {
        doc->startElement(0, 0, "PAT");
        doc->writeFormattedElement("TransportStreamId", "0x%04X", 0x1004);
        doc->endElement();
    }
    EXPECT_EQ(table.documentBytes(), whole.documentBytes());
    // "<SI/>" became "<SI>" and "</SI>" around the table.
    EXPECT_EQ(table.documentBytes() - empty, 4 + std::string("<PAT><TransportStreamId>0x1004</TransportStreamId></PAT>").size());
}

}  // namespace
}  // namespace orv
