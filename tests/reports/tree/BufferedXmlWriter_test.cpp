// The buffered XML writer writes, for the same calls, the very bytes a tree document writes through
// libxml2 (declaration, empty elements, escaping, the sanitiser's replacements), whatever the
// names and texts hold, and a file it cannot write is reported and left out as a tree document's.

#include "engine/reports/tree/BufferedXmlWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/common/OutputFileCases.h"
#include "engine/reports/tree/XmlTreeDoc.h"
#include "tests/reports/XmlOutline.h"

namespace orv {
namespace {

using testing::isWellFormedXml;
using testing::readFile;
using testing::ScratchDir;

std::vector<std::string> singleBytes(int first, int last) {
    std::vector<std::string> pieces;
    for (int b = first; b <= last; ++b) pieces.emplace_back(1, static_cast<char>(b));
    return pieces;
}

// What the texts of a random document are made of (no NUL: a tree document's text ends there).
struct TextAlphabet {
    const char* label;
    std::vector<std::string> pieces;
};

const std::vector<TextAlphabet>& textAlphabets() {
    static const std::vector<TextAlphabet> alphabets = {
        {"every byte", singleBytes(0x01, 0xFF)},
        {"markup", {"&", "<", ">", "\"", "'", "\r", "\n", "\t", "]]>", "&amp;", "<!--", "a", " ", "\r\n"}},
        {"controls", [] {
             auto pieces = singleBytes(0x01, 0x1F);
             pieces.push_back("\x7F");
             pieces.push_back("z");
             return pieces;
         }()},
        {"utf-8 good and bad",
         {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x93\xBA", "\xC2\x80", "\xC2\x9F",  // valid, C1 controls
          "\xED\xA0\x80", "\xC0\xAF", "\xE0\x80\xAF", "\xEF\xBF\xBE", "\xEF\xBF\xBF",  // surrogate, overlong, non-characters
          "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80", "\xE2\x82", "\x80", "\xBF", "\xFE", "\xFF",  // out of range, cut, stray
          "x", "<", "&"}},
    };
    return alphabets;
}

// Element names, valid or not: the sanitiser makes every one a name.
const std::vector<std::string> kNamePieces = {"a", "Z", "_", "7", "-", ".", ":", " ", "<", "&", "\xC3\xA9", "\x01", "\xFF"};

// Writes the same random calls into a tree document and a buffered writer, all in one root
// element (so that the result is a document a parser must accept).
struct RandomDocument {
    std::mt19937 random;
    const TextAlphabet& alphabet;
    int depth = 0;

    std::string pick(const std::vector<std::string>& pieces, std::size_t maxPieces) {
        std::string text;
        const std::size_t n = std::uniform_int_distribution<std::size_t>(0, maxPieces)(random);
        for (std::size_t i = 0; i < n; ++i) text += pieces[random() % pieces.size()];
        return text;
    }

