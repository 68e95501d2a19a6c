// Every request for a stream handler, and every SI PID the tables ask to read, is served or named
// with why, whatever the engine's bounds: multiplexes of 300 and 500 programs each asking for more
// handlers than the engine has filters and places for, scanned through the whole engine with every
// analysis on; SI PIDs waiting for a section filter behind one that can never have one; and a CA
// PID that a program also lists as a stream, whose EMM or ECM dump reads the sections the PID
// carries whatever else the PID is named and in whichever order the tables name it.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "WholeRoad.h"
#include "engine/model/components/ComponentRegistry.h"
#include "handlers/audio/AudioTestKit.h"
#include "handlers/carousel/CarouselBuilders.h"
#include "support/SectionBuilder.h"
#include "support/TextCounts.h"
#include "support/TsBuilder.h"

namespace orv::test::handlerrequests {
namespace {

std::string hex4(uint16_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", unsigned(value));
    return text;
}

struct Scanned {
    ListLines lists;
    FolderBytes files;                      // below the demultiplexed folder
    std::vector<std::string> emptyFolders;  // below the demultiplexed folder
    bool hiddenFolder = false;
};

Scanned scan(const TsBuilder& ts)
{
    TempFolder input;
    const std::string path = input.path() + "/many.ts";
    ts.writeFile(path);
    WholeRoad road;
    EXPECT_EQ(road.scan(path), 1);
    Scanned s;
    s.lists = road.lists();
    s.files = readFolder(road.demuxFolder());
    s.emptyFolders = emptyFoldersBelow(road.demuxFolder());
    s.hiddenFolder = std::filesystem::exists(road.demuxFolder() + "/many.ts/HIDDEN");
    return s;
}

// Program p's PMT PID in these streams.
uint16_t pmtPid(uint16_t program)
{
    return uint16_t(0x0100 + program);
}

// The PAT of programs 1 to `programs`, each on its PMT PID, in as many sections as it takes.
std::vector<Bytes> patOf(uint16_t programs)
{
    std::vector<PatEntry> entries;
    for (uint16_t p = 1; p <= programs; ++p)
        entries.push_back({p, pmtPid(p)});
    return patSections(1, entries);
}

// The folders below the demultiplexed folder that hold the scan's files, of those under `under`.
std::set<std::string> foldersWithFiles(const FolderBytes& files, const std::string& under)
{
    std::set<std::string> folders;
    for (const auto& [path, bytes] : files)
        if (path.rfind(under, 0) == 0)
            folders.insert(std::filesystem::path(path).parent_path().string());
    return folders;
}

// A row's last cells: the comment and the row's marks.
std::string tail(const std::string& row)
{
    const size_t end = row.rfind('|');
    const size_t start = row.rfind('|', end - 1);
    return row.substr(start + 1);
}

// An application_signalling_descriptor of one entry: application_type 0x0010, AIT_version 0.
const Bytes kApplicationSignalling = descriptor(0x6F, Bytes{0x00, 0x10, 0xE0});

// The descriptors of an MHEG-5 object carousel (stream_type 0x0B): data_broadcast_id 0x0106, a
// carousel_identifier, a stream_identifier.
const Bytes kMheg5Carousel = concat({descriptor(0x66, Bytes{0x01, 0x06}), descriptor(0x13, Bytes{0, 0, 0, 1, 0}),
                                     descriptor(0x52, Bytes{0x10})});

// Program 1's MHEG-5 carousel and 248 ECM dumps take every section filter id the six fixed SI
// PIDs leave. Program 250's PMT names two AIT PIDs, the first also a teletext stream (its handler
// reads the PID as PES packets): both wait for a filter id, the first in line. A new version of
// program 1's PMT lists a video stream on its carousel's PID, which stops that carousel: an id
// comes free. The first AIT PID can still not have a filter (its PID carries PES packets): it goes
// behind the other, which is read, and it is named with why.
TEST(HandlerRequests, AnSiPidThatCannotHaveAFilterHoldsUpNoneWaitingBehindItAndIsNamed)
{
    constexpr uint16_t kEcmPrograms = 249;
    constexpr uint16_t kAitProgram = kEcmPrograms + 1;
    constexpr uint16_t kSharedPid = 0x0A00;
    constexpr uint16_t kAitPid = 0x0A01;
    constexpr uint16_t kCarouselPid = 0x0401;
    const auto ecmPid = [](uint16_t program) { return uint16_t(0x0800 + program); };
    // teletext_descriptor: "eng", initial page (teletext_type 1), magazine 1, page 0x00.
    const Bytes teletext = descriptor(0x56, Bytes{'e', 'n', 'g', 0x09, 0x00});
    TsBuilder ts;
    ts.sections(0x0000, patOf(kAitProgram));
    ts.section(pmtPid(1), pmt(1, 0x1FFF, {}, {{0x02, 0x1001}, {0x0B, kCarouselPid, kMheg5Carousel}}));
    for (uint16_t program = 2; program <= kEcmPrograms; ++program)
        ts.section(pmtPid(program), pmt(program, 0x1FFF, caDescriptor(0x0500, ecmPid(program)),
                                        {{0x02, uint16_t(0x1000 + program)}}));
    ts.section(pmtPid(kAitProgram), pmt(kAitProgram, 0x1FFF, {},
                                        {{0x05, kSharedPid, concat({teletext, kApplicationSignalling})},
                                         {0x05, kAitPid, kApplicationSignalling}}));
    SectionHeader one;
    one.version = 1;
    ts.section(pmtPid(1), pmt(1, 0x1FFF, {}, {{0x02, 0x1001}, {0x02, kCarouselPid}}, one));
    // The next SI section on a filter's PID serves the PIDs waiting; then an AIT on the one free.
    ts.sections(0x0000, patOf(kAitProgram));
    ts.section(kAitPid, ait(0x0010, 1));
    const Scanned s = scan(ts);
    EXPECT_EQ(rowsWith(s.lists.at("SECTIONLIST"), "AIT (0x74)|" + hex4(kAitPid) + "|").size(), 1u)
        << "the AIT PID waiting behind the one that cannot have a filter is read";
    EXPECT_EQ(rowsWith(s.lists.at("VIOLATIONS"), "SI.FilterRefused|"),
              std::vector<std::string>{"SI.FilterRefused|SI PID 0x0A00 waits for a section filter: PID 0x0A00 carries "
                                       "PES packets| p0 i0 k0"});
}

// The same 249 ECM dumps and program 250's two AIT PIDs, and no filter id ever comes free: each
// AIT PID is named at the end of the input as never read for want of a filter id.
TEST(HandlerRequests, AnSiPidThatWaitsForAFilterToTheEndIsNamed)
{
    constexpr uint16_t kEcmPrograms = 249;
    constexpr uint16_t kAitProgram = kEcmPrograms + 1;
    const auto ecmPid = [](uint16_t program) { return uint16_t(0x0800 + program); };
    TsBuilder ts;
    ts.sections(0x0000, patOf(kAitProgram));
    for (uint16_t program = 1; program <= kEcmPrograms; ++program)
        ts.section(pmtPid(program), pmt(program, 0x1FFF, caDescriptor(0x0500, ecmPid(program)),
                                        {{0x02, uint16_t(0x1000 + program)}}));
    ts.section(pmtPid(kAitProgram),
               pmt(kAitProgram, 0x1FFF, {}, {{0x05, 0x0A00, kApplicationSignalling}, {0x05, 0x0A01, kApplicationSignalling}}));
    ts.sections(0x0000, patOf(kAitProgram));
    ts.section(0x0A01, ait(0x0010, 1));
    const Scanned s = scan(ts);
    EXPECT_TRUE(rowsWith(s.lists.at("SECTIONLIST"), "AIT (0x74)|0x0A01|").empty());
    EXPECT_EQ(rowsWith(s.lists.at("VIOLATIONS"), "SI.FilterRefused|"),
              (std::vector<std::string>{
                  "SI.FilterRefused|SI PID 0x0A00 waits for a section filter: all 255 section filters in use, none "
                  "for PID 0x0A00| p0 i0 k0",
                  "SI.FilterRefused|SI PID 0x0A01 waits for a section filter: all 255 section filters in use, none "
                  "for PID 0x0A01| p0 i0 k0"}));
}

// A PAT of `programs` programs (PMT PID 0x0100 + p); program p's PMT names a CA descriptor of ECM
// PID 0x0800 + p and, with carousels, an MHEG-5 carousel on 0x0400 + p; then an ECM section on each
// ECM PID and a DII on each carousel PID; then a private section on PID 0x1A00, which no table names.
TsBuilder programsWithHandlers(uint16_t programs, bool carousels)
{
    TsBuilder ts;
    ts.sections(0x0000, patOf(programs));
    for (uint16_t p = 1; p <= programs; ++p) {
        std::vector<PmtStream> streams = {{0x02, uint16_t(0x1000 + p)}};
        if (carousels)
            streams.push_back({0x0B, uint16_t(0x0400 + p), kMheg5Carousel});
        ts.section(pmtPid(p), pmt(p, 0x1FFF, caDescriptor(0x0500, uint16_t(0x0800 + p)), streams));
    }
    for (uint16_t p = 1; p <= programs; ++p) {
        ts.section(uint16_t(0x0800 + p), shortSection(0x80, Bytes(20, 0xAB)));
        if (carousels)
            ts.section(uint16_t(0x0400 + p), dsmccSection(dii(transactionId(1, 1), 1, 4066, {})));
    }
    SectionHeader hidden;
    hidden.tableId = 0x90;
    ts.section(0x1A00, longSection(hidden, Bytes(20, 0x5A)));
    return ts;
}

// What a row of program p says of its handler: served, or refused with why.
enum class Served { Yes, NoFilter, NoHandler };

void expectServedOrNamed(const std::string& row, uint16_t pid, Served served)
{
    const std::string pidText = hex4(pid);
    switch (served) {
    case Served::Yes:
        EXPECT_EQ(row.find(" in use"), std::string::npos) << row;
        break;
    case Served::NoFilter:
        EXPECT_EQ(tail(row), "all 255 section filters in use, none for PID " + pidText + "| p1 i0 k0") << row;
        break;
    case Served::NoHandler:
        EXPECT_EQ(tail(row), "all 511 stream handlers in use, none for PID " + pidText + "| p1 i0 k0") << row;
        break;
    }
}

// 300 programs, each with an ECM PID: the ECM dumps take every section filter id the six fixed SI
// PIDs leave (249); the 51 past them are named, with why, in their rows and in a warning each, and
// leave no folder; a PID no table names that comes after them finds no filter either: it is named
// in its PID list row and leaves no "HIDDEN" folder.
TEST(HandlerRequests, ThreeHundredEcmPidsAreEachServedOrNamedAndLeaveNoEmptyFolder)
{
    constexpr uint16_t kPrograms = 300;
    const Scanned s = scan(programsWithHandlers(kPrograms, false));
    const std::vector<std::string>& rows = s.lists.at("EMMECM");
    ASSERT_EQ(rows.size(), size_t(kPrograms));
    for (uint16_t p = 1; p <= kPrograms; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(rows[p - 1].rfind("Program " + std::to_string(p) + " ECM ", 0), 0u) << rows[p - 1];
        expectServedOrNamed(rows[p - 1], uint16_t(0x0800 + p), p <= 249 ? Served::Yes : Served::NoFilter);
    }
    EXPECT_EQ(rowsWith(s.lists.at("VIOLATIONS"), "CAS.FilterRefused|").size(), 51u);
    EXPECT_EQ(rowsWith(s.lists.at("PIDLIST"), "0x1A00|").size(), 1u);
    EXPECT_EQ(rowsWith(s.lists.at("PIDLIST"), "not read: all 255 section filters in use, none for PID 0x1A00").size(), 1u);
    EXPECT_FALSE(s.hiddenFolder);
    EXPECT_EQ(s.emptyFolders, std::vector<std::string>{});
}

// 500 programs, each with an ECM PID and a carousel: the section filter ids serve the first 249
// of the 1,000 requests (the ECM dumps and carousels of programs 1 to 124 and the ECM dump of
// program 125). Every request past them, ECM dump and carousel alike, is refused its filter before
// anything is made for it and holds no place, so none finds all 511 places in use. Every request
// has its row, in the order of its program, naming the cause it met; no folder is left empty; no
// "Handler.Limit" row counts a request not served.
TEST(HandlerRequests, FiveHundredProgramsOfEcmAndCarouselGetARowForEveryRequest)
{
    constexpr uint16_t kPrograms = 500;
    const Scanned s = scan(programsWithHandlers(kPrograms, true));
    const std::vector<std::string>& ecm = s.lists.at("EMMECM");
    const std::vector<std::string>& carousels = s.lists.at("MHEG5");
    ASSERT_EQ(ecm.size(), size_t(kPrograms));
    ASSERT_EQ(carousels.size(), size_t(kPrograms));
    // Requests in order: program p's ECM is the (2p - 1)th, its carousel the 2pth; 249 filter ids.
    const auto served = [](size_t request) { return request <= 249 ? Served::Yes : Served::NoFilter; };
    for (uint16_t p = 1; p <= kPrograms; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(ecm[p - 1].rfind("Program " + std::to_string(p) + " ECM ", 0), 0u) << ecm[p - 1];
        expectServedOrNamed(ecm[p - 1], uint16_t(0x0800 + p), served(2 * size_t(p) - 1));
        EXPECT_EQ(carousels[p - 1].rfind("Program " + std::to_string(p) + " MHEG-5 ", 0), 0u) << carousels[p - 1];
        expectServedOrNamed(carousels[p - 1], uint16_t(0x0400 + p), served(2 * size_t(p)));
    }
    EXPECT_EQ(rowsWith(s.lists.at("VIOLATIONS"), "Handler.Limit|"), std::vector<std::string>{});
    EXPECT_EQ(rowsWith(s.lists.at("VIOLATIONS"), "CAS.FilterRefused|").size(), size_t(kPrograms - 125));
    EXPECT_EQ(rowsWith(s.lists.at("VIOLATIONS"), "Carousel.FilterRefused|").size(), size_t(kPrograms - 124));
    EXPECT_EQ(s.emptyFolders, std::vector<std::string>{});
}

// Stream handlers of PES packets refused a filter on their PID: a sixteenth audio handler on one
// PID, and subtitles, teletext and VBI on the PIDs of SI tables (whose sections the SI filters
// read). Each row names why, as a warning does.
TEST(HandlerRequests, PesHandlersRefusedAFilterSayWhy)
{
    // subtitling_descriptor: "eng", type 0x10, pages 1; teletext_descriptor: "eng", initial page;
    // VBI_data_descriptor: data_service_id 4 (VPS), one line.
    const Bytes subtitles = descriptor(0x59, Bytes{'e', 'n', 'g', 0x10, 0x00, 0x01, 0x00, 0x01});
    const Bytes teletext = descriptor(0x56, Bytes{'e', 'n', 'g', 0x09, 0x00});
    const Bytes vbi = descriptor(0x45, Bytes{0x04, 0x01, 0xF5});
    constexpr uint16_t kAudioPid = 0x0300;
    constexpr uint16_t kPrograms = 16;
    TsBuilder ts;
    ts.sections(0x0000, patOf(kPrograms));
    for (uint16_t p = 1; p < kPrograms; ++p)
        ts.section(pmtPid(p), pmt(p, 0x1FFF, {}, {{0x03, kAudioPid}}));
    ts.section(pmtPid(kPrograms), pmt(kPrograms, 0x1FFF, {},
                                                 {{0x03, kAudioPid},
                                                  {0x06, 0x0011, subtitles},
                                                  {0x06, 0x0010, teletext},
                                                  {0x06, 0x0012, vbi}}));
    const Scanned s = scan(ts);
    const auto lastRow = [&](const char* list) { return s.lists.at(list).empty() ? "" : tail(s.lists.at(list).back()); };
    EXPECT_EQ(s.lists.at("AUDIOLIST").size(), size_t(kPrograms));
    EXPECT_EQ(lastRow("AUDIOLIST"), "more than 15 PES filters on PID 0x0300| p1 i0 k0");
    EXPECT_EQ(lastRow("SUBTITLES"), "PID 0x0011 carries sections| p1 i0 k0");
    EXPECT_EQ(lastRow("TELETEXT"), "PID 0x0010 carries sections| p1 i0 k0");
    EXPECT_EQ(s.lists.at("VBI").size(), 1u);
    EXPECT_EQ(lastRow("VBI"), "PID 0x0012 carries sections| p1 i0 k0");
    std::vector<std::string> warnings;
    for (const char* rule : {"Audio.", "Subtitle.", "Teletext."})
        for (const std::string& row : rowsWith(s.lists.at("VIOLATIONS"), std::string(rule) + "FilterRefused|"))
            warnings.push_back(row);
    EXPECT_EQ(warnings,
              (std::vector<std::string>{
                  "Audio.FilterRefused|Audio PID 0x0300 not served for program 16: more than 15 PES filters on PID "
                  "0x0300| p0 i0 k0",
                  "Subtitle.FilterRefused|DVB subtitles PID 0x0011 not served for program 16: PID 0x0011 carries "
                  "sections| p0 i0 k0",
                  "Teletext.FilterRefused|Teletext PID 0x0010 not served for program 16: PID 0x0010 carries sections| "
                  "p0 i0 k0",
                  "Teletext.FilterRefused|VBI PID 0x0012 not served for program 16: PID 0x0012 carries sections| p0 i0 "
                  "k0"}));
}

// One subtitle stream of 16 pages on one PID: its handlers are all made before the first starts,
// so the PID has filters for the first 15 when they are made, and the 16th is refused at its start.
// It says why like any other refused handler and, as they do, leaves no folder and no file.
TEST(HandlerRequests, AHandlerRefusedAtItsStartLeavesNoFolder)
{
    constexpr uint16_t kPid = 0x0311;
    constexpr uint16_t kPages = 16;
    Bytes entries;
    for (uint16_t page = 1; page <= kPages; ++page)
        entries.insert(entries.end(), {'e', 'n', 'g', 0x10, 0x00, uint8_t(page), 0x00, uint8_t(page)});
    TsBuilder ts;
    ts.sections(0x0000, patOf(1));
    ts.section(pmtPid(1), pmt(1, 0x1FFF, {}, {{0x06, kPid, descriptor(0x59, entries)}}));
    const Scanned s = scan(ts);
    const std::vector<std::string>& rows = s.lists.at("SUBTITLES");
    ASSERT_EQ(rows.size(), size_t(kPages));
    EXPECT_EQ(tail(rows.back()), "more than 15 PES filters on PID 0x0311| p1 i0 k0");
    EXPECT_EQ(rowsWith(s.lists.at("VIOLATIONS"), "Subtitle.FilterRefused|"),
              std::vector<std::string>{
                  "Subtitle.FilterRefused|DVB subtitles PID 0x0311 not served: more than 15 PES filters on PID 0x0311"
                  "| p0 i0 k0"});
    std::set<std::string> served;
    for (uint16_t page = 1; page < kPages; ++page) {
        char folder[64];
        std::snprintf(folder, sizeof folder, "many.ts/SUBS/program1/page0x%x/eng/pid0x311", unsigned(page));
        served.insert(folder);
    }
    EXPECT_EQ(foldersWithFiles(s.files, "many.ts/SUBS/"), served);
    EXPECT_EQ(s.emptyFolders, std::vector<std::string>{});
}

// Programs whose handlers all ask for one shared PID, more of them than the PID has filters for,
// then one program asking for a PID of its own. Each PMT names its PID as an ECM PID (a CA
// descriptor) or as an MPEG-1 audio stream.
struct SharedPidCase {
    const char* name;
    const char* list;
    Bytes (*pmtNaming)(uint16_t program, uint16_t pid);
    // What each PID carries: count sections or PES packets.
    void (*carry)(TsBuilder& ts, uint16_t pid, int count);
    size_t filtersPerPid;
    std::string servedOnShared;   // the row of a program the shared PID had a filter for, from its PID on
    std::string refusedOnShared;  // the row of one refused, from its PID on
    std::string last;             // the whole row of the program with a PID of its own
    std::string lastFile;         // what that program's handler wrote, below the demultiplexed folder
    size_t lastFileCount;         // of `counted` in it, or of its bytes
    const char* counted;          // null: its bytes are counted
    std::string warning;          // the one warning of the refusals, which counts them and names them
    std::string kindFolder;       // below the demultiplexed folder, the folder of the handlers' folders
    // The folder of the handler of a program served, the nth on its PID (1 and up).
    std::string (*folderOf)(uint16_t program, uint16_t pid, size_t nth);
};

Bytes ecmNaming(uint16_t program, uint16_t pid)
{
    return pmt(program, 0x1FFF, caDescriptor(0x0500, pid), {{0x02, uint16_t(0x1000 + program)}});
}

Bytes audioNaming(uint16_t program, uint16_t pid)
{
    return pmt(program, 0x1FFF, {}, {{0x03, pid}});
}

Bytes carouselNaming(uint16_t program, uint16_t pid)
{
    return pmt(program, 0x1FFF, {}, {{0x0B, pid, kMheg5Carousel}});
}

std::string carouselFolder(uint16_t program, uint16_t, size_t)
{
    return "many.ts/MHEG5/program" + std::to_string(program) + "/carouselId.1";
}

std::string ecmFolder(uint16_t program, uint16_t pid, size_t)
{
    char text[96];
    std::snprintf(text, sizeof text, "many.ts/ECM/program%u/ca_system_id0x500/pid0x%x", unsigned(program),
                  unsigned(pid));
    return text;
}

// The folders of the handlers on one PID are told apart by "_2", "_3", ...
std::string audioFolder(uint16_t, uint16_t pid, size_t nth)
{
    char text[64];
    std::snprintf(text, sizeof text, "many.ts/AUDIO/pid0x%x", unsigned(pid));
    return nth > 1 ? text + ("_" + std::to_string(nth)) : text;
}

void ecmSections(TsBuilder& ts, uint16_t pid, int count)
{
    for (int n = 0; n < count; ++n)
        ts.section(pid, shortSection(n % 2 == 0 ? 0x80 : 0x81, Bytes(20, uint8_t(n))));
}

// DIIs of one transaction each, of no module.
void carouselSections(TsBuilder& ts, uint16_t pid, int count)
{
    for (int n = 0; n < count; ++n)
        ts.section(pid, dsmccSection(dii(transactionId(1, uint16_t(n + 1)), 1, 4066, {})));
}

void audioPackets(TsBuilder& ts, uint16_t pid, int count)
{
    for (int n = 0; n < count; ++n)
        ts.pes(pid, audioPes(concat({layer2Frame(), layer2Frame()}), 90000 + uint64_t(n) * 4320));
}

// 520 programs name one PID (0x1E00), then program 521 names its own (0x1E01), and both carry
// their sections or packets. The shared PID serves the handlers it has filters (or, for the
// carousels, places on its one filter) for; each of the others is refused before anything is made
// for it, says so in its row, leaves no folder and no file, and holds no place among the scan's
// 511, so program 521 past them has its handler, its folder and all it carried: no row says a
// place was lacking, and no "Handler.Limit" row counts any. The refusals of the shared PID are one
// warning that counts them and names their first programs.
TEST(HandlerRequests, HandlersRefusedTheirFilterOnASharedPidLeaveTheirPlacesToTheProgramsAfterThem)
{
    constexpr uint16_t kSharedPrograms = 520;
    constexpr uint16_t kLastProgram = kSharedPrograms + 1;
    constexpr uint16_t kSharedPid = 0x1E00;
    constexpr uint16_t kOwnPid = 0x1E01;
    const SharedPidCase cases[] = {
        {"ECM", "EMMECM", ecmNaming, ecmSections, 16, "|0x1E00|2|0x80,0x81|| p0 i0 k0",
         "|0x1E00|0|-|more than 16 section filters on PID 0x1E00| p1 i0 k0",
         "Program 521 ECM France Telecom (0x0500)|0x1E01|5|0x80,0x81|| p0 i0 k0",
         "many.ts/ECM/program521/ca_system_id0x500/pid0x1e01/Table0x80.txt", 3, "Section Delivered : ",
         "CAS.FilterRefused|EMM/ECM PID 0x1E00 not served for 504 requests, of programs 17, 18, 19 and 501 more: "
         "more than 16 section filters on PID 0x1E00| p0 i0 k0",
         "many.ts/ECM/", ecmFolder},
        {"audio", "AUDIOLIST", audioNaming, audioPackets, 15, "|0x1E00|4|layer II|48.0KHz|192|| p0 i0 k0",
         "|0x1E00|0|-|-|-|more than 15 PES filters on PID 0x1E00| p1 i0 k0",
         "Program 521 MPEG-1 Audio Stream|0x1E01|10|layer II|48.0KHz|192|| p0 i0 k0",
         "many.ts/AUDIO/pid0x1e01/audiotrack.mpa", 10 * 576, nullptr,
         "Audio.FilterRefused|Audio PID 0x1E00 not served for 505 requests, of programs 16, 17, 18 and 502 more: "
         "more than 15 PES filters on PID 0x1E00| p0 i0 k0",
         "many.ts/AUDIO/", audioFolder},
        {"MHEG-5 carousel", "MHEG5", carouselNaming, carouselSections, 16, "|0x1E00|0|0|No Modules Found| p1 i0 k0",
         "|0x1E00|0|0|more than 16 carousels on PID 0x1E00| p1 i0 k0",
         "Program 521 MHEG-5 UK Carousel (0x0001)|0x1E01|0|0|No Modules Found| p1 i0 k0",
         "many.ts/MHEG5/program521/carouselId.1/UserNetworkMessages.xml", 5, "<DII>",
         "Carousel.FilterRefused|Carousel PID 0x1E00 not served for 504 requests, of programs 17, 18, 19 and 501 "
         "more: more than 16 carousels on PID 0x1E00| p0 i0 k0",
         "many.ts/MHEG5/", carouselFolder},
    };
    for (const SharedPidCase& c : cases) {
        SCOPED_TRACE(c.name);
        TsBuilder ts;
        ts.sections(0x0000, patOf(kLastProgram));
        for (uint16_t p = 1; p <= kSharedPrograms; ++p)
            ts.section(pmtPid(p), c.pmtNaming(p, kSharedPid));
        ts.section(pmtPid(kLastProgram), c.pmtNaming(kLastProgram, kOwnPid));
        c.carry(ts, kSharedPid, 2);
        c.carry(ts, kOwnPid, 5);
        const Scanned s = scan(ts);

        const std::vector<std::string>& rows = s.lists.at(c.list);
        EXPECT_EQ(rows.size(), size_t(kLastProgram));
        for (uint16_t p = 1; p <= kSharedPrograms && p < rows.size(); ++p) {
            SCOPED_TRACE(p);
            const std::string& row = rows[p - 1];
            EXPECT_EQ(row.substr(row.find('|')), p <= c.filtersPerPid ? c.servedOnShared : c.refusedOnShared);
        }
        EXPECT_EQ(rows.empty() ? "" : rows.back(), c.last);
        const auto file = s.files.find(c.lastFile);
        const std::string written = file == s.files.end() ? "" : file->second;
        EXPECT_EQ(c.counted != nullptr ? countOf(written, c.counted) : written.size(), c.lastFileCount) << c.lastFile;
        EXPECT_EQ(rowsWith(s.lists.at("VIOLATIONS"), ".FilterRefused|"), std::vector<std::string>{c.warning});
        EXPECT_EQ(rowsWith(s.lists.at("VIOLATIONS"), "Handler.Limit|"), std::vector<std::string>{});
        std::set<std::string> served = {c.folderOf(kLastProgram, kOwnPid, 1)};
        for (uint16_t p = 1; p <= c.filtersPerPid; ++p)
            served.insert(c.folderOf(p, kSharedPid, p));
        EXPECT_EQ(foldersWithFiles(s.files, c.kindFolder), served);
        EXPECT_EQ(s.emptyFolders, std::vector<std::string>{});
    }
}

// The CA PID that a program also lists as a stream.
constexpr uint16_t kCaPid = 0x0112;

// How many sections a dump file of the scan shows (0 when there is no such file).
size_t sectionsIn(const FolderBytes& files, const std::string& path)
{
    const auto file = files.find(path);
    return file == files.end() ? 0 : countOf(file->second, "Section Delivered : ");
}

// 100 CA sections of table_id 0x80 and 100 of 0x81, by turns, on the CA PID.
void caSections(TsBuilder& ts)
{
    for (uint8_t n = 0; n < 100; ++n) {
        ts.section(kCaPid, shortSection(0x80, Bytes(20, n)));
        ts.section(kCaPid, shortSection(0x81, Bytes(24, n)));
    }
}

struct SharedCase {
    const char* name;
    bool emm;            // the CAT names the PID for EMMs; else program 4's CA descriptor for ECMs
    uint8_t streamType;  // of program 5's stream on the PID
    bool streamFirst;    // program 5's PMT comes before the table that names the PID a CA PID
    // The comment of program 5's audio row, when one is checked: a stream of PES packets asked
    // for on a PID whose sections a dump reads is refused its filter and says why.
    const char* audioComment;
};

// The PID carries only the CA sections. Program 5 lists it as private data (stream_type 0x06) or
// audio (0x03, 0x04), after or before the table that names it a CA PID.
TEST(HandlerRequests, ACaPidAProgramAlsoListsAsAStreamHasItsSectionsDumped)
{
    const char* const kRefused = "PID 0x0112 carries sections| p1 i0 k0";
    const SharedCase cases[] = {
        {"ECM, private data after", false, 0x06, false, nullptr},
        {"ECM, MPEG-1 audio after", false, 0x03, false, kRefused},
        {"ECM, MPEG-2 audio after", false, 0x04, false, kRefused},
        {"ECM, private data before", false, 0x06, true, nullptr},
        {"ECM, MPEG-1 audio before", false, 0x03, true, nullptr},
        {"ECM, MPEG-2 audio before", false, 0x04, true, nullptr},
        {"EMM, MPEG-1 audio after", true, 0x03, false, kRefused},
        {"EMM, MPEG-2 audio before", true, 0x04, true, nullptr},
    };
    for (const SharedCase& c : cases) {
        SCOPED_TRACE(c.name);
        TsBuilder ts;
        ts.section(0x0000, pat(1, {{4, pmtPid(4)}, {5, pmtPid(5)}}));
        ts.section(pmtPid(4), pmt(4, 0x0401, c.emm ? Bytes{} : caDescriptor(0x0500, kCaPid), {{0x02, 0x0401}}));
        const auto streamProgram = [&] {
            ts.section(pmtPid(5), pmt(5, 0x0501, {}, {{0x02, 0x0501}, {c.streamType, kCaPid}}));
        };
        if (c.streamFirst)
            streamProgram();
        if (c.emm)
            ts.section(0x0001, cat(caDescriptor(0x0500, kCaPid)));
        if (!c.streamFirst)
            streamProgram();
        caSections(ts);
        const Scanned s = scan(ts);

        const std::vector<std::string> rows = rowsWith(s.lists.at("EMMECM"), "|0x0112|");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].rfind(c.emm ? "EMM " : "Program 4 ECM ", 0), 0u) << rows[0];
        EXPECT_NE(rows[0].find("|0x0112|200|0x80,0x81|| p0 "), std::string::npos) << rows[0];
        EXPECT_EQ(rowsWith(s.lists.at("VIOLATIONS"), "CAS.FilterRefused|"), std::vector<std::string>{});
        const std::string dump = c.emm ? "many.ts/EMM/ca_system_id0x500/pid0x112/"
                                       : "many.ts/ECM/program4/ca_system_id0x500/pid0x112/";
        EXPECT_EQ(sectionsIn(s.files, dump + "Table0x80.txt"), 100u);
        EXPECT_EQ(sectionsIn(s.files, dump + "Table0x81.txt"), 100u);
        EXPECT_EQ(s.emptyFolders, std::vector<std::string>{});
        if (c.audioComment != nullptr) {
            const std::vector<std::string> audio = rowsWith(s.lists.at("AUDIOLIST"), "|0x0112|");
            ASSERT_EQ(audio.size(), 1u);
            EXPECT_EQ(tail(audio[0]), c.audioComment);
        }
    }
}

