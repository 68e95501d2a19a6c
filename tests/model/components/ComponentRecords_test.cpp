// The records' names (one table), their cut on a UTF-8 boundary, and what they forward: 32-bit
// counts, slot 12 of the software update records, and zeros without a handler.

#include "ComponentKit.h"
#include "engine/model/components/ComponentRecords.h"

#include <functional>

namespace orv::test {
namespace {

// Builds records directly, with no registry, and compares what they return with literal values. A
// parameterized test pairs a factory with the name its record must give; plain tests cover the ECM
// name, the length cut and the getters that pass a handler's answers on. A record gets either a
// null handler or a fake. The fakes write to one shared log and are declared before the records
// that point to them, so they outlive them.
struct NameCase {
    const char* name;
    // A factory rather than a finished record: ValuesIn copies the cases, and a unique_ptr member
    // would make them uncopyable. Each call gives the caller a new record to own.
    std::function<std::unique_ptr<ComponentRecord>()> make;
    std::string expected;
};

std::vector<NameCase> nameCases()
{
    // Three characters with no terminating zero, so this cannot be read as a C string. The lambda
    // below captures the array by copy because it runs after nameCases() has returned.
    const char eng[3] = {'e', 'n', 'g'};
    return {
        {"Subtitle", [eng] { return std::make_unique<SubtitleRecord>(0x157, 1, 1, 2, nullptr, eng); },
         "Program 1 (eng)"},
        {"SubtitleWithThreeZeroBytes",
         [] {
             // The array ends with the lambda, before getName() runs, so the record cannot rely on
             // the pointer later. Each zero byte is expected as one '?', unlike the teletext case
             // below, where three zeros drop the parentheses altogether.
             const char zeros[3] = {0, 0, 0};
             return std::make_unique<SubtitleRecord>(0x157, 1, 1, 2, nullptr, zeros);
         },
         "Program 1 (?" "?" "?)"},
        {"SubtitleWithBytesOutsideAscii",
         [] {
             const char bytes[3] = {'\xFF', '\xFE', '/'};
             return std::make_unique<SubtitleRecord>(0x157, 1, 1, 2, nullptr, bytes);
         },
         "Program 1 (?" "?/)"},
        {"TeletextSubtitlePage", [] { return std::make_unique<TeletextRecord>(0x240, 1, 2, 8, 0x88, nullptr, "eng"); },
         "Program 1 Subtitles (eng)"},
        {"TeletextHearingImpairedPage",
         [] { return std::make_unique<TeletextRecord>(0x240, 1, 5, 8, 0x88, nullptr, "eng"); },
         "Program 1 Subtitles (eng)"},
        {"TeletextInitialPage", [] { return std::make_unique<TeletextRecord>(0x240, 1, 1, 1, 0x00, nullptr, "eng"); },
         "Program 1 (eng)"},
        {"TeletextWithoutLanguage",
         [] { return std::make_unique<TeletextRecord>(0x240, 1, 1, 1, 0x00, nullptr, "\0\0\0"); }, "Program 1"},
        {"Vbi", [] { return std::make_unique<TeletextRecord>(0x243, 7, 0, 0, 0, nullptr, nullptr); }, "Program 7"},
        {"Oad", [] { return std::make_unique<SoftwareUpdateRecord>(0x900, 3, true, 0, nullptr); },
         "Program 3 DTG UK OAD"},
        {"Ssu", [] { return std::make_unique<SoftwareUpdateRecord>(0x900, 3, false, 0x15A, nullptr); },
         "Program 3 SSU"},
        {"Metadata", [] { return std::make_unique<MetadataRecord>(0x901, 1234, nullptr); },
         "Program 1234 Metadata Service"},
        {"Emm", [] { return std::unique_ptr<ComponentRecord>(CaRecord::newEmmRecord(0x200, 0x0500, nullptr)); },
         "EMM France Telecom (0x0500)"},
        {"Carousel", [] { return std::make_unique<CarouselRecord>(0x1C21, "Program 1 MHEG-5 UK Carousel", nullptr); },
         "Program 1 MHEG-5 UK Carousel"},
    };
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NameCase.
void PrintTo(const NameCase& c, std::ostream* out)
{
    *out << c.name;
}

class Names : public testing::TestWithParam<NameCase> {};

TEST_P(Names, Read)
{
    EXPECT_EQ(GetParam().make()->getName(), GetParam().expected);
}

// The name becomes part of the test's name, so each must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Table, Names, testing::ValuesIn(nameCases()),
                         [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

TEST(ComponentRecords, AnEcmNameLabelsItsProgramAndCaSystem)
{
    const std::unique_ptr<CaRecord> ecm = CaRecord::newEcmRecord(0x300, 8801, 0x0500, nullptr);
    const std::string name = ecm->getName();
    // rfind from position 0 can match only at the start, which makes this a prefix check; the text
    // between prefix and number is left open.
    EXPECT_EQ(name.rfind("Program 8801 ECM ", 0), 0u) << name;
    EXPECT_NE(name.find("(0x0500)"), std::string::npos) << name;
    EXPECT_TRUE(ecm->isEcm());
}

// A 200-byte display name of two-byte characters: 127 bytes would split a character, so a
// carousel keeps 126; an audio record keeps 128.
TEST(ComponentRecords, LongDisplayNamesAreCutOnACharacterBoundary)
{
    std::string name;
    for (int i = 0; i < 100; ++i)
        name += "\xC3\xA9";  // é
    // 127 is odd and would leave a lone 0xC3 at the end, so 63 whole characters remain, 126 bytes;
    // 128 bytes hold exactly 64.
    EXPECT_EQ(CarouselRecord(0x100, name, nullptr).getName(), name.substr(0, 126));
    EXPECT_EQ(AudioRecord(0x100, name, nullptr).getName(), name.substr(0, 128));
    // One-byte characters never straddle the cut, so these sizes show the plain limits.
    const std::string ascii(200, 'x');
    EXPECT_EQ(CarouselRecord(0x100, ascii, nullptr).getName().size(), 127u);
    EXPECT_EQ(AudioRecord(0x100, ascii, nullptr).getName().size(), 128u);
}

TEST(ComponentRecords, ForwardTheHandlersCountsAndAnswerZeroWithoutOne)
{
    HandlerLog log;
    FakeCarouselHandler carousel(log, "carousel", "");
    // Both records share one handler, so the differing answers below come from their constructor
    // arguments: 42 from the handler, 0x15A from the record itself.
    SoftwareUpdateRecord oad(0x900, 3, true, 0, &carousel);
    SoftwareUpdateRecord ssu(0x900, 3, false, 0x15A, &carousel);
    EXPECT_EQ(oad.getOuiOrLastEventCount(), 42u) << "an OAD record's slot 12 is the last-event count";
    EXPECT_EQ(ssu.getOuiOrLastEventCount(), 0x15Au) << "an SSU record's slot 12 is its OUI";
    EXPECT_EQ(ssu.getModuleFileCount(), 32u);
    EXPECT_EQ(SoftwareUpdateRecord(0x900, 3, true, 0, nullptr).getOuiOrLastEventCount(), 0u);

    FakeTableDumper dumper(log, "dumper", "");
    const std::unique_ptr<CaRecord> emm = CaRecord::newEmmRecord(0x200, 0x0500, &dumper);
    // 70000 exceeds 65535; a 16-bit cut would give 4464.
    EXPECT_EQ(emm->getSectionCount(), 70000u) << "section counts are not cut to 16 bits";
    uint8_t ids[4] = {};
    EXPECT_EQ(emm->listTableIds(ids, 4), 1);
    EXPECT_EQ(ids[0], 0x80);
    EXPECT_EQ(CaRecord::newEmmRecord(0x200, 0x0500, nullptr)->getSectionCount(), 0u);

    FakeSubtitleHandler subtitles(log, "subtitle", "");
    const char eng[3] = {'e', 'n', 'g'};
    SubtitleRecord subtitle(0x157, 1, 1, 2, &subtitles, eng);
    EXPECT_EQ(subtitle.getPesPacketCount(), 70000u);
    EXPECT_EQ(subtitle.getPageCompositionCount(), 11u);
    EXPECT_EQ(subtitle.getClutDepth(), 4);
    EXPECT_EQ(subtitle.getSyncErrorCount(), 18u);
    EXPECT_EQ(SubtitleRecord(0x157, 1, 1, 2, nullptr, eng).getSegmentCount(), 0u);

    FakeTeletextHandler teletext(log, "teletext", "");
    TeletextRecord page(0x240, 1, 1, 1, 0, &teletext, "eng");
    uint16_t lines[4] = {};
    EXPECT_EQ(page.listVpsLines(lines, 4), 1);
    EXPECT_EQ(lines[0], 16);
    EXPECT_EQ(page.hasParallelMode(), 1);
    // The buffer may still hold the 16 from the call above, so the returned count is what tells
    // that nothing was listed.
    EXPECT_EQ(TeletextRecord(0x240, 1, 1, 1, 0, nullptr, "eng").listWssLines(lines, 4), 0);

    FakeAudioHandler audio(log, "audio", "");
    AudioRecord track(0x101, "Program 1 MPEG-1 Audio (eng)", &audio);
    EXPECT_EQ(track.getCodecName(), "layer II");
    EXPECT_EQ(track.getHeaderCount(), 500u);
    // Text getters answer an empty string without a handler, where the counts answer zero.
    EXPECT_EQ(AudioRecord(0x101, "x", nullptr).getCodecName(), "");
}

}  // namespace
}  // namespace orv::test
