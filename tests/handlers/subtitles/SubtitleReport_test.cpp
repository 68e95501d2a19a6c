// The subtitle report: the segment dump element by element, the PTS against PCR texts, the
// violations and their texts.

#include "SubtitleFixtures.h"
#include "engine/handlers/common/PtsPcrFormatter.h"

namespace orv::test {
namespace {

// The text between the root element's tags.
std::string segmentsOf(const std::string& xml)
{
    // Both tags must be present. Otherwise a marker is returned, so that a missing or empty dump
    // fails the comparison with a readable text instead of throwing from substr.
    const size_t start = xml.find("<Segments>");
    const size_t end = xml.find("</Segments>");
    if (start == std::string::npos || end == std::string::npos)
        return "<missing>";
    // The opening tag is 10 characters long, so the text starts at start + 10 and its length
    // leaves those 10 out.
    return xml.substr(start + 10, end - start - 10);
}

TEST(SubtitleDump, EveryDecodedTypeWritesItsElement)
{
    SubtitleBench bench;
    // Written byte by byte: id 0x0006, then 0x14, whose upper four bits are version 1 and whose
    // next two are coding 1, then the count 3 and three two-byte codes. That makes the segment
    // length 10.
    Bytes characters = {0x00, 0x06, 0x14, 0x03, 0x00, 0x41, 0x00, 0x42, 0x00, 0x43};  // object 6, 3 codes
    // One packet carries a segment of each type the dump knows here, with two object segments for
    // the pixel and the character form. The elements must come out in this order, each with the
    // same PCR and PTS header.
    bench.feed({segmentBytes(0x10, 1, pcsBody(2, 1, {{4, 100, 460}}, 15)),
                segmentBytes(0x11, 1, rcsBody(4, 3, 720, 80, 2, 9, {{5, 10, 20}, {6, 30, 40, 1}})),
                segmentBytes(0x12, 1, cdsBody(9, 1, {clutEntryFull(1, kFlag4Bit, 81, 240, 90, 0),
                                                      clutEntryShort(2, kFlag2Bit | kFlag4Bit, 0, 1, 2, 3)})),
                segmentBytes(0x13, 1, odsBody(5, 2, fourBitPixels({1}), {})), segmentBytes(0x13, 1, characters),
                segmentBytes(0x14, 1, ddsBody(1, true, 1919, 1079)), segmentBytes(0x80, 1, {})},
               900000, 810000);
    // The difference is 900000 - 810000 = 90000 ticks of the 90 kHz clock, which is 1000 ms.
    const std::string header = "<PCR>810000</PCR><PTS>900000 (+1000ms, 90000)</PTS><Sync>0xF</Sync>";
    // The whole text is compared, so element order and number format count too. The lengths can be
    // checked by hand: the region composition has 10 fixed bytes, 6 for object 5 and 8 for
    // character object 6, 24 in all; the CLUT has 2 fixed bytes, 6 for the full-range entry and 4
    // for the short one, 12 in all. The short entry has Y = 0, which means fully transparent, so
    // it is dumped as Y 16, Cr 0, Cb 0 and T 255 whatever its other fields hold.
    const std::string expected =
        "<PCS>" + header +
        "<SegmentType>0x10</SegmentType><PageId>0x1</PageId><SegmentLength>8</SegmentLength>"
        "<PageTimeout>15 (sec)</PageTimeout><PageVersion>2</PageVersion><PageState>AcquisitionPoint (1)</PageState>"
        "<VisibleRegions><Region><RegionId>4</RegionId><Horizontal>100</Horizontal><Vertical>460</Vertical></Region>"
        "</VisibleRegions></PCS>"
        "<RCS>" + header +
        "<SegmentType>0x11</SegmentType><PageId>0x1</PageId><SegmentLength>24</SegmentLength>"
        "<RegionId>4</RegionId><RegionVersion>3</RegionVersion><RegionFillFlag>0</RegionFillFlag>"
        "<RegionWidth>720</RegionWidth><RegionWidth>80</RegionWidth><RegionLOC>Clut4bit (2)</RegionLOC>"
        "<RegionDepth>Depth4bit (2)</RegionDepth><CLUT_id>9</CLUT_id><Region8BitPixelCode>0</Region8BitPixelCode>"
        "<Region4BitPixelCode>0</Region4BitPixelCode><Region2BitPixelCode>0</Region2BitPixelCode><Objects>"
        "<Object><ObjectId>5</ObjectId><ObjectType>0</ObjectType><ObjectProvider>0</ObjectProvider>"
        "<HorizontalPosition>10</HorizontalPosition><VerticalPosition>20</VerticalPosition></Object>"
        "<Object><ObjectId>6</ObjectId><ObjectType>1</ObjectType><ObjectProvider>0</ObjectProvider>"
        "<HorizontalPosition>30</HorizontalPosition><VerticalPosition>40</VerticalPosition></Object>"
        "</Objects></RCS>"
        "<CDS>" + header +
        "<SegmentType>0x12</SegmentType><PageId>0x1</PageId><SegmentLength>12</SegmentLength><Colours>"
        "<Entry><CLUT_entry_id>1</CLUT_entry_id><Flag2Bit>0</Flag2Bit><Flag4Bit>1</Flag4Bit><Flag8Bit>0</Flag8Bit>"
        "<FullRangeFlag>1</FullRangeFlag><Y>81</Y><Cr>240</Cr><Cb>90</Cb><T>0</T></Entry>"
        "<Entry><CLUT_entry_id>2</CLUT_entry_id><Flag2Bit>1</Flag2Bit><Flag4Bit>1</Flag4Bit><Flag8Bit>0</Flag8Bit>"
        "<FullRangeFlag>0</FullRangeFlag><Y>16</Y><Cr>0</Cr><Cb>0</Cb><T>255</T></Entry>"
        "</Colours></CDS>"
        "<ODS>" + header +
        "<SegmentType>0x13</SegmentType><PageId>1</PageId><SegmentLength>10</SegmentLength>"
        "<ObjectId>5</ObjectId><ObjectVersion>2</ObjectVersion><ObjectCoding>0</ObjectCoding>"
        "<NonModifyingColourFlag>0</NonModifyingColourFlag><PixelData><TopFieldLength>3</TopFieldLength>"
        "<BottomFieldLength>0</BottomFieldLength></PixelData></ODS>"
        "<ODS>" + header +
        "<SegmentType>0x13</SegmentType><PageId>1</PageId><SegmentLength>10</SegmentLength>"
        "<ObjectId>6</ObjectId><ObjectVersion>1</ObjectVersion><ObjectCoding>1</ObjectCoding>"
        "<NonModifyingColourFlag>0</NonModifyingColourFlag><CharacterData><NumberOfCodes>3</NumberOfCodes>"
        "</CharacterData></ODS>"
        "<DDS>" + header +
        "<SegmentType>0x14</SegmentType><PageId>0x1</PageId><SegmentLength>13</SegmentLength>"
        "<Version>1</Version><DisplayWindowFlag>1</DisplayWindowFlag><DisplayWidth>1919</DisplayWidth>"
        "<DisplayHeight>1079</DisplayHeight><DisplayWindow><HorizontalMin>10</HorizontalMin>"
        "<HorizontalMax>700</HorizontalMax><VerticalMin>20</VerticalMin><VerticalMax>560</VerticalMax>"
        "</DisplayWindow></DDS>"
        "<EDS>" + header +
        "<SegmentType>0x80</SegmentType><PageId>0x1</PageId><SegmentLength>0</SegmentLength></EDS>";
    // Reading the dump stops the handler, so nothing may be fed after this; the counters can still
    // be read.
    const std::string xml = bench.dump();
    EXPECT_EQ(segmentsOf(xml), expected);
    // A search backwards from position 0 can match only at the very start, so this requires the
    // XML declaration to come first.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    EXPECT_EQ(bench.handler.getDisplayDefinitionCount(), 1u);
}

TEST(SubtitleDump, ADisplayDefinitionWithoutWindowHasAnEmptyDisplayWindow)
{
    SubtitleBench bench;
    // Without the window flag the four window limits are absent from the dump, and an empty
    // element stands in their place.
    bench.feed({segmentBytes(0x14, 1, ddsBody(0, false))});
    const std::string xml = bench.dump();
    EXPECT_NE(xml.find("<DisplayHeight>575</DisplayHeight><DisplayWindow/></DDS>"), std::string::npos) << xml;
}

TEST(SubtitleDump, PtsAgainstPcrTexts)
{
    // A packet without a PTS is treated as PTS 0, so PCR 450000 makes it 5000 ms late. Equal
    // clocks also count as late, with a minus sign before the 0. The largest 33-bit value needs
    // 64-bit arithmetic, and 8589934591 / 90 is cut down to 95443717 ms, not rounded.
    const struct {
        const char* name;
        std::optional<uint64_t> pts;
        uint64_t pcr;
        const char* text;
    } cases[] = {
        {"ahead", 900000, 810000, "<PCR>810000</PCR><PTS>900000 (+1000ms, 90000)</PTS>"},
        {"no PTS", std::nullopt, 450000, "<PCR>450000</PCR><PTS>0 (-5000ms, 450000) *LATE*</PTS>"},
        {"equal", 450000, 450000, "<PCR>450000</PCR><PTS>450000 (-0ms, 0) *LATE*</PTS>"},
        {"33 bits", 0x1FFFFFFFFULL, 0, "<PCR>0</PCR><PTS>8589934591 (+95443717ms, 8589934591)</PTS>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SubtitleBench bench;
        FakePes packet(pesBytes(0xBD, c.pts, subtitlePayload({segmentBytes(0x80, 1, {})})), c.pcr);
        bench.handler.processPacket(packet.header());
        EXPECT_NE(bench.dump().find(c.text), std::string::npos);
    }
}

TEST(SubtitleDump, NothingWithoutADocumentOrAPacket)
{
    // There is nothing to expect here: the test passes if both overloads return on null. The cast
    // gives the second null the packet header type, which selects that overload.
    formatPtsVsPcr(nullptr, 1, 2);
    formatPtsVsPcr(nullptr, static_cast<const PesHeader*>(nullptr));
}

TEST(SubtitleReportRows, TwoSyncErrorsAndAnObjectOutsideItsRegionGiveTwoDecodeErrors)
{
    TempFolder folder;
    RecordingViolationSink sink;
    // Three characters without a terminator and with a NUL in the middle: the handler must take
    // exactly three and not stop at the NUL, which appears as a space in the row texts.
    const char language[3] = {'e', '\0', 'g'};
    SubtitleHandler handler(&sink, folder.path(), nullptr, 12, language);
    handler.setPid(0x1F9);
    handler.setCompositionPageId(1);
    // The last argument replaces the sync byte, 0x0F in the good segments, with 0.
    const Bytes bad = segmentBytes(0x10, 1, pcsBody(0, 1), 0x00);
    const Bytes page = segmentBytes(0x10, 1, pcsBody(0, 1, {{0, 0, 0}}));
    // The region is 4 pixels wide and places object 5 at x = 9, so even its single pixel falls
    // outside.
    const Bytes region = segmentBytes(0x11, 1, rcsBody(0, 0, 4, 2, 1, 0, {{5, 9, 0}}));
    const Bytes object = segmentBytes(0x13, 1, odsBody(5, 0, twoBitPixels({1}), {}));
    // The bad segment goes first on purpose: the page, region and object after it must still be
    // decoded, or the second row would never appear.
    FakePes first(pesBytes(0xBD, 900000, subtitlePayload({bad, page, region, object})), 810000);
    FakePes second(pesBytes(0xBD, 900000, subtitlePayload({bad})), 810000);
    handler.processPacket(first.header());
    handler.processPacket(second.header());
    EXPECT_EQ(handler.getSyncErrorCount(), 2u);
    const auto rows = sink.rows();
    // Two sync errors are counted but give a single row; the other row comes from the misplaced
    // object.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].ruleId, "Subtitle.DecodeError");
    EXPECT_EQ(rows[0].text, "Program 12 (e g) DVB subtitles have some segment sync errors");
    EXPECT_EQ(rows[1].ruleId, "Subtitle.DecodeError");
    EXPECT_EQ(rows[1].text,
              "Program 12 (e g) DVB subtitles PID (0x01F9) graphical object decodes exceed rectangle position");
    EXPECT_EQ(sink.items(), 0);  // never started
}

TEST(SubtitleReportRows, LatePercent)
{
    TempFolder folder;
    SubtitleReport report(folder.path(), nullptr, 1, "eng");
    EXPECT_EQ(report.getLatePercent(), 0);
    report.lateArrival();
    // With a segment count of 0 the percentage can't be a division, so one late arrival gives 100,
    // while no late arrival gives 0.
    EXPECT_EQ(report.getLatePercent(), 100);  // late arrivals without segments
    for (int i = 0; i < 8; ++i)
        report.countSegment();
    report.lateArrival();
    report.lateArrival();
    // The first late arrival still counts, so this is 3 of 8, or 37.5 percent, cut down to 37.
    EXPECT_EQ(report.getLatePercent(), 37);
}

TEST(SubtitleReportRows, AFolderThatCannotTakeTheDumpLeavesCountsAndRowsAlone)
{
    RecordingViolationSink sink;
    SubtitleHandler handler(&sink, "/nonexistent-folder/deeper", nullptr, 1, "fra");
    handler.setCompositionPageId(1);
    // PTS 1000 lies behind PCR 2000, so the only segment is late and the percentage is 100.
    FakePes packet(pesBytes(0xBD, 1000, subtitlePayload({segmentBytes(0x80, 1, {})})), 2000);
    handler.processPacket(packet.header());
    EXPECT_FALSE(handler.report().hasDocument());
    EXPECT_EQ(handler.getSegmentCount(), 1u);
    EXPECT_EQ(handler.getLatePercent(), 100);
    // A stop without a document returns -1, yet the row must still be in the sink afterwards.
    EXPECT_EQ(handler.stop(), -1);
    ASSERT_EQ(sink.rows().size(), 1u);
}

}  // namespace
}  // namespace orv::test
