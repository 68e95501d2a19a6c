// Damaged and hostile captures through the whole engine with every analysis switched on. Each
// test takes the start of a real capture chosen for the handlers it feeds (subtitles, teletext,
// VBI, audio of every kind, object carousels with MHEG-5 and HbbTV, EIT schedules, PCR timing),
// makes a fixed set of mutants of it and scans each one: the scan must end, write only
// well-formed XML and put only valid UTF-8 into the lists. Under the sanitizers the same run
// also catches every over-read, overflow and leak.
//
// ORV_HOSTILE_SCALE=N makes N mutants of each kind in place of one (a longer local hunt);
// ORV_HOSTILE_SEED changes the seeds; ORV_HOSTILE_WINDOW_KB takes larger windows (whole carousels);
// ORV_HOSTILE_KEEP=folder keeps every mutant that failed (the one a crash interrupted too);
// ORV_HOSTILE_VERBOSE=1 names each mutant before its scan.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CaptureMutator.h"
#include "SoundScan.h"
#include "app/WholeRoad.h"

namespace orv::test::hostile {
namespace {

namespace fs = std::filesystem;

size_t envNumber(const char* name, size_t otherwise)
{
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0')
        return otherwise;
    return static_cast<size_t>(std::strtoull(text, nullptr, 10));
}

std::vector<uint8_t> readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeAll(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The start of a capture without its video payload, which no handler here decodes and which would
// otherwise fill the window: a video PID keeps only its packets that carry a PCR. Keeps whole
// strides, up to `limit` bytes.
std::vector<uint8_t> handlerWindow(const std::vector<uint8_t>& capture, size_t limit)
{
    const CaptureLayout layout = layoutOf(capture);
    std::set<uint16_t> video;
    for (const size_t at : layout.pesStarts)
        if (at + 3 < capture.size() && (capture[at + 3] & 0xF0) == 0xE0)
            for (const PacketAt& packet : layout.packets)
                if (packet.payload == at) {
                    video.insert(packet.pid);
                    break;
                }
    std::vector<uint8_t> window;
    for (const PacketAt& packet : layout.packets) {
        const uint8_t* p = capture.data() + packet.offset;
        const bool hasPcr = (p[3] & 0x20) != 0 && p[4] > 0 && (p[5] & 0x10) != 0;
        if (video.count(packet.pid) != 0 && !hasPcr)
            continue;
        if (window.size() + layout.stride > limit)
            break;
        const size_t from = packet.offset - layout.syncOffset;
        window.insert(window.end(), capture.begin() + static_cast<std::ptrdiff_t>(from),
                      capture.begin() + static_cast<std::ptrdiff_t>(std::min(from + layout.stride, capture.size())));
    }
    return window;
}

// A capture and the size of the window taken from it.
struct Source {
    const char* file;
    size_t window;
    const char* feeds;    // what it brings to the handlers
    const char* reaches;  // folders the clean window's scan writes into, apart by blanks
};

// Each source adds handler kinds the others lack; together they reach every handler.
const Source kSources[] = {
    {"test-108.ts", 128 * 1024, "teletext, VBI, MHP and HbbTV carousels, AIT, EIT p/f, PCR on 8 PIDs", "/TXT/ /AUDIO/"},
    {"test-206.1.ts", 192 * 1024, "MHEG-5 carousel, DVB subtitles, HbbTV AIT, MP2 with audio description", "/MHEG5/ /SUBS/ /AUDIO/"},
    {"test-095.1.ts", 96 * 1024, "DVB subtitles with real segments, AC-3, ECM", "/SUBS/ /AUDIO/"},
    {"test-012.ts", 96 * 1024, "teletext subtitle pages, VBI data", "/TXT/"},
    {"ref-test-202.ts", 128 * 1024, "AAC LATM, teletext subtitles, HbbTV AIT", "/TXT/ /AUDIO/"},
    {"test-184.ts", 48 * 1024, "EIT schedule, EIT p/f other, TDT and TOT", "/EIT/"},
    {"test-143.ts", 96 * 1024, "a badly damaged capture: PCR going back, TEI, scrambled packets, bad PMT CRCs", "/PCR/"},
    {"test-203.1.ts", 128 * 1024, "an object carousel without PSI, complete modules", ""},
    {"test-072.ts", 96 * 1024, "AAC ADTS under another stream type, PCR PID absent", "/AUDIO/ /PCR/"},
    {"test-151.ts", 64 * 1024, "E-AC-3 under ATSC signalling", "/AUDIO/"},
    {"test-139.ts", 96 * 1024, "DTS-HD on an HDMV stream type, SIT", "/AUDIO/ /PCR/"},
    {"test-011.ts", 128 * 1024, "BAT, CAT, EMM and ECM, private tables", ""},
    {"test-142.ts", 56 * 1024, "MHEG-5 signalling, CRIDs, sync losses", ""},
    {"test-171.11.ts", 64 * 1024, "204-byte packets, ISDB tables, a data carousel", "/EIT/"},
    {"exiftool-M2TS.mts", 4 * 1024, "192-byte packets", ""},
};

// Sections of a capture whose CRC holds.
size_t sectionsWithValidCrc(const std::vector<uint8_t>& bytes)
{
    size_t valid = 0;
    for (const SectionAt& section : layoutOf(bytes).sections) {
        const std::vector<uint8_t> s = sectionBytes(bytes, section);
        valid += hasCrc(s) && crc32Mpeg2(s.data(), s.size()) == 0 ? 1 : 0;
    }
    return valid;
}

// The mutants themselves: each kind changes the capture, the same seed gives the same mutant, and
// the kinds that edit inside sections repair the CRCs (or the tables would never be parsed).
TEST(CaptureMutator, EveryKindDamagesTheCaptureTheSameWayForOneSeedAndKeepsRepairedCrcsValid)
{
    const std::string capture = capturePath("test-206.1.ts");  // PSI/SI, subtitles and an MHEG-5 carousel
    if (!fs::exists(capture))
        GTEST_SKIP() << "no capture at " << capture;
    const std::vector<uint8_t> clean = handlerWindow(readAll(capture), 64 * 1024);
    const CaptureLayout layout = layoutOf(clean);
    EXPECT_EQ(layout.stride, 188u);
    EXPECT_GT(layout.sections.size(), 30u);
    EXPECT_GE(layout.pesStarts.size(), 3u);
    const size_t cleanValid = sectionsWithValidCrc(clean);
    EXPECT_GT(cleanValid, layout.sections.size() / 2);
    for (const Mutation mutation : kEveryMutation) {
        const std::vector<uint8_t> mutant = mutate(clean, mutation, 1);
        EXPECT_NE(mutant, clean) << mutationName(mutation);
        EXPECT_EQ(mutant, mutate(clean, mutation, 1)) << mutationName(mutation);
        EXPECT_NE(mutant, mutate(clean, mutation, 2)) << mutationName(mutation);
        const std::set<Mutation> repaired = {Mutation::LoopLengths, Mutation::DescriptorLengths,
                                              Mutation::DsmccLengths, Mutation::SectionBitFlips, Mutation::HandlerSwap};
        if (repaired.count(mutation) != 0) {
            EXPECT_EQ(sectionsWithValidCrc(mutant), cleanValid) << mutationName(mutation);
        }
    }
}

class HostileCaptures : public ::testing::TestWithParam<Source> {};

TEST_P(HostileCaptures, EveryMutantScansToItsEndWithSoundOutputs)
{
    const Source& source = GetParam();
    const std::string capture = capturePath(source.file);
    if (!fs::exists(capture))
        GTEST_SKIP() << "no capture at " << capture;
    const size_t window = envNumber("ORV_HOSTILE_WINDOW_KB", 0) * 1024;
    const std::vector<uint8_t> clean = handlerWindow(readAll(capture), window != 0 ? window : source.window);
    ASSERT_GT(clean.size(), 0u);

    // The clean window must feed its handler, or its mutants would test nothing there.
    WholeRoad road;
    const std::string input = road.folder() + "/hostile.ts";
    std::vector<std::string> folders;
    for (std::istringstream words(source.reaches); !words.eof();) {
        std::string folder;
        if (words >> folder)
            folders.push_back(folder);
    }
    if (!folders.empty()) {
        writeAll(input, clean);
        ASSERT_EQ(road.scan(input), 1);
        std::set<std::string> written;
        for (const auto& [path, bytes] : road.outputs())
            written.insert(fs::path(path).parent_path().string());
        std::string writtenText;
        for (const std::string& folder : written)
            writtenText += " " + folder;
        for (const std::string& folder : folders) {
            bool reached = false;
            for (const std::string& path : written)
                reached = reached || (path + "/").find(folder) != std::string::npos;
            EXPECT_TRUE(reached) << "the clean window of " << source.file << " writes nothing below " << folder
                                 << "; it writes into" << writtenText;
        }
    }

    const size_t perKind = envNumber("ORV_HOSTILE_SCALE", 1);
    const uint64_t baseSeed = envNumber("ORV_HOSTILE_SEED", 47);
    const char* keep = std::getenv("ORV_HOSTILE_KEEP");
    const bool verbose = keep != nullptr || std::getenv("ORV_HOSTILE_VERBOSE") != nullptr;
    Watchdog watchdog(std::chrono::seconds(30));
    size_t scans = 0;
    for (const Mutation mutation : kEveryMutation) {
        for (size_t n = 0; n < perKind; ++n) {
            const uint64_t seed = baseSeed * 1000003u + n;
            const std::string name =
                std::string(source.file) + " " + mutationName(mutation) + " seed " + std::to_string(seed);
            const std::vector<uint8_t> mutant = mutate(clean, mutation, seed);
            writeAll(input, mutant);
            std::string keptAt;
            if (keep != nullptr) {
                keptAt = std::string(keep) + "/" + caseName(name) + ".ts";
                writeAll(keptAt, mutant);  // removed again below unless the scan fails
            }
            if (verbose)
                std::fprintf(stderr, "hostile: %s\n", name.c_str());
            watchdog.arm(name, keptAt);
            const int result = road.scan(input);
            watchdog.disarm();
            ++scans;

            const std::vector<std::string> faults = faultsOfScan(road, result);
            const bool sound = faults.empty();
            for (const std::string& fault : faults)
                ADD_FAILURE() << name << ": " << fault;
            if (!keptAt.empty() && sound)
                fs::remove(keptAt);
        }
    }
    RecordProperty("scans", static_cast<int>(scans));
}

INSTANTIATE_TEST_SUITE_P(Captures, HostileCaptures, ::testing::ValuesIn(kSources),
                         [](const ::testing::TestParamInfo<Source>& info) { return caseName(info.param.file); });

}  // namespace
}  // namespace orv::test::hostile