    void write(int calls, XmlTreeDoc& doc, BufferedXmlWriter& writer) {
        doc.startElement(0, 0, "Root");
        writer.startElement("Root");
        depth = 1;
        for (int i = 0; i < calls; ++i) {
            const unsigned what = random() % 20;
            const std::string name = pick(kNamePieces, 6);
            if (what < 7) {
                doc.startElement(0, 0, name.c_str());
                writer.startElement(name);
                ++depth;
            } else if (what < 13) {
                if (depth == 1) continue;
                doc.endElement();
                writer.endElement();
                --depth;
            } else {
                // Now and then a text far longer than any line of a dump.
                const std::string text = pick(alphabet.pieces, what == 19 ? 3000 : 40);
                doc.writeStringUtf8Element(name.c_str(), text.data(), static_cast<uint16_t>(text.size()));
                writer.writeTextElement(name, text);
            }
        }
    }
};

TEST(BufferedXmlWriter, WritesTheBytesOfTheTreeDocumentForTheSameCalls) {
    for (const TextAlphabet& alphabet : textAlphabets()) {
        for (const int calls : {0, 1, 40, 600}) {
            for (unsigned seed = 1; seed <= 8; ++seed) {
                SCOPED_TRACE(std::string(alphabet.label) + ", " + std::to_string(calls) + " calls, seed " +
                             std::to_string(seed));
                ScratchDir dir;
                XmlTreeDoc* doc = newXmlTreeDoc(dir.file("libxml2.xml").c_str());
                std::unique_ptr<BufferedXmlWriter> writer = BufferedXmlWriter::create(dir.file("buffered.xml"));
                ASSERT_NE(doc, nullptr);
                ASSERT_NE(writer, nullptr);
                RandomDocument{std::mt19937(seed), alphabet}.write(calls, *doc, *writer);
                doc->release();  // closes what is left open, as finish() does
                EXPECT_TRUE(writer->finish());
                const std::string expected = readFile(dir.file("libxml2.xml"));
                ASSERT_EQ(readFile(dir.file("buffered.xml")), expected);
                EXPECT_TRUE(isWellFormedXml(dir.file("buffered.xml")));
            }
        }
    }
}

// Large enough to go to the file in several blocks; an element left open is closed.
TEST(BufferedXmlWriter, ALongDocumentIsWrittenWholeAndClosed) {
    ScratchDir dir;
    const std::string path = dir.file("long.xml");
    std::unique_ptr<BufferedXmlWriter> writer = BufferedXmlWriter::create(path);
    ASSERT_NE(writer, nullptr);
    writer->endElement();  // none open: nothing
    writer->startElement("Packets");
    writer->startElement("Empty");
    writer->endElement();
    for (int i = 0; i < 20000; ++i) {
        writer->startElement("X1");
        writer->writeTextElement("DataBytes", "A&B " + std::to_string(i));
        writer->endElement();
    }
    writer->startElement("Open");
    EXPECT_FALSE(std::filesystem::exists(path));  // only the complete file gets its name
    EXPECT_TRUE(writer->finish());
    const std::string bytes = readFile(path);
    const std::string start = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Packets><Empty/><X1><DataBytes>A&amp;B 0<";
    EXPECT_EQ(bytes.substr(0, start.size()), start);
    EXPECT_NE(bytes.find("<X1><DataBytes>A&amp;B 19999</DataBytes></X1><Open/></Packets>\n"), std::string::npos);
    EXPECT_GT(bytes.size(), 8 * BufferedXmlWriter::kFlushAt);
    EXPECT_TRUE(isWellFormedXml(path));
}

TEST(BufferedXmlWriter, AFileThatCannotBeWrittenIsReportedAndLeftOut) {
    struct Case {
        const char* label;
        std::string name;           // below the scratch folder
        std::size_t sizeLimit;      // of any file the process writes; 0 for none
        bool opens;
        const char* reason;
    };
    const Case cases[] = {
        {"missing folder", "absent/x.xml", 0, false, "No such file or directory"},
        {"path too long", std::string(1100, 'p') + ".xml", 0, false, "path too long"},
        {"full disk", "full.xml", 16 * 1024, true, "File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ScratchDir dir;
        test::RecordingFailureReporter reporter;
        const std::string path = dir.file(c.name);
        ::testing::internal::CaptureStdout();
        {
            std::unique_ptr<test::FileSizeLimit> limit;
            if (c.sizeLimit > 0) limit = std::make_unique<test::FileSizeLimit>(c.sizeLimit);
            std::unique_ptr<BufferedXmlWriter> writer = BufferedXmlWriter::create(path);
            ASSERT_EQ(writer != nullptr, c.opens);
            if (writer) {
                writer->startElement("Packets");
                for (int i = 0; i < 20000; ++i) writer->writeTextElement("DataBytes", "0123456789");
                EXPECT_FALSE(writer->finish());
            }
        }
        const std::string console = ::testing::internal::GetCapturedStdout();
        EXPECT_NE(console.find("orvane: File not written: "), std::string::npos) << console;
        EXPECT_NE(console.find(std::string(" (") + c.reason + ")\n"), std::string::npos) << console;
        ASSERT_EQ(reporter.reports.size(), 1u);
        EXPECT_EQ(reporter.reports[0].reason, c.reason);
        EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    }
}

}  // namespace
}  // namespace orv
