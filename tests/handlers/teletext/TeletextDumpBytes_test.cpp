// "EBUTeletextPackets.xml" byte for byte: the packet writer's own buffered output equals what the
// tree document's libxml2 writer makes of the same packets (random packet sequences of every byte,
// a generated stream scanned by the engine), and the dumps of the real captures keep their bytes.

#include <filesystem>
#include <random>

#include "TeletextFixtures.h"
#include "engine/handlers/teletext/TeletextCharacterTables.h"
#include "engine/handlers/teletext/TeletextPacketXmlWriter.h"
#include "engine/reports/tree/XmlTreeDoc.h"
#include "reports/XmlOutline.h"
#include "support/CaptureFeed.h"
#include "support/FileHash.h"
#include "support/ScanFolder.h"
#include "support/TsBuilder.h"
#include "support/CaptureNames.h"

namespace orv::test {
namespace dumpbytes {

// The dump written through a tree document (libxml2's text writer), with the texts made as the
// dump describes them: the reference for the writer's bytes.
class ReferenceDump {
public:
    // The document starts with its root element open. The packet methods add children under it,
    // and close() ends it.
    explicit ReferenceDump(const std::string& path) : doc_(newXmlTreeDoc(path.c_str()))
    {
        doc_->startElement(0, 0, "Packets");
    }

    void header(uint8_t magazine, uint8_t page, uint16_t subcode, uint32_t control, std::span<const uint8_t> text)
    {
        // Bit numbers count from bit 0 of the 24-bit control word, and the table's order is the
        // order of the elements. A set bit gives an element with the text TRUE and a clear bit
        // gives none. Bits 20 to 23 are not listed because they are written below whatever their
        // value.
        static const std::pair<unsigned, const char*> kBits[] = {
            {7, "ErasePage"},       {14, "Newsflash"},           {15, "Subtitle"},      {16, "SuppressHeader"},
            {17, "UpdateIndicator"}, {18, "InterruptedSequence"}, {19, "InhibitDisplay"},
        };
        char name[64];
        // Both numbers go into the name in hex: magazine 1 with page 0x00 gives X0_100, and a
        // magazine byte of 0xAB with page 0xFF gives X0_ABFF.
        std::snprintf(name, sizeof name, "X0_%X%02X", magazine, page);
        doc_->startElement(0, 0, name);
        doc_->writeFormattedElement("Magazine", "%X", magazine);
        // Page 0xFF is marked in the text of PageNumber only; its element name is formed like that
        // of other pages.
        if (page == 0xFF)
            doc_->writeFormattedElement("PageNumber", "%02X (TimeFilling)", page);
        else
            doc_->writeFormattedElement("PageNumber", "%02X", page);
        doc_->writeFormattedElement("PageSubCode", "%04X", subcode);
        doc_->startElement(0, 0, "ControlBits");
        for (const auto& [bit, bitName] : kBits) {
            if ((control >> bit) & 1)
                doc_->writeFormattedElement(bitName, "%s", "TRUE");
        }
        doc_->writeFormattedElement("MagazineSerial", "%s", (control >> 20) & 1 ? "Serial Mode" : "Parallel Mode");
        // Bits 21 to 23 make a number from 0 to 7, so a control word of 0x600000 gives 3.
        doc_->writeFormattedElement("NationalOptionCharacterSubset", "%d", int((control >> 21) & 7));
        doc_->endElement();
        // The header text goes to the dump as it came, without the replacements row() makes. An
        // attribute byte such as 0x01 therefore shows as a dot here, but by its name in a row.
        doc_->writeHexDump("DataBytes", text.data(), 0, int32_t(text.size()));
        doc_->endElement();
    }

