// Teletext packets decoded and written into "EBUTeletextPackets.xml": page headers with their
// control bits, rows made readable, enhancement and link packets, and the packets that give
// nothing.

#include "TeletextFixtures.h"
#include "engine/handlers/teletext/TeletextPacketDecoders.h"
#include "reports/XmlOutline.h"

namespace orv::test {
namespace {

// Checks the XML that Teletext data units leave behind once they are fed to a handler. The tests
// build packet bytes with the fixture helpers, wrap them in data units, feed them to a
// TeletextBench and compare or search what packets() returns; some also read the handler's
// parallel-mode flag or unit count. Each case gets a fresh bench, so an earlier packet can't
// change its flag or its dump. This helper pads the expected texts, because a header carries 32
// characters of text and a row 40.
std::string spaces(size_t n)
{
    return std::string(n, ' ');
}

TEST(TeletextPackets, PageHeaderWithItsSubcodeAndControlBits)
{
    TeletextBench bench;
    // The serial bit is left out, so the header counts as parallel, and the 5 placed at bit 21
    // comes back as the national option subset. The seven text characters, with 0x01 shown as a
    // full stop, plus 25 spaces fill the 32.
    const HeaderFields header = {0x47, 0x3A5C,
                                 kC4Erase | kC5Newsflash | kC6Subtitle | kC7SuppressHeader | kC8Update | kC9Interrupted |
                                     kC10Inhibit | (5u << 21),
                                 "RAI\x01TXT"};
    bench.feed({dataUnit(0x02, 7, 2, 0, headerData(header))});
    EXPECT_EQ(bench.handler.hasParallelMode(), 1);
    EXPECT_EQ(bench.packets(),
              "<X0_247><Magazine>2</Magazine><PageNumber>47</PageNumber><PageSubCode>3A5C</PageSubCode><ControlBits>"
              "<ErasePage>TRUE</ErasePage><Newsflash>TRUE</Newsflash><Subtitle>TRUE</Subtitle>"
              "<SuppressHeader>TRUE</SuppressHeader><UpdateIndicator>TRUE</UpdateIndicator>"
              "<InterruptedSequence>TRUE</InterruptedSequence><InhibitDisplay>TRUE</InhibitDisplay>"
              "<MagazineSerial>Parallel Mode</MagazineSerial>"
              "<NationalOptionCharacterSubset>5</NationalOptionCharacterSubset></ControlBits>"
              "<DataBytes>RAI.TXT" + spaces(25) + "</DataBytes></X0_247>");
}

TEST(TeletextPackets, ATimeFillingHeaderIsWrittenAndSerialModeNamed)
{
    TeletextBench serial;
    serial.feed({dataUnit(0x02, 7, 1, 0, headerData({0xFF, 0x0000, kC11Serial, ""}))});
    EXPECT_EQ(serial.handler.hasParallelMode(), 0);
    // Control bits that are clear leave no element, but MagazineSerial and the national option
    // subset are written even when their bits are 0.
    EXPECT_EQ(serial.packets(),
              "<X0_1FF><Magazine>1</Magazine><PageNumber>FF (TimeFilling)</PageNumber><PageSubCode>0000</PageSubCode>"
              "<ControlBits><MagazineSerial>Serial Mode</MagazineSerial>"
              "<NationalOptionCharacterSubset>0</NationalOptionCharacterSubset></ControlBits>"
              "<DataBytes>" + spaces(32) + "</DataBytes></X0_1FF>");

    // Time filling in parallel transmission still sets the flag.
    TeletextBench parallel;
    parallel.feed({dataUnit(0x02, 7, 8, 0, headerData({0xFF, 0x0000, 0, ""}))});
    EXPECT_EQ(parallel.handler.hasParallelMode(), 1);
    EXPECT_NE(parallel.packets().find("<X0_8FF>"), std::string::npos);
}

TEST(TeletextPackets, AnInvalidHammingByteDropsTheHeaderAndLeavesTheFlagAlone)
{
    for (size_t bad : {size_t(0), size_t(3), size_t(7)}) {
        SCOPED_TRACE(bad);
        TeletextBench bench;
        // Control bits of 0 mean parallel mode, so an accepted header would set the flag to 1. The
        // 0 expected below therefore shows that the header was dropped before it could touch the
        // flag.
        PacketData data = headerData({0x00, 0x0000, 0, "HEADER"});
        // 0x00 is one bit away from 0x02, the Hamming 8/4 code for 1, so this expects the decoder
        // to reject a damaged byte and not to correct it.
        data[bad] = 0x00;  // page units, a subcode byte, the last control byte
        bench.feed({dataUnit(0x02, 7, 1, 0, data), dataUnit(0x02, 7, 1, 1, rowData("row"))});
        EXPECT_EQ(bench.handler.hasParallelMode(), 0);
        EXPECT_EQ(bench.packets(), "<X1><DataBytes>row" + spaces(37) + "</DataBytes></X1>");
    }
}

// One table of row bytes and what the dump shows for each.
TEST(TeletextPackets, RowTextsShowAttributesNationalOptionsAndFullStops)
{
    // The digits in brackets after an attribute's name are the high and low halves of its byte:
    // 0x19 gives (1/9) and 0x1F gives (1/F). A national option may turn one byte into several
    // characters.
    const struct {
        const char* name;
        Bytes row;
        std::string shown;
    } cases[] = {
        {"letter", {0x6B}, "k"},
        {"national option 0x5D", {0x5D}, "D.."},
        {"national option 0x24", {0x24}, ".."},
        {"national option 0x5F", {0x5F}, "."},
        {"national options that stay printable", {0x23, 0x40, 0x5B, 0x5C, 0x7E}, "#CCZ.s.."},
        {"spacing attribute", {0x01}, "/AlphaRed(0/1)"},
        {"mosaic attribute", {0x19, 0x1F}, "/ContiguousMosaicGraphics(1/9)/ReleaseMosaics(1/F)"},
        {"delete", {0x7F}, " "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TeletextBench bench;
        Bytes row = c.row;
        row.resize(40, 'x');
        bench.feed({dataUnit(0x02, 7, 1, 25, rowData(row))});
        // The padding is counted from the bytes fed, not from the characters shown, as the two
        // differ: 0x5D is one byte shown as three characters, so 39 x follow and the text is 42
        // long.
        EXPECT_EQ(bench.packets(), "<X25><DataBytes>" + c.shown + std::string(40 - c.row.size(), 'x') + "</DataBytes></X25>");
    }
}

TEST(TeletextPackets, AHeaderShowsTheSameByteAsOneFullStop)
{
    TeletextBench bench;
    // In a row these two bytes would give /AlphaRed(0/1) and D.. instead. Header text gets neither
    // attribute names nor national options, so each byte stays one character and 30 spaces
    // complete the 32.
    bench.feed({dataUnit(0x02, 7, 1, 0, headerData({0x00, 0, kC11Serial, "\x01\x5D"}))});
    EXPECT_NE(bench.packets().find("<DataBytes>.]" + spaces(30) + "</DataBytes>"), std::string::npos);
}

TEST(TeletextPackets, RowsAreWrittenWhateverHeaderCameBefore)
{
    TeletextBench bench;
    // The first row comes before any header, and the second follows a time-filling header of
    // another magazine. Row elements carry only the packet number, so magazine 3 doesn't appear in
    // their names.
    bench.feed({dataUnit(0x02, 7, 3, 1, rowData("first")), dataUnit(0x02, 7, 1, 0, headerData({0xFF, 0, 0, ""})),
                dataUnit(0x02, 7, 3, 20, rowData("second"))});
    const std::string packets = bench.packets();
    EXPECT_EQ(packets.find("<X1><DataBytes>first"), 0u);
    EXPECT_NE(packets.find("</X0_1FF><X20><DataBytes>second"), std::string::npos);
}

TEST(TeletextPackets, EnhancementTripletsOfPacket26)
{
    Bytes rest;
    // The address takes bits 0 to 5, the mode bits 6 to 10 and the data bits 11 to 17. For i = 2
    // the value is 0x21742: address 0x02, mode 0x1D, data 0x42. Thirteen triplets of three bytes
    // and the designation byte fill the 40 bytes of a packet.
    for (uint32_t i = 0; i < 13; ++i) {
        // address i, mode 0x1F - i, data 0x40 + i
        const auto t = triplet(i | ((0x1F - i) << 6) | ((0x40 + i) << 11));
        rest.insert(rest.end(), t.begin(), t.end());
    }
    TeletextBench bench;
    // The second packet has an invalid designation byte. Packet 26 is still written then, with
    // code -1 and all its triplets, whereas packets 27 and 28 give nothing in that case.
    bench.feed({dataUnit(0x02, 7, 1, 26, designatedData(ham(3), rest)),
                dataUnit(0x02, 7, 1, 26, designatedData(0x00, rest))});
    std::string triplets;
    for (int i = 0; i < 13; ++i) {
        char t[128];
        std::snprintf(t, sizeof t, "<Triplet><mode>0x%02X</mode><address>0x%02X</address><data>0x%02X</data></Triplet>",
                      0x1F - i, i, 0x40 + i);
        triplets += t;
    }
    EXPECT_EQ(bench.packets(), "<X26><DesignationCode>0x3</DesignationCode><Triplets>" + triplets +
                                   "</Triplets></X26><X26><DesignationCode>-1</DesignationCode><Triplets>" + triplets +
                                   "</Triplets></X26>");
}

// Encodes one page link, lowest nibble first: nibble k lands in bits 4k to 4k + 3 of the decoded
// value, so the fifth is the tens of the page and the sixth its units.
Bytes link(const std::array<uint8_t, 6>& nibbles)
{
    Bytes b;
    for (uint8_t n : nibbles)
        b.push_back(ham(n));
    return b;
}

TEST(TeletextPackets, PageLinksOfPacket27)
{
    Bytes rest;
    for (const Bytes& l : {link({1, 0, 0, 0, 2, 3}), Bytes{ham(1), 0x00, ham(0), ham(0), ham(0), ham(0)},
                           link({0xF, 0xF, 0xF, 0xF, 0xF, 0xF}), link({2, 0, 0, 0, 0, 1})})
        rest.insert(rest.end(), l.begin(), l.end());
    rest.resize(36, ham(0));  // links 5 and 6: all nibbles 0
    TeletextBench bench;
    // Six links go in and five come out, as the one with the invalid byte is left out. The first
    // has v = 0x320001: m = 1 ^ 1 = 0, page 23, raised to 823. The link of all 0xF is not
    // filtered: m = 7 ^ 1 = 6 gives 600 + 150 + 15 = 765.
    bench.feed({dataUnit(0x02, 7, 1, 27, designatedData(ham(0), rest))});
    // Magazine 1: m = ((v & 3) | ((v >> 6) & 4)) ^ 1; page 100 m + 10 ((v >> 16) & 15) + (v >> 20), plus
    // 800 below 100.
    EXPECT_EQ(bench.packets(),
              "<X27><DesignationCode>0x0</DesignationCode><LinkedPages>"
              "<Triplet><pageAddress>0x0337</pageAddress></Triplet>"   // 823
              "<Triplet><pageAddress>0x02FD</pageAddress></Triplet>"   // 765
              "<Triplet><pageAddress>0x012D</pageAddress></Triplet>"   // 301
              "<Triplet><pageAddress>0x0064</pageAddress></Triplet>"   // 100
              "<Triplet><pageAddress>0x0064</pageAddress></Triplet>"
              "</LinkedPages></X27>");
    EXPECT_EQ(TeletextPacketDecoders::linkedPage(0, 8), 800u);  // m = (0 ^ 8) % 8 = 0
}

TEST(TeletextPackets, PacketsThatGiveNothing)
{
    const struct {
        const char* name;
        // Magazine 8 is given as 0, the value its three-bit field holds.
        uint8_t magazine;
        uint8_t packet;
        uint8_t designation;
    } cases[] = {
        {"packet 27 with designation code 4", 1, 27, ham(4)},
        {"packet 27 with an invalid designation code", 1, 27, 0x00},
        {"packet 28 with designation code 1", 1, 28, ham(1)},
        {"packet 28 with an invalid designation code", 1, 28, 0x00},
        {"packet 29", 1, 29, ham(0)},
        {"packet 30 of magazine 1", 1, 30, ham(0)},
        {"packet 30 of magazine 8", 0, 30, ham(2)},
        {"packet 31", 1, 31, ham(0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TeletextBench bench;
        bench.feed({dataUnit(0x02, 7, c.magazine, c.packet, designatedData(c.designation, {}))});
        // The unit is still counted, which shows that it reached the handler and that the empty
        // dump is the decoder's answer.
        EXPECT_EQ(bench.handler.getTeletextUnitCount(), 1u);
        EXPECT_EQ(bench.packets(), "");
    }
    // The same empty payload with designation code 0 does give an element, so the packet 28 cases
    // above are silent because of their designation codes.
    TeletextBench x28;
    x28.feed({dataUnit(0x02, 7, 1, 28, designatedData(ham(0), {}))});
    EXPECT_EQ(x28.packets(), "<X28><DesignationCode>0x0</DesignationCode><Triplets/></X28>");
}

// Rows and headers holding every 7-bit value still make a well-formed document.
TEST(TeletextPackets, TheDumpIsWellFormedForEveryByteValue)
{
    TeletextBench bench;
    std::vector<Bytes> units;
    // Start takes 0, 40, 80 and 120, giving rows 1 to 4. The last row runs past 127 and wraps to 0
    // to 31, so the four rows together hold all 128 values.
    for (int start = 0; start < 128; start += 40) {
        Bytes row;
        for (int b = start; b < start + 40; ++b)
            row.push_back(uint8_t(b & 0x7F));
        units.push_back(dataUnit(0x02, 7, 1, uint8_t(1 + start / 40), rowData(row)));
        std::string text;
        for (int b = start; b < start + 32; ++b)
            text.push_back(char(b & 0x7F));
        units.push_back(dataUnit(0x02, 7, 1, 0, headerData({0x12, 0, 0, text})));
    }
    bench.feed(units);
    const std::string packets = bench.packets();
    // Row 4 is the last one built, so finding it shows that the dump holds content before its form
    // is judged.
    EXPECT_NE(packets.find("<X4>"), std::string::npos);
    const std::string path = bench.folder.path() + "/EBUTeletextPackets.xml";
    // Only status 1 fails here; the libxml2 parse below must succeed in any case.
    EXPECT_NE(testing::xmllintStatus(path), 1);
    xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
    // EXPECT lets the test go on to the free below, and xmlFreeDoc accepts a null document.
    EXPECT_NE(doc, nullptr);
    xmlFreeDoc(doc);
}

}  // namespace
}  // namespace orv::test
