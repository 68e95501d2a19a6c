/*
 * Checks the PMT rule with two tables of cases: one for findings on a single PMT, one for findings
 * on the change from a stored PMT to the next. The fixture's run() does the work for both. It
 * clears the store, puts in the earlier tables a case asks for, builds the PMT under test, runs
 * the rule on it and returns the reported rows. The order of storing matters, because a program
 * that leaves the PAT and returns must do so after its previous PMT was stored.
 */
#include <gtest/gtest.h>

#include <optional>

#include "model/rules/FindingRows.h"
#include "model/rules/NitFixtures.h"
#include "model/rules/PmtFixtures.h"
#include "model/rules/RuleFixture.h"

namespace orv::test {
namespace pmt_rule {

using namespace nit_fixtures;
using namespace pmt_fixtures;

// What a case stores before its PMT is checked.
struct Stored {
    // Left empty throughout the first table, so no row there can come from a comparison. The
    // second table sets it wherever a change is tested.
    std::optional<PmtSpec> previous{};
    std::optional<NitSpec> actualNit{};
    // The value 0 is taken as "no PAT", so a case cannot ask for a PAT of transport stream 0. The
    // carousel cases use 0x0004, the same stream that the linkage in their NIT names.
    uint16_t patTransportStreamId = 0;  // a PAT of this transport stream with program 1, when not 0
    // Three states: empty stores no SDT, while false and true both store one and differ only in
    // the flag it carries.
    std::optional<bool> sdtFreeCa{};    // an actual SDT listing service 1 with this free_CA_mode
    // After the previous PMT, a PAT without program 1 and then one with it again.
    bool leftThePat = false;
};

// Filled by position. The tagging switch comes last, so that only the case about component tags
// has to write it.
struct PmtCase {
    const char* name;
    Stored stored;
    PmtSpec pmt;
    std::vector<FindingRow> rows;
    // Every stream gets a stream_identifier_descriptor of its own (tag 0x40 + its index), so that
    // streams of one type need not say it.
    bool tagStreams = true;
};

// Works on its own copy, so the case keeps its untagged streams. Tags follow the position in the
// list, not the PID: video and audio get 0x40 and 0x41, and they keep these tags when a later PMT
// lists them in the same order on swapped PIDs.
PmtSpec tagged(PmtSpec spec)
{
    uint8_t tag = 0x40;
    // The tag goes behind the descriptors a stream already has, so their order and the first
    // descriptor stay as the case wrote them.
    for (PmtStream& stream : spec.streams)
        stream.descriptors = concat({stream.descriptors, streamIdentifier(tag++)});
    return spec;
}

// Holds for PMTs of version 1, the default of the spec; PMTs passed through next() report as
// version 2 and need the other text.
const std::string kText = "PMT program 1 (ver1)";
const std::string kText2 = "PMT program 1 (ver2)";

// The default PID 0x101 is also the default PCR PID of the spec, so a plain video() carries the
// PCR and no PCR finding appears.
PmtStream video(uint16_t pid = 0x101, Bytes descriptors = {})
{
    return {0x02, pid, std::move(descriptors)};
}

// Descriptors given by a case replace the English language descriptor instead of adding to it. A
// case that needs both has to join them; otherwise the stream may be reported as audio without a
// language.
PmtStream mpegAudio(uint16_t pid = 0x102, Bytes descriptors = english())
{
    return {0x03, pid, std::move(descriptors)};
}

class PmtRuleFixture : public RuleFixture {
protected:
    // Makes each case independent of the ones before it, although all cases of a test share one
    // fixture object. The PMT under test is not stored here, so the rule starts with the previous
    // one in the store.
    std::vector<FindingRow> run(const PmtCase& c)
    {
        store->clear();
        if (c.stored.previous)
            store->storePmt(pmtOf(c.tagStreams ? tagged(*c.stored.previous) : *c.stored.previous).get());
        // Both PATs are needed: the first drops program 1, the second brings it back. After that
        // the rule must treat the next PMT as a first one, so even a new version with a CA
        // descriptor and one stream less expects no rows.
        if (c.stored.leftThePat) {
            store->storePat(makePat(0x0004, {{0, 0x10}, {2, 0x200}}).get());
            store->storePat(makePat(0x0004, {{0, 0x10}, {1, 0x100}, {2, 0x200}}).get());
        }
        if (c.stored.patTransportStreamId != 0)
            store->storePat(makePat(c.stored.patTransportStreamId, {{0, 0x10}, {1, 0x100}}).get());
        if (c.stored.actualNit)
            store->storeNit(makeNit(*c.stored.actualNit).get());
        // Asks whether a value is present, not whether it is true: a case with false still stores
        // an SDT, and its finding reads free_CA(0).
        if (c.stored.sdtFreeCa)
            store->storeSdt(makeSdt(0x0004, {{1, false, true, 4, *c.stored.sdtFreeCa}}).get());
        // Tagged by the same switch as the previous PMT; tagging only one of them would add a
        // difference that the case does not describe. The variable keeps the table alive while the
        // rule uses its raw pointer.
        auto pmt = pmtOf(c.tagStreams ? tagged(c.pmt) : c.pmt);
        runRule(factory->newPMTRule(pmt.get()), log.get());
        return recorder.take();
    }