    // A row made readable (attribute names, national option replacements, 0x7F a space, nothing
    // for bytes from 0x80 up; a piece that would take the text to 1536 bytes left out), then
    // shown as a hex dump.
    void row(uint8_t packet, std::span<const uint8_t> text)
    {
        std::string readable;
        for (uint8_t byte : text) {
            std::string piece;
            if (byte < 0x20)
                piece = teletext::kSpacingAttributeNames[byte];
            else if (byte == 0x7F)
                piece = " ";
            else if (byte < 0x80)
                piece = std::string(1, char(byte));
            // This runs after the choice above, so a replacement wins over the plain character. If
            // the table held a position twice, the later entry would count.
            for (const teletext::NationalOption& option : teletext::kNationalOptions) {
                if (option.position == byte)
                    piece = option.bytes;
            }
            // A piece that does not fit is skipped but the loop goes on, so a shorter one after it
            // can still be added. With names of 29 characters, 52 of them make 1508; the 53rd
            // would make 1537 and is left out, while single characters still fit up to 1535.
            if (readable.size() + piece.size() < 1536)
                readable += piece;
        }
        char name[16];
        std::snprintf(name, sizeof name, "X%d", packet);
        doc_->startElement(0, 0, name);
        // Up to 1535 bytes are handed over here. The shorter limit on what is shown is applied by
        // writeHexDump, not by this class.
        doc_->writeHexDump("DataBytes", reinterpret_cast<const uint8_t*>(readable.data()), 0, int32_t(readable.size()));
        doc_->endElement();
    }

    // With no triplets the Triplets element is still written, just without children. The same
    // holds for LinkedPages in links().
    void enhancements(int code, std::span<const TeletextTriplet> triplets)
    {
        doc_->startElement(0, 0, "X26");
        designation(code);
        doc_->startElement(0, 0, "Triplets");
        for (const TeletextTriplet& t : triplets) {
            doc_->startElement(0, 0, "Triplet");
            doc_->writeFormattedElement("mode", "0x%02X", t.mode);
            doc_->writeFormattedElement("address", "0x%02X", t.address);
            doc_->writeFormattedElement("data", "0x%02X", t.data);
            doc_->endElement();
        }
        doc_->endElement();
        doc_->endElement();
    }

    // Only the designation is given, so Triplets has no content here.
    void pageEnhancement(int code)
    {
        doc_->startElement(0, 0, "X28");
        designation(code);
        doc_->startElement(0, 0, "Triplets");
        doc_->endElement();
        doc_->endElement();
    }

    void links(int code, std::span<const uint16_t> pages)
    {
        doc_->startElement(0, 0, "X27");
        designation(code);
        doc_->startElement(0, 0, "LinkedPages");
        // A linked page sits in an element called Triplet too, although it holds a single 16-bit
        // address. The name is part of the bytes compared.
        for (uint16_t page : pages) {
            doc_->startElement(0, 0, "Triplet");
            doc_->writeFormattedElement("pageAddress", "0x%04X", page);
            doc_->endElement();
        }
        doc_->endElement();
        doc_->endElement();
    }

    // Call this once, after the last packet and before the file is read. It ends the root element
    // left open by the constructor and gives up the document, so no other method may follow.
    void close()
    {
        doc_->endElement();
        doc_->release();
    }

private:
    void designation(int code)
    {
        // The invalid code is written in decimal and other codes in hex without padding: 15
        // becomes 0xF. A negative code shows its 32-bit pattern, so -7 becomes 0xFFFFFFF9.
        if (code == TeletextPacketXmlWriter::kInvalidDesignation)
            doc_->writeFormattedElement("DesignationCode", "%d", code);
        else
            doc_->writeFormattedElement("DesignationCode", "0x%X", code);
    }

    XmlTreeDoc* doc_;
};

// Both ends are included. The counter is an int because a uint8_t could not pass 0xFF and the loop
// up to that value would not end.
std::vector<uint8_t> byteRange(int first, int last)
{
    std::vector<uint8_t> bytes;
    for (int b = first; b <= last; ++b)
        bytes.push_back(uint8_t(b));
    return bytes;
}

// What the random packets' texts are made of.
struct PacketMix {
    const char* label;
    // Must not be empty, since its size is the divisor when a byte is drawn.
    std::vector<uint8_t> alphabet;
};

// The list is static so that the alphabets stay alive while a RandomPackets refers to one of them.
const std::vector<PacketMix>& packetMixes()
{
    static const std::vector<PacketMix> mixes = {
        {"every byte", byteRange(0x00, 0xFF)},
        {"markup, controls and 8-bit bytes",
         [] {
             // The 32 control bytes and 11 others make an alphabet of 43, so markup and bytes that
             // are not valid UTF-8 on their own turn up often and next to each other.
             auto bytes = byteRange(0x00, 0x1F);
             for (int b : {int('&'), int('<'), int('>'), int('"'), int('\''), int(']'), 0x7F, 0x80, 0xA0, 0xC3, 0xFF})
                 bytes.push_back(uint8_t(b));
             return bytes;
         }()},
        {"national option positions",
         {0x23, 0x24, 0x40, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F, 0x60, 0x7B, 0x7C, 0x7D, 0x7E, 'a'}},
        // The longest attribute names: a row of them is longer than a dump shows.
        {"long attribute names", {0x19, 0x1A, 0x0F, 0x0D}},
    };
    return mixes;
}

// Writes the same random packets through the writer and the reference.
struct RandomPackets {
    // The standard fixes the sequence of this generator for a given seed, so a failing seed can be
    // run again. Adding or moving a draw changes the packets that follow it.
    std::mt19937 random;
    const std::vector<uint8_t>& alphabet;

