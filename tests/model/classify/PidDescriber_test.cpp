// The PID describer's texts, byte for byte, and the audio-description probe.

#include "engine/model/classify/PidDescriber.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/common/ReceiverProfile.h"
#include "engine/model/classify/AudioDescriptionProbe.h"
#include "model/classify/ClassifyFixtures.h"
#include "model/rules/RuleFixture.h"

namespace orv {
namespace {

using test::Bytes;
using test::concat;
using test::descriptor;
using test::iso639;

// The texts below show this id in hexadecimal with at least four digits: 1 appears as 0x0001,
// while 0x12345 keeps its five digits. The SSU and OAD rows pass an id too, and expect it to be
// left out of the text.
Bytes carouselId(uint32_t id)
{
    Bytes body;
    test::put32(body, id);  // carousel_id
    test::put8(body, 0x00);  // FormatID
    return descriptor(0x13, body);
}

// The body holds one service: its id, the length 1 and a single line byte. Id 4 is expected as
// "VPS" and id 9 as "Reserved".
Bytes vbiData(uint8_t dataServiceId)
{
    return descriptor(0x45, Bytes{dataServiceId, 0x01, 0x15});  // one line: field 0, line 21
}

// mixType goes into the top bit, so it can only be 0 or 1: 0 gives the byte 0x02 and 1 gives 0x82.
// The cast would drop the bits of a larger value.
Bytes supplementaryAudio(uint8_t mixType)
{
    return descriptor(0x7F, Bytes{0x06, static_cast<uint8_t>(mixType << 7 | 0x02)});  // extension 0x06, no language
}

// The second argument of describeEcm counts the programs that had the PID before, so the number
// shown is one higher: 0 names the program, 2 gives "Shared (3)". Each text is compared before the
// next call, so the test does not promise that an earlier pointer stays good.
TEST(PidDescriber, CaTextsNameTheProgramOrHowManyShareThePid)
{
    PidDescriber describer;
    EXPECT_STREQ(describer.describeEmm(0x0500), "EMM France Telecom (0x0500)");
    EXPECT_STREQ(describer.describeEcm(5, 0, 0x0500), "Program 5 ECM France Telecom (0x0500)");
    // Listed by two programs before: three share it.
    EXPECT_STREQ(describer.describeEcm(5, 2, 0x0500), "Shared (3) ECM France Telecom (0x0500)");
    // Called without an object, with the largest 16-bit program number, which must be shown whole.
    // Once a PID is shared the label drops the program number altogether.
    EXPECT_EQ(PidDescriber::programLabel(65535, 0), "Program 65535");
    EXPECT_EQ(PidDescriber::programLabel(1, 1), "Shared (2)");
}

// The expected text stands first so that the rows read as a list of texts. The last two fields
// have defaults, and only the rows about the PCR mark or a shared PID set them.
struct DescribeCase {
    const char* expected;
    uint8_t streamType;
    Bytes descriptors;
    bool isPcr = false;
    uint32_t sharedCount = 0;
};

TEST(PidDescriber, ComponentTexts)
{
    test::ProfileScope profile(ReceiverProfile::kProfileAll);
    // Used on stream types 0x81 and 0x83 with the same registration, so only the stream type tells
    // AC-3 from Dolby TrueHD.
    const Bytes atscAc3 = descriptor(0x81, Bytes{0x00, 0x00});
    // The order matters: descriptor 0x5F carries a private_data_specifier, which says whose
    // private descriptors come after it, so it must stand before 0xD1.
    const Bytes freesat = concat({descriptor(0x5F, test::ascii("FSAT")), descriptor(0xD1, Bytes{0x00})});
    // The language part depends on the number of entries. One is shown by its code, with "AD"
    // before it for audio_type 3. Two on an audio stream give "DualMono", whether they stand in
    // one descriptor or in two, and then audio_type 3 no longer shows. Three give "(3 lang)".
    // Subtitles and teletext already count from two, as "(2 lang)". Where a subtitling and a
    // teletext descriptor stand together, the text is that of the subtitles.
    const DescribeCase cases[] = {
        // Audio by the classifier, AAC described by profile, level, channels and transport.
        {"Program 5 HE-AACv2@L4 5.1 Audio Stream LATM", 0x11, test::aac(0x62, 0x05)},
        {"Program 5 HE-AACv1@L3 Audio Stream ADTS (eng)", 0x0F, concat({test::aac(0x59), iso639({{"eng", 0}})})},
        {"Program 5 AAC Audio Stream LATM", 0x11, {}},
        {"Program 5 AAC-LC Audio Stream ADTS", 0x0F, test::aac(0x54)},
        {"Program 5 MPEG-1 Audio Stream AD (eng)", 0x03, iso639({{"eng", 3}})},
        {"Program 5 MPEG-1 Audio Stream (eng)", 0x03, iso639({{"eng", 0}})},
        {"Program 5 MPEG-1 Audio Stream (DualMono)", 0x03, iso639({{"eng", 3}, {"fra", 0}})},
        {"Program 5 MPEG-1 Audio Stream (DualMono)", 0x03, concat({iso639({{"eng", 0}}), iso639({{"deu", 0}})})},
        {"Program 5 MPEG-1 Audio Stream (3 lang)", 0x03, iso639({{"eng", 0}, {"fra", 0}, {"deu", 0}})},
        {"Program 5 MPEG-1 Audio Stream", 0x03, {}},
        {"Shared (2) MPEG-1 Audio Stream", 0x03, {}, false, 1},
        // A NUL byte of a language code shows as a blank, in every text.
        {"Program 5 MPEG-1 Audio Stream (e g)", 0x03, iso639({{std::string_view("e\0g", 3), 0}})},
        {"Program 5 DVB Subtitles (e g)", 0x06, test::subtitlingOf({{std::string_view("e\0g", 3), 0x10}})},
        {"Program 5 Teletext ( ng)", 0x06, test::teletextOf({std::string_view("\0ng", 3)})},
        // Any other byte outside printable ASCII shows as a '.': the text goes into a list cell.
        {"Program 5 DVB Subtitles (..g)", 0x06, test::subtitlingOf({{std::string_view("\x01\xE7g", 3), 0x10}})},
        {"Program 5 MPEG-1 Audio Stream (e.g)", 0x03, iso639({{std::string_view("e\x7Fg", 3), 0}})},
        // Private PES.
        {"Program 5 DVB HD Subtitles (eng)", 0x06, test::subtitlingOf({{"eng", 0x14}})},
        {"Program 5 DVB HD Subtitles (2 lang)", 0x06, test::subtitlingOf({{"eng", 0x10}, {"fra", 0x24}})},
        {"Program 5 DVB Subtitles (eng)", 0x06, concat({test::subtitlingOf({{"eng", 0x10}}), test::teletextOf({"eng"})})},
        {"Program 5 Teletext (2 lang)", 0x06, test::teletextOf({"eng", "cym"})},
        {"Program 5 AC-3 Audio Stream (eng)", 0x06, concat({descriptor(0x6A, Bytes{0x00}), iso639({{"eng", 0}})})},
        {"Program 5 AC-3 Audio Stream", 0x81, concat({test::registration("AC-3"), atscAc3})},
        {"Program 5 Dolby TrueHD Audio Stream", 0x83, concat({test::registration("AC-3"), atscAc3})},
        {"Program 5 EAC-3 Audio Stream", 0x06, descriptor(0x7A, Bytes{0x00})},
        {"Program 5 DTS Audio Stream", 0x06, descriptor(0x7B, Bytes{0x00, 0x00, 0x00, 0x00, 0x00})},
        {"Program 5 DTS-HD Master Audio Stream", 0x06, test::registration("DTSH")},
        {"Program 5 DTS Audio Stream", 0x06, test::registration("DTS1")},
        {"Program 5 DTS Audio Stream (eng)", 0x06, concat({test::registration("DTS3"), iso639({{"eng", 0}})})},
        {"Program 5 AC-3 Audio Stream", 0x81, test::registration("AC-3")},
        {"Program 5 EAC-3 Audio Stream (eng)", 0x87, iso639({{"eng", 0}})},
        {"Program 5 EAC-3 Audio Stream", 0x87, test::registration("EAC3")},
        {"Program 5 EAC-3 Audio Stream", 0x81, test::registration("EAC3")},
        {"Program 5 User Private Audio Stream (eng)", 0x86, iso639({{"eng", 0}})},
        {"Program 5 VBI Data (VPS)", 0x06, vbiData(4)},
        {"Program 5 VBI Data (Reserved)", 0x06, vbiData(9)},
        {"Program 5 H.265 HEVC Video Stream", 0x06, test::registration("HEVC")},
        {"Program 5 MPEG-2 PES Packets Private Data", 0x06, {}},
        // Video and other stream types; only a stream of no known kind carries the PCR mark.
        {"Program 5 MPEG-2 Video Stream", 0x02, {}, true},
        {"Program 5 H.264 AVC Video Stream", 0x1B, {}},
        {"Program 5 ISO/IEC 13522 MHEG (PCR)", 0x07, {}, true},
        {"Program 5 ISO/IEC 13522 MHEG", 0x07, {}},
        // Private sections.
        {"Program 5 RCT", 0x05, descriptor(0x74, Bytes{})},
        {"Program 5 AIT (HbbTV)", 0x05, descriptor(0x6F, Bytes{0x00, 0x10, 0x01})},
        {"Program 5 AIT (MHP Carousel)", 0x05, descriptor(0x6F, Bytes{})},
        {"Program 5 Freesat Private Table", 0x05, freesat},
        {"Program 5 MPEG-2 Private Sections", 0x05, {}},
        // DSM-CC, by data_broadcast_id, with and without a carousel identifier.
        {"Program 5 DVB SSU Carousel", 0x0B, concat({test::dataBroadcastId(0x000A), carouselId(1)})},
        {"Program 5 DVB SSU Carousel", 0x0B, test::dataBroadcastId(0x000A)},
        {"Program 5 UK DTG OAD Carousel", 0x0B, concat({test::dataBroadcastId(0x0111), carouselId(1)})},
        {"Program 5 UK DTG OAD Carousel", 0x0B, test::dataBroadcastId(0x0111)},
        {"Program 5 MHEG-5 UK Carousel (0x0001)", 0x0B, concat({test::dataBroadcastId(0x0106), carouselId(1)})},
        {"Program 5 MHEG-5 UK Carousel", 0x0B, test::dataBroadcastId(0x0106)},
        {"Program 5 MHP Carousel (0x0002)", 0x0B, concat({test::dataBroadcastId(0x00F0), carouselId(2)})},
        {"Program 5 MHP Carousel", 0x0B, test::dataBroadcastId(0x00F0)},
        {"Program 5 Guide Plus+ Carousel (0x0003)", 0x0B, concat({test::dataBroadcastId(0x010C), carouselId(3)})},
        {"Program 5 Guide Plus+ Carousel", 0x0B, test::dataBroadcastId(0x010C)},
        {"Program 5 HbbTv Carousel (0x12345)", 0x0B, concat({test::dataBroadcastId(0x0123), carouselId(0x12345)})},
        {"Program 5 HbbTv Carousel", 0x0B, test::dataBroadcastId(0x0123)},
        {"Program 5 DSM-CC Metadata Service", 0x0B, concat({test::dataBroadcastId(0x0005), descriptor(0x26, Bytes{})})},
        {"Program 5 DSM-CC Carousel type B", 0x0B, test::dataBroadcastId(0x0005)},
    };
    // One describer serves all rows, so text left over from the row before would show. The
    // carousel rows with an id directly before those without one are such a check.
    PidDescriber describer;
    for (const DescribeCase& c : cases) {
        // Keeps the PMT, and with it the stream entry, until the text has been compared.
        auto table = test::pmtWith({{c.streamType, 0x0100, c.descriptors}});
        EXPECT_STREQ(describer.describeComponent(5, c.isPcr, c.sharedCount, test::firstStream(*table)), c.expected);
    }
    // A null component must give an empty string and not a null pointer, which EXPECT_STREQ would
    // not accept as equal. As the last call it also shows that the text of the row before does not
    // come back.
    EXPECT_STREQ(describer.describeComponent(5, false, 0, nullptr), "");
}

// Asks a probe without a component first, then lets the same probe go through all the cases.
TEST(AudioDescriptionProbe, LanguagesAndAudioDescription)
{
    AudioDescriptionProbe probe;
    // Filled with letters that no case uses, so that a write by languageAt can be seen.
    char code[3] = {'x', 'y', 'z'};
    EXPECT_EQ(probe.languageCount(), 0u);
    EXPECT_FALSE(probe.languageAt(code));
    EXPECT_FALSE(probe.isAudioDescription());

    // The number of languages and the audio-description answer are separate expectations, because
    // a stream can have either without the other being decided by it.
    struct ProbeCase {
        const char* what;
        Bytes descriptors;
        uint32_t languages;
        bool audioDescription;
    };
    // Audio description may come from an audio_type 3 in an entry other than the first, or from a
    // supplementary audio descriptor whose top bit is 0. With that bit 1, or with a body that ends
    // before it, the answer is no. The descriptor 0x0A with an empty body counts as no language.
    const ProbeCase cases[] = {
        {"commentary in the second entry", iso639({{"eng", 0}, {"eng", 3}}), 2, true},
        {"supplementary audio mixed in", concat({iso639({{"eng", 0}}), supplementaryAudio(0)}), 1, true},
        {"supplementary audio on its own", supplementaryAudio(1), 0, false},
        {"supplementary audio too short for mix_type", descriptor(0x7F, Bytes{0x06}), 0, false},
        {"no language entry", descriptor(0x0A, Bytes{}), 0, false},
    };
    // The counts go from 2 to 1 to 0 on one probe, so entries kept from an earlier component would
    // make a later case fail.
    for (const ProbeCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto table = test::pmtWith({{0x03, 0x0100, c.descriptors}});
        probe.setComponent(test::firstStream(*table));
        EXPECT_EQ(probe.languageCount(), c.languages);
        // One language is not several: of these cases only the first, with 2, expects true.
        EXPECT_EQ(probe.hasSeveralLanguages(), c.languages > 1);
        EXPECT_EQ(probe.isAudioDescription(), c.audioDescription);
        // Made anew in each pass, since an earlier case may have written "eng" into it.
        char language[3] = {'x', 'y', 'z'};
        EXPECT_EQ(probe.languageAt(language), c.languages > 0);
        // The length is given because the three characters have no terminating NUL. In the cases
        // that have a language, the first one is "eng".
        EXPECT_EQ(std::string(language, 3), c.languages > 0 ? "eng" : "xyz");  // untouched without an entry
    }
}

}  // namespace
}  // namespace orv
