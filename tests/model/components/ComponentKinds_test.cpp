// Which component a PMT entry gets under which settings, and what its handlers are made with and
// told: one table of (settings, stream, descriptors) to handlers, with recording handler fakes.

#include "ComponentKit.h"

#include <functional>

namespace orv::test {
namespace {

using Settings = std::function<void(EngineSettings&)>;

// Each preset is run on the settings of a fresh bench before the input is announced. A narrow
// preset shows that the handlers of a row depend on that setting alone, which is why the row with
// subtitles off still has teletext on.
const Settings kSubsOnly = [](EngineSettings& s) { s.setScanSubsDVB(1); };
const Settings kTeletextOnly = [](EngineSettings& s) { s.setScanTeletext(1); };
const Settings kVbiOnly = [](EngineSettings& s) { s.setScanVBI(1); };
const Settings kSsu = [](EngineSettings& s) { s.setScanSSU(1); };
const Settings kMetadata = [](EngineSettings& s) { s.setBroadcastRecordLists(1); };
const Settings kCarousels = [](EngineSettings& s) {
    s.setScanMHEG5(1);
    s.setAppCarouselOption(1);
};
const Settings kAudio = [](EngineSettings& s) { s.setAudioCodec(1); };
const Settings kEverything = [](EngineSettings& s) {
    s.setScanSubsDVB(1);
    s.setScanTeletext(1);
    s.setScanVBI(1);
    s.setScanSSU(1);
    s.setBroadcastRecordLists(1);
    s.setScanMHEG5(1);
    s.setAudioCodec(1);
};

// registration_descriptor with its format_identifier.
Bytes registered(const char (&format)[5])
{
    // The array reference accepts only a literal of four characters plus its terminator, so an
    // identifier of another length does not compile. The terminator is left out of the descriptor.
    return descriptor(0x05, Bytes(format, format + 4));
}

// Makes count subtitling entries that differ in their composition page, so no two lead to the same
// folder even where the third letter of the language wraps round after 26 entries. A count of zero
// gives no descriptor at all.
Bytes manySubtitles(int count)
{
    Bytes all;
    Bytes body;
    for (int i = 0; i < count; ++i) {
        putBytes(body, Bytes{'e', 'n', uint8_t('a' + i % 26)});  // ISO_639_language_code
        put8(body, 0x10);                                       // subtitling_type
        put16(body, uint16_t(i + 1));                           // composition_page_id
        put16(body, 0x0002);                                    // ancillary_page_id
        // A descriptor's length field is one byte, so the entries cannot all go into one body.
        // With 33 entries the body is written out at i = 19 with 160 bytes and at i = 32 with the
        // remaining 13 entries. If the last entry also fills a body, the single condition still
        // writes it only once.
        if (body.size() == 20 * 8 || i == count - 1) {          // 20 entries to a descriptor
            putBytes(all, descriptor(0x59, body));
            body.clear();
        }
    }
    return all;
}

// One row of the table. The two members with defaults come last or are skipped over by the shorter
// rows, so a row that checks no setters and expects one component can stop after its handler list.
struct KindCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters and
    // digits only.
    const char* name;
    Settings settings;
    uint8_t streamType;
    Bytes descriptors;
    std::vector<std::string> made;  // the handlers made, in order
    // The setters of the first handler made (empty: not checked).
    std::vector<std::string> firstCalls = {};
    // Counted apart from the handlers because a component can exist without any: the metadata row
    // without the DSM-CC flag expects one component and an empty handler list, while a kind that
    // is switched off expects zero components.
    size_t components = 1;
};

// Every row is played as program 5 with its stream on PID 0x101 and the PCR on PID 0x100, which is
// where those numbers in the expected lines come from.
std::vector<KindCase> kindCases()
{
    // Each sub-descriptor is a tag byte, a length byte and its data. Of the four, only the first
    // and third have tag 0x02 with two data bytes, so they yield the requests 0x64 and 0x65; the
    // second has another tag and the last holds a single byte.
    const Bytes mhegBoot = dataBroadcastIdWith(
        0x0106, mhegSelector(concat({Bytes{0x02, 0x02, 0x00, 0x64},  // service boot info: association tag 0x64
                                     Bytes{0x01, 0x02, 0x05, 0x06},  // network boot info: not a tag
                                     Bytes{0x02, 0x02, 0x00, 0x65},
                                     Bytes{0x02, 0x01, 0x00}})));  // too short for a tag
    // The handler lists are compared in order, and that order need not follow the descriptors: in
    // the SSU row the 0x0111 descriptor comes first, yet its OAD handler is made last. Audio rows
    // without a language descriptor expect three zero bytes as the language, added one by one
    // because a literal would end at the first.
    return {
        {"SubtitlesOffGivesNothingEvenWithTeletextOn", kTeletextOnly, 0x06,
         concat({subtitlingEntries({{"eng", 0x10, 1}}), teletextEntries({{"eng", 1, 1, 0x00}})}),
         {},
         {},
         0},
        {"ThreeSubtitlingEntriesGiveThreeHandlers", kSubsOnly, 0x06,
         subtitlingEntries({{"eng", 0x10, 1}, {"fra", 0x20, 2}, {"deu", 0x10, 3}}),
         {"subtitle SUBS/program5/page0x1/eng/pid0x101 program 5 eng",
          "subtitle SUBS/program5/page0x2/fra/pid0x101 program 5 fra",
          "subtitle SUBS/program5/page0x3/deu/pid0x101 program 5 deu"},
         {"setPid 0x101", "composition 0x1", "ancillary 0x2", "pcr 0x100"}},
        {"TeletextTypeFiveIsKindOneTypeThreeKindZeroMagazineZeroIsEight", kTeletextOnly, 0x06,
         teletextEntries({{"ita", 3, 0, 0x00}, {"fra", 5, 1, 0x88}}),
         {"teletext TXT/program5/ita/pid0x101 kind 0", "teletext TXT/program5/fra/pid0x101 kind 1"},
         {"setPid 0x101", "magazine 8", "page 0x0"}},
        {"TwoVbiDescriptorsGiveOneVbiHandler", kVbiOnly, 0x06, concat({vbiData(), vbiData()}),
         {"teletext VBI/program5/pid0x101 kind 3"},
         {"setPid 0x101"}},
        {"SsuOffGivesNothing", [](EngineSettings&) {}, 0x0B,
         dataBroadcastIdWith(0x000A, ssuSelector(0x00015A, 1, 3)), {}, {}, 0},
        {"TwoSsuDescriptorsAndAnOadGiveTwoSsuHandlersThenTheOad", kSsu, 0x0B,
         concat({dataBroadcastIdWith(0x0111), dataBroadcastIdWith(0x000A, ssuSelector(0x00015A, 1, 3)),
                 dataBroadcastIdWith(0x000A, ssuSelector(0x000B5A, 2, 4))}),
         {"carousel SSU/program5/oui0x15a/pid0x101 mode 0 program 5",
          "carousel SSU/program5/oui0xb5a/pid0x101 mode 0 program 5",
          "carousel OAD/program5/pid0x101 mode 1 program 5"},
         {"setPid 0x101", "decodeFiles 1"}},
        {"AnSsuSelectorWithoutAnOuiEntryReadsAsZeros", kSsu, 0x0B, dataBroadcastIdWith(0x000A, Bytes{0x00}),
         {"carousel SSU/program5/oui0x0/pid0x101 mode 0 program 5"}},
        {"AMetadataDescriptorWithoutTheDsmccFlagGivesAComponentWithoutEntries", kMetadata, 0x0B,
         metadataDescriptor(false), {}},
        {"AMetadataCarouselGetsItsHandlerAndTheProgramsPmt", kMetadata, 0x0B, metadataDescriptor(true),
         {"carousel BRL/program5/pid0x101 mode 3 program 5"},
         {"decodeFiles 0", "onPmt 5", "setPid 0x101"}},
        {"Mheg5WithoutCarouselIdentifierIsCarouselZeroModeFour", kCarousels, 0x0B, dataBroadcastIdWith(0x0106),
         {"carousel MHEG5/program5/carouselId.0 mode 4 program 5"},
         {"decodeFiles 1", "onPmt 5", "setPid 0x101"}},
        {"MhpIsModeTwoInTheMhpFolder", kCarousels, 0x0B,
         concat({dataBroadcastIdWith(0x00F0), carouselIdentifier(0x3D)}),
         {"carousel MHP/program5/carouselId.3d mode 2 program 5"}},
        {"GuidePlusNeverDecodesFiles", kCarousels, 0x0B, dataBroadcastIdWith(0x010C),
         {"carousel GUIDEPLUS/program5/carouselId.0 mode 2 program 5"},
         {"decodeFiles 0", "onPmt 5", "setPid 0x101"}},
        {"HbbTvNeverDecodesFiles", kCarousels, 0x0C, concat({dataBroadcastIdWith(0x0123), carouselIdentifier(2)}),
         {"carousel HBBTV/program5/carouselId.2 mode 2 program 5"},
         {"decodeFiles 0", "onPmt 5", "setPid 0x101"}},
        {"Mheg5BootSubDescriptorsOfTagTwoBecomeAssociationTagRequests", kCarousels, 0x0B,
         concat({mhegBoot, carouselIdentifier(1)}),
         {"carousel MHEG5/program5/carouselId.1 mode 4 program 5"},
         {"decodeFiles 1", "onPmt 5", "setPid 0x101", "tag 0x64", "tag 0x65"}},
        {"PrivateStreamWithLanguageIsAudioKindZero", kAudio, 0x86, iso639Of("eng"),
         {"audio AUDIO/pid0x101 kind 0 program 5 eng"},
         {"setPid 0x101", "pcr 0x100"}},
        {"AudioKindMpeg", kAudio, 0x03, {}, {std::string("audio AUDIO/pid0x101 kind 1 program 5 ") + '\0' + '\0' + '\0'}},
        {"AudioKindAdts", kAudio, 0x0F, iso639Of("fra"), {"audio AUDIO/pid0x101 kind 4 program 5 fra"}},
        {"AudioKindLatm", kAudio, 0x11, iso639Of("fra"), {"audio AUDIO/pid0x101 kind 3 program 5 fra"}},
        {"AudioKindDts", kAudio, 0x06, concat({descriptor(0x7B, Bytes{0, 0, 0, 0, 0}), iso639Of("eng")}),
         {"audio AUDIO/pid0x101 kind 5 program 5 eng"}},
        {"AudioKindAc3", kAudio, 0x06, concat({descriptor(0x6A, Bytes{0x00}), iso639Of("eng")}),
         {"audio AUDIO/pid0x101 kind 6 program 5 eng"}},
        {"AudioKindEnhancedAc3", kAudio, 0x06, concat({descriptor(0x7A, Bytes{0x00}), iso639Of("eng")}),
         {"audio AUDIO/pid0x101 kind 6 program 5 eng"}},
        // AC-3 and E-AC-3 as common muxers signal them: a registration alone, or the ATSC type.
        {"AudioKindAc3RegisteredOnly", kAudio, 0x81, registered("AC-3"),
         {std::string("audio AUDIO/pid0x101 kind 6 program 5 ") + '\0' + '\0' + '\0'}},
        {"AudioKindEnhancedAc3AtscType", kAudio, 0x87, iso639Of("eng"), {"audio AUDIO/pid0x101 kind 6 program 5 eng"}},
        {"AudioKindEnhancedAc3Registered", kAudio, 0x87, registered("EAC3"),
         {std::string("audio AUDIO/pid0x101 kind 6 program 5 ") + '\0' + '\0' + '\0'}},
        {"AudioKindDtsRegisteredCore", kAudio, 0x06, registered("DTS1"),
         {std::string("audio AUDIO/pid0x101 kind 5 program 5 ") + '\0' + '\0' + '\0'}},
        {"VideoGetsNothingWhateverIsOn", kEverything, 0x1B, {}, {}, {}, 0},
    };
}

// GoogleTest finds this by argument-dependent lookup and prints the row's name on a failure
// instead of a dump of the struct's bytes. It has to stay in the namespace of KindCase for that.
void PrintTo(const KindCase& c, std::ostream* out)
{
    *out << c.name;
}

// Carries only the row. The instantiated suite is called Table/Kinds, so the plain TEST(Kinds,
// ...) cases further down form a separate suite without a parameter.
class Kinds : public testing::TestWithParam<KindCase> {};

TEST_P(Kinds, EntryGetsItsHandlers)
{
    const KindCase& c = GetParam();
    RegistryBench bench;
    c.settings(bench.settings);
    bench.registry.onInput("/in/s.ts");
    // The PCR PID is passed explicitly because the subtitle and audio rows expect it in a "pcr
    // 0x100" call; the default would be 0x1FFF.
    auto pmt = pmtTable(5, {{c.streamType, 0x0101, c.descriptors}}, {}, 0, 0x0100);
    bench.registry.onPMT(pmt.get());
    EXPECT_EQ(bench.registry.componentCount(), c.components);
    EXPECT_EQ(bench.log.made, c.made);
    if (!c.firstCalls.empty()) {
        // Ids are given out from 0 in the order of construction, so key 0 is the handler of the
        // first line in made. The comparison covers the order of the setter calls as well as their
        // values.
        EXPECT_EQ(bench.log.calls[0], c.firstCalls);
    }
    // Only a start that succeeds is counted, so a handler that was made but never started makes
    // this number too small.
    EXPECT_EQ(bench.log.started, int(c.made.size())) << "every handler starts with its component";
}

INSTANTIATE_TEST_SUITE_P(Table, Kinds, testing::ValuesIn(kindCases()),
                         [](const testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

// The 33 entries arrive in two descriptors of 20 and 13, so the limit of 32 holds for the
// component as a whole and not for one descriptor. The list the registry gives out stops at the
// same number.
TEST(Kinds, ThirtyThreeSubtitlingEntriesGiveThirtyTwoHandlers)
{
    RegistryBench bench;
    bench.settings.setScanSubsDVB(1);
    bench.registry.onInput("/in/s.ts");
    auto pmt = pmtTable(5, {{0x06, 0x0101, manySubtitles(33)}});
    bench.registry.onPMT(pmt.get());
    EXPECT_EQ(bench.log.made.size(), 32u);
    EXPECT_EQ(bench.registry.listSubtitles()->size(), 32u);
}

TEST(Kinds, AMetadataComponentWithoutEntriesHasNoRecordList)
{
    RegistryBench bench;
    bench.settings.setBroadcastRecordLists(1);
    bench.registry.onInput("/in/s.ts");
    auto pmt = pmtTable(5, {{0x0B, 0x0101, metadataDescriptor(false)}});
    bench.registry.onPMT(pmt.get());
    // An assertion that ends the test, since the next line fetches component 0 and uses it at
    // once.
    ASSERT_EQ(bench.registry.componentCount(), 1u);
    // A component without entries answers null here, whereas the registry's own list below is a
    // valid but empty one. The cast only removes const so that the accessor can be called.
    EXPECT_EQ(const_cast<ProgramComponent*>(bench.registry.component(0))->getMetadataRecords(), nullptr);
    EXPECT_TRUE(bench.registry.listMetadata()->empty());
}

}  // namespace
}  // namespace orv::test
