// The component classifier: what each PMT stream entry is, by its stream_type and descriptors.

#include "engine/model/classify/ComponentClassifier.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/common/ReceiverProfile.h"
#include "model/classify/ClassifyFixtures.h"
#include "model/rules/RuleFixture.h"

namespace orv {
namespace {

using test::Bytes;
using test::concat;
using test::descriptor;

using Predicate = bool (ComponentClassifier::*)() const;
// Pairs a member function pointer with the name that stands for it in an Answers set. The names in
// the tables below must be spelt exactly as here, since they are compared as strings.
struct NamedPredicate {
    const char* name;
    Predicate predicate;
};
// The list of questions put to every stream. A predicate left out of it is not asked by answersOf,
// so neither a wrong yes nor a wrong no of it would be noticed there. The names must differ from
// each other, because a set would merge two predicates of one name and hide which of them said
// yes.
const NamedPredicate kPredicates[] = {
    {"subtitling", &ComponentClassifier::hasSubtitlingDescriptor},
    {"hdSubtitles", &ComponentClassifier::hasHdSubtitles},
    {"teletext", &ComponentClassifier::hasTeletextDescriptor},
    {"vbi", &ComponentClassifier::hasVbiDataDescriptor},
    {"video", &ComponentClassifier::isVideo},
    {"mpegVideo", &ComponentClassifier::isMpegVideo},
    {"mpeg4Video", &ComponentClassifier::isMpeg4Video},
    {"hevc", &ComponentClassifier::isHevc},
    {"dirac", &ComponentClassifier::isDirac},
    {"audio", &ComponentClassifier::isAudio},
    {"privateWithLanguage", &ComponentClassifier::isPrivateWithLanguage},
    {"mpegAudio", &ComponentClassifier::isMpegAudio},
    {"aacAdts", &ComponentClassifier::isAacAdts},
    {"aac", &ComponentClassifier::isAac},
    {"ac3", &ComponentClassifier::isAc3},
    {"ac3Type83", &ComponentClassifier::isAc3Type83},
    {"dts", &ComponentClassifier::isDts},
    {"dtsRegistered", &ComponentClassifier::isDtsRegistered},
    {"dtsHdRegistered", &ComponentClassifier::isDtsHdRegistered},
    {"enhancedAc3", &ComponentClassifier::isEnhancedAc3},
    {"dsmcc", &ComponentClassifier::isDsmcc},
    {"ssu", &ComponentClassifier::isSsuCarousel},
    {"oad", &ComponentClassifier::isOadCarousel},
    {"metadata", &ComponentClassifier::isMetadataCarousel},
    {"objectCarousel", &ComponentClassifier::isObjectCarouselKind},
    {"mheg5", &ComponentClassifier::isMheg5Carousel},
    {"mhp", &ComponentClassifier::isMhpCarousel},
    {"guidePlus", &ComponentClassifier::isGuidePlusCarousel},
    {"hbbtv", &ComponentClassifier::isHbbTvCarousel},
    {"relatedContent", &ComponentClassifier::hasRelatedContentDescriptor},
    {"applicationSignalling", &ComponentClassifier::hasApplicationSignalling},
};

using Answers = std::set<std::string>;

// Asks the whole table and keeps the names that said yes. Comparing the result with a complete set
// therefore checks the refusals too: a predicate that wrongly says yes adds a name, one that
// wrongly says no leaves one out.
Answers answersOf(const ComponentClassifier& classifier)
{
    Answers yes;
    // The parentheses around the member access are needed, because a call binds tighter than the
    // .* operator.
    for (const NamedPredicate& p : kPredicates)
        if ((classifier.*p.predicate)())
            yes.insert(p.name);
    return yes;
}

// One stream entry and all that is expected of it. The descriptors are the finished bytes of the
// entry's descriptor loop, in order, and yes is the full set of answers, not a selection. A row
// that gives no kind expects codec, level and channels to be 0.
struct ClassifyCase {
    const char* what;
    uint8_t streamType;
    Bytes descriptors;
    Answers yes;
    AudioKind kind{};
};

// Used beside a registration. With the first registration "GA94" the same bytes on stream type
// 0x81 are expected to give no answer at all, so this descriptor alone does not make a stream
// AC-3.
const Bytes kAtscAc3 = descriptor(0x81, Bytes{0x00, 0x00});  // ATSC AC-3 audio descriptor

// Built on each call, with the short names of the fixtures visible only inside. The last three
// numbers of an audio row are codec, level and channels: profile_and_level 0x59 with AAC_type 0x05
// is expected as {5, 3, 3}, 0x62 with 0x01 as {6, 4, 1}, and 0x54 as {4, 0, 0}, a codec without a
// level.
std::vector<ClassifyCase> classifyCases()
{
    using test::aac;
    using test::dataBroadcastId;
    using test::iso639;
    using test::registration;
    // Many rows differ from a neighbour in one thing only, which shows what decides. Registration
    // "AC-3" gives ac3 on 0x81 but nothing on 0x86. A language makes 0x86 privateWithLanguage, but
    // adds nothing to 0x81 once AC-3 is recognised. data_broadcast_id 0x0106 counts on 0x0B and
    // not on 0x05.
    return {
        {"MPEG-2 video", 0x02, {}, {"video", "mpegVideo"}},
        {"AVC video", 0x1B, {}, {"video", "mpeg4Video"}},
        {"HEVC", 0x24, {}, {"video", "hevc"}},
        {"HEVC registered on private PES", 0x06, registration("HEVC"), {"video", "hevc"}},
        {"Dirac", 0xD1, registration("drac"), {"video", "dirac"}},
        {"MPEG-1 audio", 0x03, {}, {"audio", "mpegAudio"}, {1, 0, 0}},
        {"HE-AAC L3 5.1 ADTS", 0x0F, aac(0x59, 0x05), {"audio", "aacAdts", "aac"}, {5, 3, 3}},
        {"HE-AAC L3 without AAC_type", 0x0F, aac(0x59), {"audio", "aacAdts", "aac"}, {5, 3, 0}},
        {"AAC LATM without AAC descriptor", 0x11, {}, {"audio", "aac"}, {3, 0, 0}},
        {"AAC profile 0x54 unlisted", 0x0F, aac(0x54), {"audio", "aacAdts", "aac"}, {4, 0, 0}},
        {"AAC L1 stereo", 0x11, aac(0x50, 0x03), {"audio", "aac"}, {3, 1, 2}},
        {"HE-AACv2 L4 mono", 0x11, aac(0x62, 0x01), {"audio", "aac"}, {6, 4, 1}},
        {"AC-3 on private PES", 0x06, descriptor(0x6A, Bytes{0x00}), {"audio", "ac3"}},
        {"E-AC-3 on private PES", 0x06, descriptor(0x7A, Bytes{0x00}), {"audio", "enhancedAc3"}},
        {"E-AC-3 descriptor on private sections", 0x05, descriptor(0x7A, Bytes{0x00}), {"audio", "enhancedAc3"}},
        {"ATSC AC-3", 0x81, concat({registration("AC-3"), kAtscAc3}), {"audio", "ac3"}},
        {"only the first registration counts", 0x81, concat({registration("GA94"), registration("AC-3"), kAtscAc3}),
         {}},
        {"Dolby TrueHD", 0x83, concat({registration("AC-3"), kAtscAc3}), {"audio", "ac3Type83"}},
        {"ATSC E-AC-3", 0x84, concat({registration("AC-3"), kAtscAc3}), {"audio", "enhancedAc3"}},
        {"ATSC AC-3 with language", 0x81, concat({registration("AC-3"), kAtscAc3, iso639({{"eng", 0}})}),
         {"audio", "ac3"}},
        {"user-private type with language", 0x86, iso639({{"eng", 0}}), {"audio", "privateWithLanguage"}},
        // What common muxers write: the registration without the ATSC descriptor, the ATSC E-AC-3
        // stream type alone or with a language; a registration on another stream type is no coding.
        {"AC-3 registered only", 0x81, registration("AC-3"), {"audio", "ac3"}},
        {"E-AC-3 registered on 0x81", 0x81, registration("EAC3"), {"audio", "enhancedAc3"}},
        {"ATSC E-AC-3 type", 0x87, {}, {"audio", "enhancedAc3"}},
        {"ATSC E-AC-3 type registered, with language", 0x87, concat({registration("EAC3"), iso639({{"eng", 0}})}),
         {"audio", "enhancedAc3"}},
        {"AC-3 registration on a user-private type", 0x86, registration("AC-3"), {}},
        {"DTS", 0x06, descriptor(0x7B, Bytes{0x00, 0x00, 0x00, 0x00, 0x00}), {"audio", "dts"}},
        // DTS1 to DTS3 register DTS core frames; only DTSH registers DTS-HD.
        {"DTS1 registered", 0x06, registration("DTS1"), {"audio", "dtsRegistered"}},
        {"DTS2 registered", 0x06, registration("DTS2"), {"audio", "dtsRegistered"}},
        {"DTS3 registered", 0x06, registration("DTS3"), {"audio", "dtsRegistered"}},
        {"DTS-HD registered", 0x06, registration("DTSH"), {"audio", "dtsRegistered", "dtsHdRegistered"}},
        {"HD subtitles in the second entry", 0x06, test::subtitlingOf({{"eng", 0x10}, {"eng", 0x24}}),
         {"subtitling", "hdSubtitles"}},
        {"SD subtitles only", 0x06, test::subtitlingOf({{"eng", 0x10}, {"fra", 0x20}}), {"subtitling"}},
        {"teletext", 0x06, test::teletextOf({"eng"}), {"teletext"}},
        {"VBI data", 0x06, descriptor(0x45, Bytes{0x04, 0x01, 0x15}), {"vbi"}},
        {"SSU carousel", 0x0B, dataBroadcastId(0x000A), {"dsmcc", "ssu"}},
        {"OAD carousel", 0x0B, dataBroadcastId(0x0111), {"dsmcc", "oad"}},
        {"MHEG-5 carousel", 0x0B, dataBroadcastId(0x0106), {"dsmcc", "objectCarousel", "mheg5"}},
        {"MHP carousel", 0x0C, dataBroadcastId(0x00F0), {"dsmcc", "objectCarousel", "mhp"}},
        {"GUIDE Plus+ carousel", 0x0D, dataBroadcastId(0x010C), {"dsmcc", "objectCarousel", "guidePlus"}},
        {"HbbTV carousel", 0x0A, dataBroadcastId(0x0123), {"dsmcc", "objectCarousel", "hbbtv"}},
        {"only the first data_broadcast_id counts", 0x0B, concat({dataBroadcastId(0x0005), dataBroadcastId(0x0106)}),
         {"dsmcc"}},
        {"MHEG-5 id on private sections", 0x05, dataBroadcastId(0x0106), {}},
        {"metadata carousel", 0x0B, descriptor(0x26, Bytes{0xFF, 0xFF}), {"dsmcc", "metadata"}},
        {"related content", 0x05, descriptor(0x74, Bytes{}), {"relatedContent"}},
        {"application signalling", 0x05, descriptor(0x6F, Bytes{0x00, 0x10, 0x01}), {"applicationSignalling"}},
        {"nothing known", 0x06, {}, {}},
    };
}

// Each row goes through a real PmtTable, so the parsing of the stream entry and its descriptors is
// tested together with the classifier.
TEST(ComponentClassifier, EachStreamIsWhatItsTypeAndDescriptorsSay)
{
    // The engine's receiver profile knows every private_data_specifier, so the ATSC descriptor
    // 0x81 is seen.
    test::ProfileScope profile(ReceiverProfile::kProfileAll);
    for (const ClassifyCase& c : classifyCases()) {
        // Adds the row's name to every failure until the end of this pass, as all rows share the
        // same expectations.
        SCOPED_TRACE(c.what);
        // The table is held in a variable because the stream entry belongs to it and must stay
        // valid for all the questions below.
        auto table = test::pmtWith({{c.streamType, 0x0100, c.descriptors}});
        orv::PmtStream* stream = test::firstStream(*table);
        // Without this check a row that expects an empty set, such as "nothing known", would pass
        // with no stream at all, since a null entry also answers no to everything. A failure here
        // ends the test, and the remaining rows are not run.
        ASSERT_NE(stream, nullptr);
        // A new classifier for each row, so that no answer can come from the row before.
        ComponentClassifier classifier;
        classifier.setEntry(stream);
        EXPECT_EQ(answersOf(classifier), c.yes);
        const AudioKind kind = classifier.audioKind();
        // Compared field by field, so a failure tells which of the three is wrong.
        EXPECT_EQ(kind.codec, c.kind.codec);
        EXPECT_EQ(kind.level, c.kind.level);
        EXPECT_EQ(kind.channels, c.kind.channels);
    }
}

// Covers both ways of having no entry: never set, and set back to null after a real one.
TEST(ComponentClassifier, WithoutAnEntryEverythingIsFalse)
{
    ComponentClassifier classifier;
    EXPECT_TRUE(answersOf(classifier).empty());
    EXPECT_EQ(classifier.audioKind().codec, 0u);

    // The video stream proves that the classifier did take an entry. Without that step the last
    // expectation would also pass for a classifier that ignored setEntry.
    auto table = test::pmtWith({{0x02, 0x0100, {}}});
    classifier.setEntry(test::firstStream(*table));
    EXPECT_TRUE(classifier.isVideo());
    classifier.setEntry(nullptr);
    EXPECT_TRUE(answersOf(classifier).empty());
}

// A descriptor cut short before the field a test reads gives its accessor's default, which never
// matches a listed value: every shorter body of each field-carrying descriptor.
TEST(ComponentClassifier, TruncatedDescriptorsMatchNothing)
{
    test::ProfileScope profile(ReceiverProfile::kProfileAll);
    // The body is the whole value that would match, and notExpected names the answers that must be
    // missing at every shorter length. Other answers are left open, such as dsmcc, which stream
    // type 0x0B gives by itself.
    struct TruncationCase {
        const char* what;
        uint8_t streamType;
        uint8_t tag;
        Bytes body;
        Answers notExpected;
    };
    const TruncationCase cases[] = {
        {"registration HEVC", 0x06, 0x05, test::ascii("HEVC"), {"video", "hevc"}},
        {"registration DTS1", 0x06, 0x05, test::ascii("DTS1"), {"audio", "dtsRegistered"}},
        {"data_broadcast_id MHEG-5", 0x0B, 0x66, Bytes{0x01, 0x06}, {"objectCarousel", "mheg5"}},
        {"data_broadcast_id SSU", 0x0B, 0x66, Bytes{0x00, 0x0A}, {"ssu"}},
        {"subtitling HD", 0x06, 0x59, Bytes{'e', 'n', 'g', 0x14, 0x00, 0x01, 0x00, 0x02}, {"hdSubtitles"}},
    };
    for (const TruncationCase& c : cases) {
        // Stops one byte short of the full body, which would match. {0x01, 0x06} is tried with no
        // byte and with 0x01 alone, "HEVC" with 0 to 3 characters.
        for (size_t length = 0; length < c.body.size(); ++length) {
            SCOPED_TRACE(std::string(c.what) + " cut to " + std::to_string(length));
            // The descriptor is built anew around the shortened body, so it is a short descriptor
            // and not one that runs past its end. The cast is there because iterator arithmetic
            // takes a signed offset.
            const Bytes body(c.body.begin(), c.body.begin() + static_cast<long>(length));
            auto table = test::pmtWith({{c.streamType, 0x0100, descriptor(c.tag, body)}});
            ComponentClassifier classifier;
            classifier.setEntry(test::firstStream(*table));
            const Answers yes = answersOf(classifier);
            // Looks for single names instead of comparing sets, because the remaining answers
            // differ from case to case.
            for (const std::string& name : c.notExpected)
                EXPECT_EQ(yes.count(name), 0u) << name;
        }
    }
    // An AAC descriptor without profile_and_level reads 0xFF: an unlisted profile, no level.
    for (size_t length = 0; length < 3; ++length) {
        // The bytes are profile_and_level 0x59, the flag byte and AAC_type 0x05, cut to 0, 1 or 2
        // of them.
        Bytes body{0x59, 0x80, 0x05};
        body.resize(length);
        auto table = test::pmtWith({{0x0F, 0x0100, descriptor(0x7C, body)}});
        ComponentClassifier classifier;
        classifier.setEntry(test::firstStream(*table));
        const AudioKind kind = classifier.audioKind();
        // Length 0 has no profile, hence codec 4, as for the unlisted 0x54. Lengths 1 and 2 still
        // hold 0x59, hence 5.
        EXPECT_EQ(kind.codec, length == 0 ? 4u : 5u) << length;
        EXPECT_EQ(kind.channels, 0u) << length;  // AAC_type is never read from a short descriptor
    }
}

}  // namespace
}  // namespace orv
