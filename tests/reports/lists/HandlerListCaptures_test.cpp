// AUDIOLIST, SUBTITLES, TELETEXT and VBI after whole-engine scans with the audio, subtitle,
// teletext and VBI handlers on: what each list shows of the components of real captures and of
// generated streams, read once every handler has analysed the whole input.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <optional>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/endtoend/ScanFile.h"
#include "handlers/audio/AudioTestKit.h"
#include "handlers/teletext/TeletextFixtures.h"
#include "support/ScanFolder.h"
#include "support/SubtitleSegmentBuilders.h"
#include "support/TsBuilder.h"

namespace orv::test {
namespace handlerlists {

using Rows = std::vector<std::string>;
using Lists = std::map<std::string, Rows>;

const char* const kHandlerLists[] = {"AUDIOLIST", "SUBTITLES", "TELETEXT", "VBI"};

void handlersOn(Engine& engine)
{
    engine.setScanSubsDVB(1);
    engine.setScanTeletext(1);
    engine.setScanVBI(1);
    engine.setAudioCodec(1);
}

Lists listsOf(ScanFolder& out)
{
    Lists lists;
    for (const char* list : kHandlerLists)
        lists[list] = out.views().rowTexts(list);
    for (const char* list : {"STREAMSTATS", "VIOLATIONS"})
        lists[list] = out.views().rowTexts(list);
    return lists;
}

// The lists after a scan of a capture, scanned once per test program; empty without the capture.
// The capture is scanned twice by one engine: the handler lists must not change.
const Lists& capturedLists(const std::string& file)
{
    static std::map<std::string, Lists> scanned;
    auto found = scanned.find(file);
    if (found != scanned.end())
        return found->second;
    Lists& lists = scanned[file];
    const std::string path = capturePath(file);
    if (!std::filesystem::exists(path))
        return lists;
    ScanFolder out(handlersOn);
    EXPECT_EQ(out.scan(path), 1) << file;
    lists = listsOf(out);
    EXPECT_EQ(out.scan(path), 1) << file;
    const Lists again = listsOf(out);
    for (const char* list : kHandlerLists)
        EXPECT_EQ(again.at(list), lists.at(list)) << file << " " << list << " on the second scan";
    return lists;
}

#define CAPTURE_LISTS(name, file)                    \
    const Lists& name = capturedLists(file);         \
    if (name.empty())                                \
        GTEST_SKIP() << "no capture " << (file)

bool has(const Rows& rows, const std::string& row)
{
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

// Rai: twelve MPEG audio tracks in layer II at 48 kHz, counted from the packet after their PMT,
// or after the first PAT for the programs whose PMT came before it (3401, 3402, 3405, 3406 and
// 3411, handed on in program order at that PAT, before 3404's and 3403's come);
// teletext with its type-1 page 100 on lines 7 to 18 (7 to 13 on Rai News 24) and type-2 subtitle
// pages 777 and 778, sent in non-subtitle units (0x02) as Italian broadcasters do: page 777 of Rai
// 2 (0x0241) comes three times after its PMT, 72 units on lines 7 to 18 (an independent walk of
// the capture's 0x02 units by magazine, page and C11 finds the same); the other subtitle pages
// are not sent in these 1.3 s while their PIDs carry teletext; no VPS or WSS anywhere.
TEST(HandlerListCaptures, RaiAudioTeletextAndNoVbi)
{
    CAPTURE_LISTS(lists, "test-108.ts");
    EXPECT_EQ(lists.at("AUDIOLIST"),
              (Rows{
                  "Program 3401 MPEG-2 Audio Stream (ita)|0x028A|40|layer II|48.0KHz|192|| p0",
                  "Program 3401 MPEG-2 Audio Stream (Oth)|0x02B6|45|layer II|48.0KHz|64|| p0",
                  "Program 3401 MPEG-2 Audio Stream (eng)|0x02BB|37|layer II|48.0KHz|128|| p0",
                  "Program 3402 MPEG-2 Audio Stream (ita)|0x028B|40|layer II|48.0KHz|192|| p0",
                  "Program 3402 MPEG-2 Audio Stream (Oth)|0x02B7|44|layer II|48.0KHz|64|| p0",
                  "Program 3402 MPEG-2 Audio Stream (eng)|0x02B8|29|layer II|48.0KHz|192|| p0",
                  "Program 3405 MPEG-2 Audio Stream|0x028E|44|layer II|48.0KHz|192|| p0",
                  "Program 3406 MPEG-2 Audio Stream|0x028F|44|layer II|48.0KHz|192|| p0",
                  "Program 3411 MPEG-2 Audio Stream (ita)|0x02B2|40|layer II|48.0KHz|192|| p0",
                  "Program 3404 MPEG-2 Audio Stream|0x028D|32|layer II|48.0KHz|192|| p0",
                  "Program 3403 MPEG-1 Audio Stream (ITA)|0x028C|32|layer II|48.0KHz|192|| p0",
                  "Program 3403 MPEG-2 Audio Stream (Oth)|0x02B9|40|layer II|48.0KHz|64|| p0",
              }));
    EXPECT_EQ(lists.at("TELETEXT"),
              (Rows{
                  "Program 3401 (ita)|0x0240|100|7 - 18|Serial|684|| p0",
                  "Program 3401 Subtitles (ita)|0x0240|777|-|-|0|Page not sent| p0",
                  "Program 3401 Subtitles (eng)|0x0240|778|-|-|0|Page not sent| p0",
                  "Program 3402 (ita)|0x0241|100|7 - 18|Serial|684|| p0",
                  "Program 3402 Subtitles (ita)|0x0241|777|7 - 18|Serial|72|Page in data units 0x02| p0",
                  "Program 3402 Subtitles (eng)|0x0241|778|-|-|0|Page not sent| p0",
                  "Program 3411 (ita)|0x0257|100|7 - 13|Serial|287|| p0",
                  "Program 3411 Subtitles (ita)|0x0257|777|-|-|0|Page not sent| p0",
                  "Program 3411 Subtitles (eng)|0x0257|778|-|-|0|Page not sent| p0",
                  "Program 3403 (ITA)|0x0242|100|7 - 18|Serial|576|| p0",
              }));
    EXPECT_EQ(lists.at("VBI"), (Rows{"No VBI Data Service Found||||| p0"}));
    EXPECT_EQ(lists.at("SUBTITLES"), (Rows{"No Subtitles Found|||||||| p0"}));
}

// Canal+: AC-3 in the clear on CNEWS, scrambled in every packet on CANAL+ CINEMA, whose cipher
// text is not analysed: a plain "Scrambled" row each, no PTS error read from it, in the row, the
// health check or the violations; the subtitles of PID 0x0157 with their pages, segments and 4-bit
// CLUT; two subtitle PIDs not sent.
TEST(HandlerListCaptures, CanalPlusAc3AndSubtitles)
{
    CAPTURE_LISTS(lists, "test-095.1.ts");
    EXPECT_EQ(lists.at("AUDIOLIST"),
              (Rows{
                  "Program 8810 AC-3 Audio Stream (fra)|0x03FD|70|AC-3|48.0KHz|192|| p0",
                  "Program 8803 AC-3 Audio Stream (fra)|0x0141|0|-|-|-|Scrambled| p0",
                  "Program 8803 AC-3 Audio Stream (eng)|0x0142|0|-|-|-|Scrambled| p0",
              }));
    EXPECT_TRUE(has(lists.at("STREAMSTATS"), "PTS_error: 0| p0"));
    for (const std::string& row : lists.at("VIOLATIONS"))
        EXPECT_EQ(row.find("PTS repetition period"), std::string::npos) << row;
    EXPECT_EQ(lists.at("SUBTITLES"),
              (Rows{
                  "Program 8810 (fra)|0x0413|3|0|0|-|0|PID not transmitted| p1",
                  "Program 8803 (fra)|0x0156|1|0|0|-|0|PID not transmitted| p1",
                  "Program 8803 (fra)|0x0157|3|1|11|4-bit|1|| p0",
              }));
    EXPECT_EQ(lists.at("TELETEXT"), (Rows{"No Teletext Pages Found||||| p0"}));
}

// France 2: three Enhanced AC-3 tracks, which carry no bit rate; two subtitle PIDs that carry
// only padding PES packets (stream_id 0xBE; one on 0x008C, three on 0x008E, all after the PMT),
// which the rows say, as no finding: a PID with no subtitle to show is kept alive that way.
TEST(HandlerListCaptures, France2EnhancedAc3AndPaddingOnlySubtitles)
{
    CAPTURE_LISTS(lists, "test-026.ts");
    EXPECT_EQ(lists.at("AUDIOLIST"), (Rows{
                                         "Program 257 EAC-3 Audio Stream (fre)|0x0082|30|EAC-3|48.0KHz|-|| p0",
                                         "Program 257 EAC-3 Audio Stream (qad)|0x0083|30|EAC-3|48.0KHz|-|| p0",
                                         "Program 257 EAC-3 Audio Stream (qaa)|0x0084|30|EAC-3|48.0KHz|-|| p0",
                                     }));
    EXPECT_EQ(lists.at("SUBTITLES"), (Rows{
                                         "Program 257 (fra)|0x008C|1|0|0|-|0|1 padding PES packets only| p0",
                                         "Program 257 (fra)|0x008E|1|0|0|-|0|3 padding PES packets only| p0",
                                     }));
}

// ABC News: HE-AAC in LATM/LOAS shows the core's 24 kHz and no bit rate; program 560's PMT comes
// before the first PAT, so both tracks are counted from the packet after that PAT. Its subtitle page 801 is
// not sent in this excerpt, whose teletext PID carries only time filling headers of magazine 8 in
// 0x02 units: a plain row, not a missing service.
TEST(HandlerListCaptures, LatmHeAacShowsTheCoreRate)
{
    CAPTURE_LISTS(lists, "ref-test-202.ts");
    EXPECT_EQ(lists.at("AUDIOLIST"),
              (Rows{
                  "Program 560 MPEG-1 Audio Stream (eng)|0x090B|48|layer II|48.0KHz|256|| p0",
                  "Program 560 HE-AACv1@L2 Audio Stream LATM AD (aus)|0x096F|28|AAC|24.0KHz|-|| p0",
              }));
    EXPECT_EQ(lists.at("TELETEXT"), (Rows{"Program 560 Subtitles (eng)|0x090C|801|-|-|0|Page not sent| p0"}));
}

// Declared AAC PIDs that never come are red "PID not transmitted"; E-AC-3 under the ATSC
// stream_type 0x87 is E-AC-3: 289 frames at 44.1 kHz (the count of a walk of the PID's PES payloads
// by frmsiz), no red.
TEST(HandlerListCaptures, DeclaredAacPidsWithoutPacketsAndAtscEnhancedAc3)
{
    CAPTURE_LISTS(lists, "test-151.ts");
    EXPECT_EQ(lists.at("AUDIOLIST"),
              (Rows{
                  "Program 1 AAC Audio Stream ADTS (eng)|0x0101|0|-|-|-|PID not transmitted| p1",
                  "Program 1 AAC Audio Stream ADTS (eng)|0x0102|0|-|-|-|PID not transmitted| p1",
                  "Program 1 EAC-3 Audio Stream (eng)|0x0103|289|EAC-3|44.1KHz|-|| p0",
                  "Program 1 EAC-3 Audio Stream (eng)|0x0104|0|-|-|-|PID not transmitted| p1",
              }));
}

// One teletext PID with the subtitle pages 888 and 889: both handlers count the capture's
// subtitle units on lines 7 to 10; the capture's VBI_data descriptor makes no VBI component.
TEST(HandlerListCaptures, TwoTeletextSubtitlePagesOnOnePid)
{
    CAPTURE_LISTS(lists, "test-012.ts");
    EXPECT_EQ(lists.at("TELETEXT"), (Rows{
                                        "Program 4006 Subtitles (fra)|0x042C|888|7 - 10|Serial|50|| p0",
                                        "Program 4006 Subtitles (fra)|0x042C|889|7 - 10|Serial|50|| p0",
                                    }));
    EXPECT_EQ(lists.at("VBI"), (Rows{"No VBI Data Service Found||||| p0"}));
}

// ---- generated streams ----

// PAT and PMT of program 1 (PCR on the first stream), sent three times before the payload.
void programTables(TsBuilder& ts, const std::vector<PmtStream>& streams)
{
    for (int repeat = 0; repeat < 3; ++repeat) {
        ts.section(0x0000, pat(1, {{1, 0x0100}}));
        ts.section(0x0100, pmt(1, streams.front().pid, {}, streams));
    }
}

Bytes languageDescriptor(const char* language)
{
    return descriptor(0x0A, Bytes{uint8_t(language[0]), uint8_t(language[1]), uint8_t(language[2]), 0});
}

Lists scanGenerated(const TsBuilder& ts, const std::string& name)
{
    ScanFolder out(handlersOn);
    const std::string path = out.input(name);
    ts.writeFile(path);
    EXPECT_EQ(out.scan(path), 1);
    return listsOf(out);
}

// Layer II frames whose PTS jump one second after the first packet eleven times: the audio row
// counts eleven PTS errors, the stream health check counts the same eleven, and one violation names
// the stream.
TEST(HandlerListGenerated, PtsErrorsReachTheAudioListAndTheHealthCheck)
{
    TsBuilder ts;
    programTables(ts, {{0x03, 0x0101, languageDescriptor("eng")}});
    uint64_t pts = 900000;
    for (int i = 0; i < 24; ++i) {
        pts += i % 2 == 0 ? 90000 : 2160;  // one second, then 24 ms
        ts.pes(0x0101, audioPes(layer2Frame(), pts));
    }
    const Lists lists = scanGenerated(ts, "pts-errors.ts");
    EXPECT_EQ(lists.at("AUDIOLIST"),
              (Rows{"Program 1 MPEG-1 Audio Stream (eng)|0x0101|24|layer II|48.0KHz|192|11 PTS errors| p1"}));
    EXPECT_TRUE(has(lists.at("STREAMSTATS"), "PTS_error: 11 times PTS repetition period more than 700 ms| p1"));
    size_t named = 0;
    for (const std::string& row : lists.at("VIOLATIONS"))
        named += row.find("Program 1 (eng) pid 0x101 audio has PTS repetition period exceeding 700 ms") != std::string::npos;
    EXPECT_EQ(named, 1u);
}

// ADTS audio (sync 0xFFF1) declared as MPEG-2 audio, its PMT repeated: the MPEG parser finds no
// frame in it, so the row is red "No Audio Frames".
TEST(HandlerListGenerated, AdtsDeclaredAsMpegAudioHasNoFrames)
{
    TsBuilder ts;
    programTables(ts, {{0x04, 0x0064}});
    uint64_t pts = 900000;
    for (int i = 0; i < 20; ++i, pts += 1920)
        ts.pes(0x0064, audioPes(adtsFrame(371), pts));
    const Lists lists = scanGenerated(ts, "adts-as-mpeg.ts");
    EXPECT_EQ(lists.at("AUDIOLIST"), (Rows{"Program 1 MPEG-2 Audio Stream|0x0064|0|-|-|-|No Audio Frames| p1"}));
}

// A generated scan whose output files are read as well as its lists.
struct ScannedStream {
    Lists lists;
    std::string folder;  // the input's demultiplexed folder
    std::unique_ptr<ScanFolder> out;
};

ScannedStream scanPackets(const std::vector<Packet>& packets, const std::string& name)
{
    ScannedStream scanned{{}, {}, std::make_unique<ScanFolder>(handlersOn)};
    const std::string path = scanned.out->input(name);
    std::ofstream file(path, std::ios::binary);
    for (const Packet& p : packets)
        file.write(reinterpret_cast<const char*>(p.data()), std::streamsize(p.size()));
    file.close();
    EXPECT_EQ(scanned.out->scan(path), 1);
    scanned.lists = listsOf(*scanned.out);
    scanned.folder = scanned.out->streamFolder(name);
    return scanned;
}

std::string fileOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// AC-3 on a PID scrambled in every packet: its payload replaced by bytes of a seeded generator,
// which in every other start packet begin like a PES header with a PTS (so the bits, not the look
// of the bytes, keep them out). Whatever the bytes, the row is the same plain "Scrambled", no PES
// packet reaches the handler (its log holds none, its track file nothing) and no PTS error is read
// from cipher text.
TEST(HandlerListGenerated, ScrambledAudioGivesOneRowWhateverItsCipherText)
{
    TsBuilder ts;
    programTables(ts, {{0x06, 0x0101, concat({descriptor(0x6A, Bytes{0x00}), languageDescriptor("fra")})}});
    uint64_t pts = 900000;
    for (int i = 0; i < 40; ++i, pts += 2880)
        ts.pes(0x0101, audioPes(ac3Frame({}, 1792), pts, 0xBD));
    std::optional<Rows> first;
    for (uint32_t seed : {1u, 7u, 2024u}) {
        SCOPED_TRACE(seed);
        uint32_t state = seed;
        const auto next = [&state] {
            state = state * 1664525u + 1013904223u;
            return uint8_t(state >> 24);
        };
        std::vector<Packet> packets = ts.packets();
        bool lookLikePes = false;
        for (Packet& p : packets) {
            if ((((p[1] & 0x1F) << 8) | p[2]) != 0x0101)
                continue;
            p[3] = uint8_t((p[3] & 0x3F) | ((2 + (next() & 1)) << 6));  // transport_scrambling_control 2 or 3
            const size_t payload = (p[3] & 0x20) != 0 ? 5 + p[4] : 4;
            for (size_t k = payload; k < p.size(); ++k)
                p[k] = next();
            if ((p[1] & 0x40) != 0 && payload + 14 <= p.size() && (lookLikePes = !lookLikePes)) {
                const Bytes header = audioPes({}, uint64_t(next()) << 24, 0xBD);  // a PTS anywhere
                std::copy(header.begin(), header.end(), p.begin() + long(payload));
            }
        }
        const ScannedStream scanned = scanPackets(packets, "scrambled.ts");
        const Rows& audio = scanned.lists.at("AUDIOLIST");
        EXPECT_EQ(audio, (Rows{"Program 1 AC-3 Audio Stream (fra)|0x0101|0|-|-|-|Scrambled| p0"}));
        EXPECT_TRUE(has(scanned.lists.at("STREAMSTATS"), "PTS_error: 0| p0"));
        for (const std::string& row : scanned.lists.at("VIOLATIONS"))
            EXPECT_EQ(row.find("PTS repetition period"), std::string::npos) << row;
        const std::string track = scanned.folder + "/AUDIO/pid0x101";
        EXPECT_EQ(fileOf(track + "/audiotrack.ac3"), "");
        EXPECT_EQ(fileOf(track + "/AudioStream.log").find("PES"), std::string::npos);
        if (!first)
            first = audio;
        EXPECT_EQ(audio, *first);
    }
}

// Four busy layer II tracks and a quiet one, whose only two packets come first and last: each
// handler takes its packets in batches, and each row counts every frame of its track, whose file
// holds them all in the order they were sent.
TEST(HandlerListGenerated, BusyAndQuietTracksGetEveryFrameInOrder)
{
    constexpr int kBusyPackets = 400;
    const std::vector<uint16_t> busy = {0x0101, 0x0102, 0x0103, 0x0104};
    constexpr uint16_t kQuiet = 0x0105;
    std::vector<PmtStream> streams;
    for (uint16_t pid : busy)
        streams.push_back({0x03, pid, languageDescriptor("ita")});
    streams.push_back({0x03, kQuiet, languageDescriptor("eng")});
    TsBuilder ts;
    programTables(ts, streams);
    std::map<uint16_t, Bytes> sent;
    const auto send = [&](uint16_t pid, int i) {
        const Bytes frame = layer2Frame(uint8_t(i * 3 + pid));
        ts.pes(pid, audioPes(frame, 900000 + uint64_t(i) * 2160));
        sent[pid].insert(sent[pid].end(), frame.begin(), frame.end());
    };
    send(kQuiet, 0);
    for (int i = 0; i < kBusyPackets; ++i)
        for (uint16_t pid : busy)
            send(pid, i);
    send(kQuiet, 1);
    const ScannedStream scanned = scanPackets(ts.packets(), "busy-and-quiet.ts");
    EXPECT_EQ(scanned.lists.at("AUDIOLIST"), (Rows{
                                                  "Program 1 MPEG-1 Audio Stream (ita)|0x0101|400|layer II|48.0KHz|192|| p0",
                                                  "Program 1 MPEG-1 Audio Stream (ita)|0x0102|400|layer II|48.0KHz|192|| p0",
                                                  "Program 1 MPEG-1 Audio Stream (ita)|0x0103|400|layer II|48.0KHz|192|| p0",
                                                  "Program 1 MPEG-1 Audio Stream (ita)|0x0104|400|layer II|48.0KHz|192|| p0",
                                                  "Program 1 MPEG-1 Audio Stream (eng)|0x0105|2|layer II|48.0KHz|192|| p0",
                                              }));
    for (const auto& [pid, frames] : sent) {
        char track[40];
        std::snprintf(track, sizeof track, "/AUDIO/pid0x%x/audiotrack.mpa", pid);
        EXPECT_TRUE(fileOf(scanned.folder + track) == std::string(frames.begin(), frames.end())) << track;
    }
}

// Codings the PMT names as common muxers write them (AC-3 registered on 0x81 without the ATSC
// descriptor, E-AC-3 registered on 0x87), and two user-private streams with a language: one
// carries DTS, which the handler finds from its sync words; the other no coding it knows.
TEST(HandlerListGenerated, CodingsSignalledByRegistrationOrFoundFromTheirFrames)
{
    TsBuilder ts;
    const Bytes ac3Registration = descriptor(0x05, Bytes{'A', 'C', '-', '3'});
    const Bytes eac3Registration = descriptor(0x05, Bytes{'E', 'A', 'C', '3'});
    programTables(ts, {{0x81, 0x0101, ac3Registration},
                       {0x87, 0x0102, concat({eac3Registration, languageDescriptor("eng")})},
                       {0x86, 0x0103, languageDescriptor("eng")},
                       {0x86, 0x0104, languageDescriptor("deu")}});
    uint64_t pts = 900000;
    for (int i = 0; i < 12; ++i, pts += 2880) {
        ts.pes(0x0101, audioPes(ac3Frame({}, 1792), pts, 0xBD));
        ts.pes(0x0102, audioPes(eac3Frame(767), pts, 0xBD));
        ts.pes(0x0103, audioPes(dtsCoreFrame({}), pts, 0xBD));
        ts.pes(0x0104, audioPes(Bytes(1500, 0x55), pts, 0xBD));
    }
    const ScannedStream scanned = scanPackets(ts.packets(), "codings.ts");
    EXPECT_EQ(scanned.lists.at("AUDIOLIST"),
              (Rows{
                  "Program 1 AC-3 Audio Stream|0x0101|12|AC-3|48.0KHz|448|| p0",
                  "Program 1 EAC-3 Audio Stream (eng)|0x0102|12|EAC-3|48.0KHz|-|| p0",
                  "Program 1 User Private Audio Stream (eng)|0x0103|12|DTS|48.0KHz|768|| p0",
                  "Program 1 User Private Audio Stream (deu)|0x0104|0|-|-|-|coding not recognised| p0",
              }));
}

// The number of AC-3 sync words in a track file: an independent count of its frames, since the
// frames' other bytes are zero.
size_t syncWords(const std::string& track)
{
    size_t count = 0;
    for (size_t i = 0; i + 1 < track.size(); ++i)
        count += uint8_t(track[i]) == 0x0B && uint8_t(track[i + 1]) == 0x77 ? 1 : 0;
    return count;
}

// AC-3 and E-AC-3 at 640 kbit/s (2560-byte frames) in PES packets of 1, 12, 15, 23 and 25 frames
// (2.5 KB to 64 KB of payload, past the 32 KiB ES ring; 25 frames fill a PES filter's ring almost
// whole): every frame is found, as many as the sync words of the track file. A PES packet of 23
// frames lasts 736 ms, so those PTS are 700 ms or more apart and counted as such.
TEST(HandlerListGenerated, EveryFrameOfLargePesPacketsIsFound)
{
    struct Case {
        const char* coding;
        Bytes frame;
        uint8_t descriptorTag;
        const char* rowStart;
    };
    const Case codings[] = {
        {"AC-3", ac3Frame({.frmsizecod = 37}, 2560), 0x6A, "Program 1 AC-3 Audio Stream (eng)|0x0101|"},
        {"E-AC-3", eac3Frame(1279), 0x7A, "Program 1 EAC-3 Audio Stream (eng)|0x0101|"},
    };
    constexpr size_t kFrames = 115;
    for (const Case& c : codings) {
        for (size_t perPes : {1u, 12u, 15u, 23u, 25u}) {
            SCOPED_TRACE(std::string(c.coding) + ", " + std::to_string(perPes * c.frame.size()) + " bytes a PES");
            TsBuilder ts;
            programTables(ts, {{0x06, 0x0101, concat({descriptor(c.descriptorTag, Bytes{0x00}), languageDescriptor("eng")})}});
            uint64_t pts = 900000;
            for (size_t sent = 0; sent < kFrames; sent += perPes) {
                Bytes payload;
                for (size_t k = sent; k < std::min(kFrames, sent + perPes); ++k)
                    payload.insert(payload.end(), c.frame.begin(), c.frame.end());
                ts.pes(0x0101, audioPes(payload, pts, 0xBD));
                pts += 2880 * perPes;
            }
            const ScannedStream scanned = scanPackets(ts.packets(), "large-pes.ts");
            const std::string track = fileOf(scanned.folder + "/AUDIO/pid0x101/audiotrack.ac3");
            ASSERT_EQ(syncWords(track), kFrames);
            const Rows& audio = scanned.lists.at("AUDIOLIST");
            ASSERT_EQ(audio.size(), 1u);
            const std::string expected = c.rowStart + std::to_string(kFrames) + "|";
            EXPECT_EQ(audio[0].substr(0, expected.size()), expected) << audio[0];
            EXPECT_EQ(audio[0].find("No Audio Frames"), std::string::npos) << audio[0];
        }
    }
}

// Subtitle pages sent in non-subtitle units (0x02) among a service's other pages: page 777 is
// counted in its own units only (its header and rows, until the next header in serial mode), page
// 778 is not sent, and the service's page 100 counts every unit as before.
TEST(HandlerListGenerated, SubtitlePagesInNonSubtitleUnits)
{
    // teletext_descriptor: ita page 100 (type 1), ita 777 and eng 778 (type 2, subtitles).
    const Bytes teletext = descriptor(0x56, Bytes{'i', 't', 'a', 0x09, 0x00, 'i', 't', 'a', 0x17, 0x77, 'e', 'n', 'g',
                                                  0x17, 0x78});
    TsBuilder ts;
    programTables(ts, {{0x06, 0x0240, teletext}});
    const auto header = [](uint8_t magazine, uint8_t page) {
        return dataUnit(0x02, 7, magazine, 0, headerData({page, 0x0000, kC11Serial, "RAI"}));
    };
    const auto row = [](uint8_t magazine, uint8_t packet, uint8_t line) {
        return dataUnit(0x02, line, magazine, packet, rowData("sottotitoli"));
    };
    for (int i = 0; i < 5; ++i) {
        ts.pes(0x0240, ebuPes({header(1, 0x00), row(1, 1, 8), row(1, 2, 9)}));
        ts.pes(0x0240, ebuPes({header(7, 0x77), row(7, 22, 20), row(7, 23, 21)}));
        ts.pes(0x0240, ebuPes({header(7, 0x10), row(7, 1, 10)}));
    }
    const Lists lists = scanGenerated(ts, "subtitles-in-0x02.ts");
    EXPECT_EQ(lists.at("TELETEXT"), (Rows{
                                        "Program 1 (ita)|0x0240|100|7 - 21|Serial|40|| p0",
                                        "Program 1 Subtitles (ita)|0x0240|777|7 - 21|Serial|15|Page in data units 0x02| p0",
                                        "Program 1 Subtitles (eng)|0x0240|778|-|-|0|Page not sent| p0",
                                    }));
}

// A teletext service and a VBI data stream both carrying VPS and WSS units: the VPS row before the
// WSS row of each, the teletext service's before the VBI stream's.
TEST(HandlerListGenerated, VpsAndWssRowsOfTeletextThenVbi)
{
    const Bytes teletext = descriptor(0x56, Bytes{'d', 'e', 'u', 0x09, 0x00});  // type 1, magazine 1, page 00
    // VBI_data_descriptor: VPS (4) on line 16, WSS (5) on line 23, both on the first field.
    const Bytes vbi = descriptor(0x45, Bytes{0x04, 0x01, 0x30, 0x05, 0x01, 0x37});
    TsBuilder ts;
    programTables(ts, {{0x06, 0x0240, teletext}, {0x06, 0x0243, vbi}});
    for (int i = 0; i < 5; ++i) {
        ts.pes(0x0240, ebuPes({rawUnit(0x02, lineField(7, 44)), rawUnit(0xC3, lineField(16, 44)),
                               rawUnit(0xC4, lineField(23, 44))}));
        ts.pes(0x0243, ebuPes({rawUnit(0xC3, lineField(16, 44)), rawUnit(0xC4, lineField(23, 44))}));
    }
    const Lists lists = scanGenerated(ts, "vps-wss.ts");
    EXPECT_EQ(lists.at("VBI"), (Rows{
                                   "Program 1 (deu) - VPS|0x0240|16|5| p0",
                                   "Program 1 (deu) - WSS|0x0240|23|5| p0",
                                   "Program 1 - VPS|0x0243|16|5| p0",
                                   "Program 1 - WSS|0x0243|23|5| p0",
                               }));
    EXPECT_EQ(lists.at("TELETEXT"), (Rows{"Program 1 (deu)|0x0240|100|7|Serial|5|| p0"}));
}

// Subtitle PIDs as a scan finds them: one that carries only padding PES packets (stream_id 0xBE,
// one byte each) says so, as no finding; padding beside a subtitle PES packet is not counted as
// subtitles; a PID of PES packets of another stream_id, and one without packets, keep their rows.
TEST(HandlerListGenerated, APaddingOnlySubtitlePidSaysWhatItCarried)
{
    const auto subtitling = [](uint16_t page) {
        return descriptor(0x59, Bytes{'f', 'r', 'a', 0x10, uint8_t(page >> 8), uint8_t(page), 0x00, 0x01});
    };
    const Bytes padding{0x00, 0x00, 0x01, 0xBE, 0x00, 0x01, 0xFF};
    TsBuilder ts;
    programTables(ts, {{0x06, 0x0150, subtitling(1)},
                       {0x06, 0x0151, subtitling(2)},
                       {0x06, 0x0152, subtitling(3)},
                       {0x06, 0x0153, subtitling(4)}});
    for (int i = 0; i < 7; ++i) {
        ts.pes(0x0150, padding);
        if (i < 4)
            ts.pes(0x0151, padding);
    }
    ts.pes(0x0151, pesBytes(0xBD, 900000, Bytes{0x20, 0x00, 0xFF}));  // data_identifier, no segment
    ts.pes(0x0152, audioPes(layer2Frame(), 900000, 0xC0));
    const Lists lists = scanGenerated(ts, "padding.ts");
    EXPECT_EQ(lists.at("SUBTITLES"), (Rows{
                                         "Program 1 (fra)|0x0150|1|0|0|-|0|7 padding PES packets only| p0",
                                         "Program 1 (fra)|0x0151|2|0|0|-|0|1 PES packets but no subtitle pages| p1",
                                         "Program 1 (fra)|0x0152|3|0|0|-|0|No PES packets found| p1",
                                         "Program 1 (fra)|0x0153|4|0|0|-|0|PID not transmitted| p1",
                                     }));
}

}  // namespace handlerlists
}  // namespace orv::test