// Seventeen programs name the PID their ECM PID, and an eighteenth lists it as audio after them
// (their PMTs on 0x0201 to 0x0212): the sixteen dumps the PID has filters for read every section;
// the seventeenth is refused its filter, says why in its row and in one warning, and leaves no
// folder.
TEST(HandlerRequests, AnEcmDumpRefusedItsFilterOnASharedPidSaysWhyAndLeavesNoFolder)
{
    constexpr uint16_t kEcmPrograms = 17;
    std::vector<PatEntry> entries;
    for (uint16_t program = 1; program <= kEcmPrograms + 1; ++program)
        entries.push_back({program, uint16_t(0x0200 + program)});
    TsBuilder ts;
    ts.section(0x0000, pat(1, entries));
    for (uint16_t program = 1; program <= kEcmPrograms; ++program)
        ts.section(uint16_t(0x0200 + program),
                   pmt(program, 0x1FFF, caDescriptor(0x0500, kCaPid), {{0x02, uint16_t(0x1000 + program)}}));
    ts.section(0x0200 + kEcmPrograms + 1, pmt(kEcmPrograms + 1, 0x1FFF, {}, {{0x03, kCaPid}}));
    caSections(ts);
    const Scanned s = scan(ts);

    const std::vector<std::string>& rows = s.lists.at("EMMECM");
    ASSERT_EQ(rows.size(), size_t(kEcmPrograms));
    for (uint16_t program = 1; program <= kEcmPrograms; ++program) {
        SCOPED_TRACE(program);
        const std::string& row = rows[program - 1];
        EXPECT_EQ(row.rfind("Program " + std::to_string(program) + " ECM ", 0), 0u) << row;
        const bool served = program < kEcmPrograms;
        EXPECT_NE(row.find(served ? "|0x0112|200|0x80,0x81|| p0 "
                                  : "|0x0112|0|-|more than 16 section filters on PID 0x0112| p1 "),
                  std::string::npos)
            << row;
        const std::string dump = "many.ts/ECM/program" + std::to_string(program) + "/ca_system_id0x500/pid0x112/";
        EXPECT_EQ(sectionsIn(s.files, dump + "Table0x80.txt"), served ? 100u : 0u);
        EXPECT_EQ(sectionsIn(s.files, dump + "Table0x81.txt"), served ? 100u : 0u);
    }
    EXPECT_EQ(rowsWith(s.lists.at("VIOLATIONS"), "CAS.FilterRefused|"),
              std::vector<std::string>{"CAS.FilterRefused|EMM/ECM PID 0x0112 not served for program 17: more than 16 "
                                       "section filters on PID 0x0112| p0 i0 k0"});
    EXPECT_EQ(s.emptyFolders, std::vector<std::string>{});
    for (const auto& [path, bytes] : s.files)
        EXPECT_EQ(path.find("/program17/"), std::string::npos) << path;
}

}  // namespace
}  // namespace orv::test::handlerrequests