    // Gives 0 to n - 1; n must not be 0.
    unsigned below(unsigned n) { return unsigned(random() % n); }

    std::vector<uint8_t> text(size_t usual)
    {
        // Now and then an empty text, or one longer than the dump shows (the decoders pass 32 and
        // 40 bytes; the writer takes any).
        const unsigned pick = below(16);
        // One text in 16 is empty and one in 16 has 0 to 1999 bytes. The long ones are what takes
        // a row to the 1536-byte limit, which 40 bytes of the longest names (1160 characters) do
        // not reach.
        const size_t n = pick == 0 ? 0 : pick == 1 ? below(2000) : usual;
        std::vector<uint8_t> bytes(n);
        for (uint8_t& b : bytes)
            b = alphabet[below(unsigned(alphabet.size()))];
        return bytes;
    }

    int designation()
    {
        // The codes go beyond what four bits can hold, and below zero, to cover both number
        // formats and their widths.
        static const int kCodes[] = {TeletextPacketXmlWriter::kInvalidDesignation, 0, 1, 2, 3, 4, 9, 15, 255, -7};
        return kCodes[below(std::size(kCodes))];
    }

    // Each packet is drawn into local variables first and then passed to both sides. Drawing
    // inside the two calls would give them different packets.
    void write(int packets, TeletextPacketXmlWriter& writer, ReferenceDump& reference)
    {
        for (int i = 0; i < packets; ++i) {
            // Values 4 to 7 fall to the default case, so about half of the packets are rows.
            switch (below(8)) {
            case 0: {
                const uint8_t magazine = below(4) == 0 ? uint8_t(random()) : uint8_t(1 + below(8));
                // Page 0xFF is drawn at least one time in four, because a random byte alone would
                // seldom reach the time filling text.
                const uint8_t page = below(4) == 0 ? 0xFF : uint8_t(random());
                // The mask keeps the subcode's own bits and clears bits 7, 14 and 15, which are
                // flags in the control word.
                const uint16_t subcode = uint16_t(random() & 0x3F7F);
                // Drawn apart from the subcode, so the low bits of the two need not agree as they
                // would in a real header.
                const uint32_t control = uint32_t(random() & 0xFFFFFF);
                const auto bytes = text(32);
                writer.writeHeader(magazine, page, subcode, control, bytes);
                reference.header(magazine, page, subcode, control, bytes);
                break;
            }
            case 1: {
                std::vector<TeletextTriplet> triplets(below(14));
                for (TeletextTriplet& t : triplets)
                    t = {uint8_t(random()), uint8_t(random()), uint8_t(random())};
                const int code = designation();
                writer.writeEnhancements(code, triplets);
                reference.enhancements(code, triplets);
                break;
            }
            case 2: {
                std::vector<uint16_t> pages(below(7));
                for (uint16_t& page : pages)
                    page = uint16_t(random());
                const int code = designation();
                writer.writeLinks(code, pages);
                reference.links(code, pages);
                break;
            }
            case 3: {
                const int code = designation();
                writer.writePageEnhancement(code);
                reference.pageEnhancement(code);
                break;
            }
            default: {
                const uint8_t packet = below(8) == 0 ? uint8_t(random()) : uint8_t(1 + below(25));
                const auto bytes = text(40);
                writer.writeRow(packet, bytes);
                reference.row(packet, bytes);
                break;
            }
            }
        }
    }
};

TEST(TeletextDumpBytes, RandomPacketsGiveTheBytesOfTheLibxml2Writer)
{
    for (const PacketMix& mix : packetMixes()) {
        // No packets checks the form of an empty root element, one packet a single child, and 300
        // a long mixed sequence.
        for (const int packets : {0, 1, 300}) {
            for (unsigned seed = 1; seed <= 6; ++seed) {
                SCOPED_TRACE(std::string(mix.label) + ", " + std::to_string(packets) + " packets, seed " +
                             std::to_string(seed));
                TempFolder folder;
                // The reference uses the same file name as the writer, so it needs a folder of its
                // own, made before the file is opened.
                std::filesystem::create_directories(folder.path() + "/reference");
                {
                    // The inner block ends the writer's life before the files are read, so output
                    // still in its buffer has reached the file. The reference has no such end and
                    // is closed by hand.
                    TeletextPacketXmlWriter writer(folder.path());
                    ReferenceDump reference(folder.path() + "/reference/" + TeletextPacketXmlWriter::kDumpName);
                    ASSERT_TRUE(writer.isOpen());
                    RandomPackets{std::mt19937(seed), mix.alphabet}.write(packets, writer, reference);
                    reference.close();
                }
                const std::string written = folder.path() + "/" + TeletextPacketXmlWriter::kDumpName;
                ASSERT_EQ(readText(written), readText(folder.path() + "/reference/" + TeletextPacketXmlWriter::kDumpName));
                // Equal bytes alone would also pass if both sides were malformed in the same way.
                EXPECT_EQ(testing::xmllintStatus(written), 0);
            }
        }
    }
}

// ---- through the engine ----

// A generated stream: program 1 with a teletext service on 0x240 (initial page 100), whose rows
// hold every displayable byte, the characters XML escapes and the longest attribute names. The
// engine's dump must be the bytes the libxml2 writer makes of the same packets.
TEST(TeletextDumpBytes, AScannedStreamOfEveryByteGivesTheBytesOfTheLibxml2Writer)
{
    // The text has 21 characters, so 11 spaces fill it up to 32. They appear after the two dots in
    // the expected text below.
    const HeaderFields header = {0x00, 0x0123, kC11Serial | kC4Erase, "\"Tom & Jerry\" <100>\x01\x7F"};
    std::vector<Bytes> rows;
    // The steps start at 0, 40, 80 and 120. The last row has just the 8 bytes 0x78 to 0x7F before
    // its padding.
    for (int first = 0x00; first < 0x80; first += 40) {
        rows.push_back(byteRange(first, std::min(first + 39, 0x7F)));
        rows.back().resize(40, ' ');  // as rowData fills a row
    }
    rows.push_back(Bytes(40, 0x1A));  // "/SeparatedMosaicGraphics(1/A)" 40 times: cut at 1022 characters
    std::vector<Bytes> units = {dataUnit(0x02, 7, 1, 0, headerData(header))};
    for (size_t i = 0; i < rows.size(); ++i)
        units.push_back(dataUnit(0x02, uint8_t(8 + i), 1, uint8_t(1 + i), rowData(rows[i])));

    TsBuilder ts;
    const Bytes teletext = descriptor(0x56, Bytes{'i', 't', 'a', 0x09, 0x00});  // type 1, magazine 1, page 00
    // The tables precede the PES packet because the engine dumps teletext only once they have told
    // it of the PID.
    for (int repeat = 0; repeat < 3; ++repeat) {
        ts.section(0x0000, pat(1, {{1, 0x0100}}));
        ts.section(0x0100, pmt(1, 0x0240, {}, {{0x06, 0x0240, teletext}}));
    }
    ts.pes(0x0240, ebuPes(units));
    ScanFolder out([](Engine& engine) {
        engine.setScanTeletext(1);
        engine.setScanVBI(1);
    });
    const std::string input = out.input("every-byte.ts");
    ts.writeFile(input);
    ASSERT_EQ(out.scan(input), 1);
    const std::string dump = out.streamFolder("every-byte.ts") + "/TXT/program1/ita/pid0x240/EBUTeletextPackets.xml";
    const std::string written = readText(dump);

    TempFolder folder;
    const std::string referencePath = folder.path() + "/reference.xml";
    ReferenceDump reference(referencePath);
    std::vector<uint8_t> headerText(header.text.begin(), header.text.end());
    // Pads as headerData does, since the engine sees the full 32 bytes.
    headerText.resize(32, ' ');
    // The stream codes subcode and flags as one value, so the control word passed here holds both.
    // The subcode sets bits 0, 1, 5 and 8, none of which the reference prints as a flag.
    reference.header(1, 0x00, 0x0123, 0x0123 | kC11Serial | kC4Erase, headerText);
    for (size_t i = 0; i < rows.size(); ++i)
        reference.row(uint8_t(1 + i), rows[i]);
    reference.close();
    EXPECT_EQ(written, readText(referencePath));

    // What a user reads in it.
    EXPECT_NE(written.find("<DataBytes>&quot;Tom &amp; Jerry&quot; &lt;100&gt;..           </DataBytes>"),
              std::string::npos);
    // The bytes 0x23 and 0x24 are national option positions and show as "#..". The apostrophe
    // stays as it is, while the double quote and the ampersand are escaped.
    EXPECT_NE(written.find("/HoldMosaics(1/E)/ReleaseMosaics(1/F) !&quot;#..%&amp;'</DataBytes></X1>"), std::string::npos);
    // Byte 0x40 is a national option position as well, which is why a C stands between the
    // question mark and the A.
    EXPECT_NE(written.find("<X2><DataBytes>()*+,-./0123456789:;&lt;=&gt;?CABCDEFGHIJKLMNO</DataBytes></X2>"),
              std::string::npos);
    const size_t cut = written.find("<X5><DataBytes>");
    ASSERT_NE(cut, std::string::npos);
    // 15 is the length of the two opening tags searched for. These names hold no character that
    // XML escapes, so the length in the file is the length shown.
    const std::string shown = written.substr(cut + 15, written.find("</DataBytes>", cut) - cut - 15);
    EXPECT_EQ(shown.size(), 1022u);
    // 35 whole names of 29 characters make 1015, and the remaining 7 are the start of the 36th.
    EXPECT_EQ(shown.substr(shown.size() - 8), ")/Separa");
    EXPECT_EQ(testing::xmllintStatus(dump), 0);
}

// ---- real captures ----

struct PinnedDump {
    const char* file;  // below the capture's demultiplexed folder
    size_t size;
    uint64_t hash;
};

// The list has to be complete: the number of dumps found is compared with it, and an empty list
// means the scan must write none.
struct PinnedCapture {
    const char* capture;
    std::vector<PinnedDump> dumps;
};

// The dumps a scan with teletext and VBI on writes (the empty ones hold only "<Packets/>"). The
// Rai multiplex sends the PMTs of programs 3401 and 3402 before its first PAT: their teletext is
// dumped from the packet after that PAT.
TEST(TeletextDumpBytes, TheDumpsOfScannedCapturesKeepTheirBytes)
{
    constexpr uint64_t kEmpty = 0x57A1973861447F40ull;
    // A folder ending in _2 is a second dump for the same PID and language, and its content may
    // differ: for 0x240 in program 3401 one has 110750 bytes and the other 50, while the two for
    // 0x42c are equal.
    const PinnedCapture captures[] = {
        {"test-108.ts",
         {{"TXT/program3401/eng/pid0x240/EBUTeletextPackets.xml", 50, kEmpty},
          {"TXT/program3401/ita/pid0x240/EBUTeletextPackets.xml", 110750, 0x22B92F944EA1CDEAull},
          {"TXT/program3401/ita/pid0x240_2/EBUTeletextPackets.xml", 50, kEmpty},
          {"TXT/program3402/eng/pid0x241/EBUTeletextPackets.xml", 50, kEmpty},
          {"TXT/program3402/ita/pid0x241/EBUTeletextPackets.xml", 88332, 0x0405CD73EA4E4C23ull},
          {"TXT/program3402/ita/pid0x241_2/EBUTeletextPackets.xml", 6545, 0x7B1B7935ACF97402ull},
          {"TXT/program3403/ITA/pid0x242/EBUTeletextPackets.xml", 65215, 0xA95161D2846809D1ull},
          {"TXT/program3411/eng/pid0x257/EBUTeletextPackets.xml", 50, kEmpty},
          {"TXT/program3411/ita/pid0x257/EBUTeletextPackets.xml", 34371, 0x39098D518BAADA12ull},
          {"TXT/program3411/ita/pid0x257_2/EBUTeletextPackets.xml", 50, kEmpty}}},
        {"test-012.ts",
         {{"TXT/program4006/fra/pid0x42c/EBUTeletextPackets.xml", 17638, 0x9335BAA9A040A32Full},
          {"TXT/program4006/fra/pid0x42c_2/EBUTeletextPackets.xml", 17638, 0x9335BAA9A040A32Full}}},
        {"ref-test-202.ts", {{"TXT/program560/eng/pid0x90c/EBUTeletextPackets.xml", 50, kEmpty}}},
        {"test-143.ts", {}},  // its teletext is never signalled in a PMT the engine reads
    };
    // GTEST_SKIP leaves the whole test, so the captures after an absent one are not scanned
    // either.
    for (const PinnedCapture& capture : captures) {
        SCOPED_TRACE(capture.capture);
        const std::string path = capturePath(capture.capture);
        if (!std::filesystem::exists(path))
            GTEST_SKIP() << "no capture " << capture.capture;
        ScanFolder out([](Engine& engine) {
            engine.setScanTeletext(1);
            engine.setScanVBI(1);
        });
        ASSERT_EQ(out.scan(path), 1);
        const std::string folder = out.streamFolder(capture.capture);
        std::set<std::string> dumps;
        for (const std::string& file : filesBelow(folder)) {
            if (file.ends_with("EBUTeletextPackets.xml"))
                dumps.insert(file);
        }
        // The count catches a dump that is not in the list; the loop below checks those that are.
        EXPECT_EQ(dumps.size(), capture.dumps.size());
        for (const PinnedDump& pinned : capture.dumps) {
            SCOPED_TRACE(pinned.file);
            const std::string bytes = readText(folder + "/" + pinned.file);
            // The size is compared as well as the hash because it tells how far a changed dump has
            // moved.
            EXPECT_EQ(bytes.size(), pinned.size);
            EXPECT_EQ(fnv1a(bytes), pinned.hash);
        }
    }
}

// Handlers made directly on PIDs whose dumps the scans above do not write: the damaged capture's
// teletext, the VBI kind on a teletext PID (both kinds of unit, the largest dump).
TEST(TeletextDumpBytes, TheDumpsOfHandlersOnCapturesKeepTheirBytes)
{
    struct Case {
        const char* capture;
        uint16_t pid;
        uint32_t kind;
        size_t size;
        uint64_t hash;
    };
    // The VBI kind gives other dumps than the scans above for the same PIDs: 1053637 bytes against
    // 17638 for 0x42C, and 124665 against 110750 for 0x240.
    const Case cases[] = {
        {"test-143.ts", 0x3E, TeletextHandler::kKindSubtitles, 4411, 0x435CB6C25AE65577ull},
        {"test-012.ts", 0x42C, TeletextHandler::kKindVbi, 1053637, 0x914F03AD0A1112F3ull},
        {"test-108.ts", 0x240, TeletextHandler::kKindVbi, 124665, 0xB9326D789AF36D55ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capture);
        const auto stream = readFileBytes(capturePath(c.capture));
        if (stream.empty())
            GTEST_SKIP() << "no capture " << c.capture;
        // Declared before the handler, so that the handler, which is given the feed's facility, is
        // destroyed first.
        CaptureFeed feed;
        TempFolder folder;
        auto handler = newTeletextHandler(folder.path(), feed.facility(), c.kind, nullptr);
        // The order matters: the PID is set before the start, the capture is fed between start and
        // stop, and the dump is read only after the stop, when it is complete.
        handler->setPid(c.pid);
        ASSERT_EQ(handler->start(), 0);
        ASSERT_TRUE(feed.feed(stream));
        EXPECT_EQ(handler->stop(), 0);
        const std::string path = folder.path() + "/" + TeletextPacketXmlWriter::kDumpName;
        const std::string bytes = readText(path);
        EXPECT_EQ(bytes.size(), c.size);
        EXPECT_EQ(fnv1a(bytes), c.hash);
        EXPECT_EQ(testing::xmllintStatus(path), 0);
    }
}

}  // namespace dumpbytes
}  // namespace orv::test