    // Initialised after the base class, which provides the views. One recorder serves all cases of
    // a test, so take() has to leave nothing behind for the next case.
    FindingRecorder recorder{views};
    ProfileScope profile{ReceiverProfile::kProfileAll};
};

using PMTRules = PmtRuleFixture;

// Each PMT here is the first of its program, with at most a PAT, NIT or SDT stored before it.
TEST_F(PMTRules, EveryFindingOfTheTable)
{
    // PID 0 is only a placeholder that ladder() overwrites. The language comes with every stream,
    // so the simulcast cases draw no row about a missing one.
    const auto audio = [](uint8_t type, Bytes more = {}) {
        return PmtStream{type, 0, concat({english(), more})};
    };
    // Streams of one coding each, on PIDs from 0x102 on.
    const auto ladder = [&](std::vector<PmtStream> streams) {
        // The audio streams are numbered before the video is put in front, so the video keeps
        // 0x101 and the PCR. For MPEG and AAC the result is video on 0x101, MPEG on 0x102 and AAC
        // on 0x103.
        uint16_t pid = 0x102;
        for (PmtStream& s : streams)
            s.pid = pid++;
        streams.insert(streams.begin(), video());
        return PmtSpec{{}, streams};
    };
    // The last three share stream type 0x06 and differ only in their descriptor, so the coding
    // named in the expected text has to come from there.
    const PmtStream mpeg = audio(0x03), aacAudio = audio(0x0F), ac3Audio = audio(0x06, ac3()),
                    eac3Audio = audio(0x06, enhancedAc3()), dtsAudio = audio(0x06, dts());
    // Three cases use this same selector and differ in the NIT: one stored without linkage gives a
    // finding, while no NIT at all, or one with the linkage, gives none.
    const Bytes ssuSelector = dataBroadcastId(0x000A);
    // The bit rate cases compare the sum of the streams with the program's own value: 6000000 +
    // 5000000 = 11000000 exceeds 10000000. In the large case the sum 3200000000 is beyond a signed
    // 32-bit integer, whose top is 2147483647. Its program value 1677721200 is the highest the
    // descriptor can hold, 4194303 units of 400 bit/s in 22 bits.
    const std::vector<PmtCase> cases = {
        {"video and audio, nothing to say", {}, {{}, {video(), mpegAudio()}}, {}},
        {"a stream on the PMT's own PID", {}, {{}, {video(), mpegAudio(0x100)}},
         {{'V', "PMT.PidDelivery", 0, kText + " delivered PID (0x0100) clashes with a component PID"}}},
        {"component tag twice; a second video stream without its tag",
         {},
         {{}, {video(0x101, streamIdentifier(1)), video(0x102), mpegAudio(0x103, concat({english(), streamIdentifier(1)}))}},
         {{'V', "PMT.DescriptorOmitted", 0,
           kText + " PID (0x0102) omits mandatory stream identifier descriptor same stream types"},
          {'V', "PMT.ComponentTag", 0,
           kText + " has component tag (0x01) used more than once for different components"}},
         false},
        {"two related content descriptors", {},
         {{}, {video(), {0x05, 0x110, relatedContent()}, {0x05, 0x111, relatedContent()}}},
         {{'V', "PMT.ComponentTagError", 0, kText + " has too many (2) Related content descriptors found"}}},
        {"reserved component PIDs; 0x0017 to 0x001B are free", {},
         {{}, {video(), {0x05, 0x0016}, {0x05, 0x0017}, {0x05, 0x001B}, {0x05, 0x001C}, {0x05, 0x1FFF}}},
         {{'V', "PMT.ReservedPid", 0, kText + " component pid (0x0016) assignment DVB reserved"},
          {'V', "PMT.ReservedPid", 0, kText + " component pid (0x001C) assignment DVB reserved"},
          {'V', "PMT.ReservedPid", 0, kText + " component pid (0x1FFF) assignment DVB reserved"}}},
        {"two languages on one stream, audio or not", {},
         {{}, {video(), mpegAudio(0x102, languages({{"eng", 0}, {"deu", 0}})),
               {0x05, 0x110, concat({english(), languages({{"fra", 0}})})}}},
         {{'V', "PMT.DualMonoAudio", 3, "PMT program 1 ISO639_language_descriptor has dual mono audio"},
          {'V', "PMT.DualMonoAudio", 3, "PMT program 1 ISO639_language_descriptor has dual mono audio"}}},
        {"private streams without their signalling",
         {},
         {{}, {video(), {0x06, 0x104, enhancedAc3()}, {0x06, 0x105, subtitling()}, {0x80, 0x106},
               {0x80, 0x107, registration("ABCD")}}},
         {{'V', "PMT.StreamTypeErr", 0, kText + " stream PID (0x0104) private stream type (0x06) omits signalling descriptors"},
          {'V', "PMT.StreamTypeErr", 0, kText + " stream PID (0x0106) private stream type (0x80) without registration"},
          {'V', "PMT.DescriptorOmitted", 0, "PMT program 1 PID (0x0104) audio stream without ISO_639 language code"}}},
        {"one audio stream, audio description without supplementary audio", {},
         {{}, {video(), mpegAudio(0x102, english(3))}},
         {{'V', "PMT.DescriptorOmitted", 0,
           "PMT program 1 PID (0x0102) AD stream without supplementary_audio_descriptor"},
          {'V', "PMT.AudioDescription", 0, "PMT program 1 AD stream without main channel to mix"}}},
        {"audio description with its main audio", {},
         {{}, {video(), mpegAudio(0x102), mpegAudio(0x103, concat({english(3), supplementaryAudio(0)}))}}, {}},
        {"the language in the supplementary audio descriptor only; a lone mix-in stream",
         {},
         {{}, {video(), mpegAudio(0x102, supplementaryAudio(0, "eng"))}},
         {{'V', "PMT.AudioDescription", 0, "PMT program 1 AD stream without main channel to mix"}}},
        {"audio without any language", {}, {{}, {video(), mpegAudio(0x102, supplementaryAudio(1))}},
         {{'V', "PMT.DescriptorOmitted", 0, "PMT program 1 PID (0x0102) audio stream without ISO_639 language code"}}},
        {"LATM AAC without its descriptor", {},
         {{}, {video(), {0x11, 0x102, english()}, {0x11, 0x103, concat({english(), aac()})}}},
         {{'V', "PMT.NoAudioLabel", 3, "PMT program 1 has 1 AAC audio streams without (optional) AAC descriptor"}}},
        {"simulcast MPEG and AAC", {}, ladder({mpeg, aacAudio}),
         {{'D', "PMT.AudioSimulcast", 3, "Program 1 simulcasts MPEG and AAC audio streams"}}},
        {"simulcast MPEG, AAC, AC3", {}, ladder({mpeg, aacAudio, ac3Audio}),
         {{'D', "PMT.AudioSimulcast", 3, "Program 1 simulcasts MPEG, AAC, AC3 audio streams"}}},
        {"simulcast MPEG, AAC, AC3, EAC3", {}, ladder({mpeg, aacAudio, ac3Audio, eac3Audio}),
         {{'D', "PMT.AudioSimulcast", 3, "Program 1 simulcasts MPEG, AAC, AC3, EAC3 audio streams"}}},
        {"simulcast of all five codings", {}, ladder({mpeg, aacAudio, ac3Audio, eac3Audio, dtsAudio}),
         {{'V', "PMT.AudioSimulcast", 3, "Program 1 simulcasts MPEG, AAC, AC3, EAC3 and DTS audio streams"}}},
        {"simulcast AAC and AC3", {}, ladder({aacAudio, ac3Audio}),
         {{'D', "PMT.AudioSimulcast", 3, "Program 1 simulcasts AAC and AC3 audio streams"}}},
        {"maximum bit rates of the streams above the program's", {},
         {maximumBitrate(10000000),
          {video(0x101, maximumBitrate(6000000)), mpegAudio(0x102, concat({english(), maximumBitrate(5000000)})),
           {0x05, 0x110}}},
         {{'V', "PMT.DescriptorError", 3,
           kText + " 2nd loop maximum bit rate descriptors (11000000) exceed 1st loop (10000000)"}}},
        {"two streams of 1.6 Gbit/s: the sum does not overflow", {},
         {maximumBitrate(1677721200), {video(0x101, maximumBitrate(1600000000)), {0x05, 0x110, maximumBitrate(1600000000)}}},
         {{'V', "PMT.DescriptorError", 3,
           kText + " 2nd loop maximum bit rate descriptors (3200000000) exceed 1st loop (1677721200)"}}},
        {"software update carousel without its NIT linkage",
         {{}, NitSpec{true, 0x3001, 1, {}, {}}, 0x0004},
         {{}, {video(), mpegAudio(), {0x0B, 0x105, ssuSelector}}},
         {{'V', "NIT.LinkageRefError", 0,
           "NIT omits linkage to SSU download available on PMT program 1 PID (0x0105)"}}},
        {"software update carousel, no NIT stored", {{}, {}, 0x0004}, {{}, {video(), mpegAudio(), {0x0B, 0x105, ssuSelector}}},
         {}},
        {"software update carousel with its NIT linkage",
         {{}, NitSpec{true, 0x3001, 1, linkage(0x0004, 0x233A, 1, 0x09), {}}, 0x0004},
         {{}, {video(), mpegAudio(), {0x0B, 0x105, ssuSelector}}}, {}},
        {"stream type 0x81 with a language: AC-3 only when registered so",
         {},
         {{}, {video(), {0x81, 0x104, english()},
               {0x81, 0x105, concat({registration("AC-3"), descriptor(0x81, Bytes{0x08, 0x38}), english()})}}},
         {{'V', "PMT.StreamTypeErr", 0, kText + " stream PID (0x0104) private stream type (0x81) without registration"},
          {'V', "PMT.AudioSignalling", 0, kText + " audio component (0x0104) not correctly signalled"}}},
        {"program_info placement until a private specifier",
         {},
         {concat({registration(std::string_view("\0\0\0\0", 4)), serviceDescriptor(0x01, "P", "N"), specifier(0, 0x0F), specifier(0x233A),
                  networkNameDescriptor("X")}),
          {video(), mpegAudio()}},
         {{'V', "PMT.DescriptorError", 0, kText + " 1st Loop Descriptor(0x48) inappropriate location"},
          {'V', "PMT.DescriptorError", 0, kText + " 1st Loop Descriptor(0x0F) inappropriate location"}}},
        {"related content on a private stream, a language on video", {},
         {{}, {video(0x101, english()), mpegAudio(), {0x06, 0x104, concat({subtitling(), relatedContent()})}}},
         {{'V', "PMT.DescriptorError", 0, kText + " 2nd Loop Descriptor(0xA) ISO639_language_descriptor assigned to video stream"},
          {'V', "PMT.DescriptorError", 0, kText + " 2nd Loop stream has inappropriate descriptor (0x74) for location"}}},
        {"video without a PCR", {}, {{}, {video(), mpegAudio()}, 0x1FFF},
         {{'V', "PMT.MissingPcrAssociation", 0, kText + " has no PCR association"}}},
        {"radio without a PCR", {}, {{}, {mpegAudio()}, 0x1FFF}, {}},
        {"stream types MPEG does not define", {},
         {{}, {video(), {0x44, 0x104}, {0x7F, 0x105}, {0x80, 0x106, registration("ABCD")}}},
         {{'V', "PMT.StreamTypeCoding", 1, kText + " program component (0x0104) has unknown mpeg stream type (0x44)"}}},
        {"scrambled program, SDT says free", {{}, {}, 0, false},
         {caDescriptor(0x0100, 0x0050), {video(), mpegAudio()}},
         {{'V', "SDT.freeCA", 0,
           "SDT 0x0004 (ver1) service 1 free_CA(0) set incorrectly in SDT as PMT components have CA_descriptor (scrambled)"}}},
        {"clear program, SDT says scrambled", {{}, {}, 0, true}, {{}, {video(), mpegAudio()}},
         {{'V', "SDT.freeCA", 0,
           "SDT 0x0004 (ver1) service 1 free_CA(1) set incorrectly in SDT as PMT components have no CA_descriptor"}}},
        {"MHEG-5 data broadcast without its carousel", {},
         {{}, {video(), mpegAudio(), {0x0B, 0x105, dataBroadcastId(0x0106)},
               {0x0B, 0x106, concat({dataBroadcastId(0x0106), carouselIdentifier()})}}},
         {{'V', "PMT.DescriptorError", 0,
           kText + " PID (0x0105) has data broadcast id descriptor (0x66) without associated carousel ID descriptor (0x13)"}}},
    };
    for (const PmtCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares order as well as content. A mismatch does not stop the loop, so the remaining
        // cases still run, and the trace names the one that failed.
        EXPECT_EQ(run(c), c.rows);
    }
}


using PMTChanges = PmtRuleFixture;

// PMTChanges is a second name for the same fixture class, which gives these cases a suite of their
// own while run() stays shared.
TEST_F(PMTChanges, EveryTransitionOfTheTable)
{
    const PmtSpec usual{{}, {video(), mpegAudio()}};
    // Changes a copy, so one spec can serve as both the previous and the next PMT. Fields a case
    // leaves out keep their defaults, among them the PCR PID 0x101.
    const auto next = [](PmtSpec spec) {
        spec.version = 2;
        return spec;
    };
    // Expected first in every case where the contents changed too. The case with equal contents
    // writes its own row, because its text ends in "(contents unchanged)".
    const FindingRow versionChange{'D', "PMT.VersionChange", 3, "PMT program 1 update to version 2"};
    const std::string loop2 = kText2 + " 2nd Loop";
    // Component rows give a total first and then the kinds: one video and one audio stream added
    // read 2, 1 and 1, while a data stream shows up in the total only. When the PCR appears or
    // goes, the time exclusive row stands alone, even though two streams are added in the first of
    // these cases. Movement counts the PCR too: two streams swapping PIDs under an unchanged PCR
    // PID give 2, and the PCR going from 0x101 to 0x102 gives 1.
    const std::vector<PmtCase> cases = {
        {"first PMT of a program", {}, usual, {}},
        {"first PMT of a program, with a service move", {}, {serviceMove(0x0005, 7), {video(), mpegAudio()}},
         {{'D', "PMT.ServiceMove", 3, kText + " has scheduled service move to Transport 0x0005 serviceId 7"}}},
        {"same contents, new version", {usual}, next(usual),
         {{'D', "PMT.VersionChange", 3, "PMT program 1 update to version 2 (contents unchanged)"}}},
        {"the same version again", {usual}, usual, {}},
        {"first PMT after the program came back to the PAT, same version", {usual, {}, 0, {}, true}, usual, {}},
        {"first PMT after the program came back to the PAT, new version",
         {usual, {}, 0, {}, true}, next({caDescriptor(0x0100, 0x50), {video()}}), {}},
        {"became scrambled", {usual}, next({caDescriptor(0x0100, 0x50), usual.streams}),
         {versionChange, {'D', "PMT.ScramblingChange", 3, kText2 + " Program 1 became scrambled"}}},
        {"became free-to-view", {PmtSpec{caDescriptor(0x0100, 0x50), usual.streams}}, next(usual),
         {versionChange, {'D', "PMT.ScramblingChange", 3, kText2 + " Program 1 became free-to-view"}}},
        {"service move introduced", {usual}, next({serviceMove(0x0005, 7), usual.streams}),
         {versionChange,
          {'D', "PMT.ServiceMove", 3, kText2 + " introduces scheduled service move to Transport 0x0005 serviceId 7"}}},
        {"service move withdrawn", {PmtSpec{serviceMove(0x0005, 7), usual.streams}}, next(usual),
         {versionChange,
          {'D', "PMT.ServiceMove", 3,
           kText2 + " removes previously scheduled service move to Transport 0x0005 serviceId 7"}}},
        {"service move in both, to another place", {PmtSpec{serviceMove(0x0005, 7), usual.streams}},
         next({serviceMove(0x0006, 8), usual.streams}), {versionChange}},
        {"PCR comes while streams are added", {PmtSpec{{}, {mpegAudio()}, 0x1FFF}},
         next({{}, {video(), mpegAudio(), mpegAudio(0x103)}, 0x101}),
         {versionChange,
          {'D', "PMT.TimeExclusiveProgram", 3, kText2 + " Time exclusive Program 1 components started in PSI"}}},
        {"PCR goes", {PmtSpec{{}, {mpegAudio()}, 0x102}}, next({{}, {mpegAudio()}, 0x1FFF}),
         {versionChange,
          {'D', "PMT.TimeExclusiveProgram", 3, kText2 + " Time exclusive Program 1 components stopped in PSI"}}},
        {"a video and an audio stream added", {usual}, next({{}, {video(), mpegAudio(), video(0x103), mpegAudio(0x104)}}),
         {versionChange,
          {'D', "PMT.ComponentsAddition", 3, loop2 + " adds 2 components"},
          {'D', "PMT.VideoComponents", 3, loop2 + " adds 1 video components"},
          {'D', "PMT.AudioComponents", 3, loop2 + " adds 1 audio components"}}},
        {"a data stream added", {usual}, next({{}, {video(), mpegAudio(), {0x05, 0x110}}}),
         {versionChange, {'D', "PMT.ComponentsAddition", 3, loop2 + " adds 1 components"}}},
        {"audio and subtitles removed", {PmtSpec{{}, {video(), mpegAudio(), {0x06, 0x105, subtitling()}}}},
         next({{}, {video()}}),
         {versionChange,
          {'D', "PMT.ComponentsRemoval", 3, loop2 + " removes 2 components"},
          {'D', "PMT.AudioComponents", 3, loop2 + " removes 1 audio components"},
          {'D', "PMT.SubtitleComponents", 3, loop2 + " removes 1 subtitling components"}}},
        {"every stream removed", {usual}, next({{}, {}}),
         {versionChange,
          {'D', "PMT.ComponentsRemoval", 3, kText2 + " 1st Loop removes 2 components"},
          {'D', "PMT.VideoComponents", 3, kText2 + " 1st Loop removes 1 video components"},
          {'D', "PMT.AudioComponents", 3, kText2 + " 1st Loop removes 1 audio components"}}},
        {"two streams swap PIDs", {usual}, next({{}, {video(0x102), mpegAudio(0x101)}}),
         {versionChange, {'D', "PMT.PidMovement", 3, kText2 + " has 2 program components moved or PID swapped"}}},
        {"the PCR moves", {usual}, next({{}, usual.streams, 0x102}),
         {versionChange, {'D', "PMT.PidMovement", 3, kText2 + " has 1 program components moved or PID swapped"}}},
    };
    // The rows of a case depend on its own stored tables alone, so cases can be added or reordered
    // freely.
    for (const PmtCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c), c.rows);
    }
}

}  // namespace pmt_rule
}  // namespace orv::test
