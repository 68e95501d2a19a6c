// Every request for a stream handler, and every SI PID the tables ask to read, is served or named
// with why, whatever the engine's bounds: multiplexes of 300 and 500 programs each asking for more
// handlers than the engine has filters and places for, scanned through the whole engine with every
// analysis on; and SI PIDs waiting for a section filter behind one that can never have one.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "WholeRoad.h"
#include "engine/model/components/ComponentRegistry.h"
#include "handlers/carousel/CarouselBuilders.h"
#include "support/SectionBuilder.h"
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
    namespace fs = std::filesystem;
    for (auto it = fs::recursive_directory_iterator(road.demuxFolder()); it != fs::recursive_directory_iterator(); ++it)
        if (it->is_directory() && fs::is_empty(it->path()))
            s.emptyFolders.push_back(fs::relative(it->path(), road.demuxFolder()).string());
    s.hiddenFolder = fs::exists(road.demuxFolder() + "/many.ts/HIDDEN");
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

// A row's last cells: the comment and the row's marks.
std::string tail(const std::string& row)
{
    const size_t end = row.rfind('|');
    const size_t start = row.rfind('|', end - 1);
    return row.substr(start + 1);
}

// An application_signalling_descriptor of one entry: application_type 0x0010, AIT_version 0.
const Bytes kApplicationSignalling = descriptor(0x6F, Bytes{0x00, 0x10, 0xE0});

// 249 ECM dumps take every section filter id the six fixed SI PIDs leave. Program 250's PMT names
// two AIT PIDs, the first also a teletext stream (its handler reads the PID as PES packets): both
// wait for a filter id, the first in line. A new version of program 1's PMT lists a stream on its
// ECM PID, which stops that dump: an id comes free. The first AIT PID can still not have a filter
// (its PID carries PES packets): it goes behind the other, which is read, and it is named with why.
TEST(HandlerRequests, AnSiPidThatCannotHaveAFilterHoldsUpNoneWaitingBehindItAndIsNamed)
{
    constexpr uint16_t kEcmPrograms = 249;
    constexpr uint16_t kAitProgram = kEcmPrograms + 1;
    constexpr uint16_t kSharedPid = 0x0A00;
    constexpr uint16_t kAitPid = 0x0A01;
    const auto ecmPid = [](uint16_t program) { return uint16_t(0x0800 + program); };
    // teletext_descriptor: "eng", initial page (teletext_type 1), magazine 1, page 0x00.
    const Bytes teletext = descriptor(0x56, Bytes{'e', 'n', 'g', 0x09, 0x00});
    TsBuilder ts;
    ts.sections(0x0000, patOf(kAitProgram));
    for (uint16_t program = 1; program <= kEcmPrograms; ++program)
        ts.section(pmtPid(program), pmt(program, 0x1FFF, caDescriptor(0x0500, ecmPid(program)),
                                        {{0x02, uint16_t(0x1000 + program)}}));
    ts.section(pmtPid(kAitProgram), pmt(kAitProgram, 0x1FFF, {},
                                        {{0x05, kSharedPid, concat({teletext, kApplicationSignalling})},
                                         {0x05, kAitPid, kApplicationSignalling}}));
    SectionHeader one;
    one.version = 1;
    ts.section(pmtPid(1), pmt(1, 0x1FFF, caDescriptor(0x0500, ecmPid(1)), {{0x02, ecmPid(1)}}, one));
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
    const Bytes carousel = concat({descriptor(0x66, Bytes{0x01, 0x06}), descriptor(0x13, Bytes{0, 0, 0, 1, 0}),
                                   descriptor(0x52, Bytes{0x10})});
    TsBuilder ts;
    ts.sections(0x0000, patOf(programs));
    for (uint16_t p = 1; p <= programs; ++p) {
        std::vector<PmtStream> streams = {{0x02, uint16_t(0x1000 + p)}};
        if (carousels)
            streams.push_back({0x0B, uint16_t(0x0400 + p), carousel});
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

// 500 programs, each with an ECM PID and a carousel: the first 511 of the 1,000 requests have their
// handlers (the ECM dumps and carousels of programs 1 to 255 and the ECM dump of program 256), of
// which those past the section filter ids are refused a filter; every later request is named as
// having no handler. Every request has its row, in the order of its program; no folder is left
// empty; one row of the violations counts the requests not served.
TEST(HandlerRequests, FiveHundredProgramsOfEcmAndCarouselGetARowForEveryRequest)
{
    constexpr uint16_t kPrograms = 500;
    const Scanned s = scan(programsWithHandlers(kPrograms, true));
    const std::vector<std::string>& ecm = s.lists.at("EMMECM");
    const std::vector<std::string>& carousels = s.lists.at("MHEG5");
    ASSERT_EQ(ecm.size(), size_t(kPrograms));
    ASSERT_EQ(carousels.size(), size_t(kPrograms));
    // Requests in order: program p's ECM is the (2p - 1)th, its carousel the 2pth; 249 filter ids.
    const auto served = [](size_t request) {
        return request > ComponentRegistry::kMaxComponents ? Served::NoHandler
               : request > 249                             ? Served::NoFilter
                                                           : Served::Yes;
    };
    for (uint16_t p = 1; p <= kPrograms; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(ecm[p - 1].rfind("Program " + std::to_string(p) + " ECM ", 0), 0u) << ecm[p - 1];
        expectServedOrNamed(ecm[p - 1], uint16_t(0x0800 + p), served(2 * size_t(p) - 1));
        EXPECT_EQ(carousels[p - 1].rfind("Program " + std::to_string(p) + " MHEG-5 ", 0), 0u) << carousels[p - 1];
        expectServedOrNamed(carousels[p - 1], uint16_t(0x0400 + p), served(2 * size_t(p)));
    }
    EXPECT_EQ(rowsWith(s.lists.at("VIOLATIONS"), "Handler.Limit|"),
              std::vector<std::string>{"Handler.Limit|489 stream handler requests not served, each named in its list: "
                                       "all 511 stream handlers in use| p0 i0 k0"});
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
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "Audio.FilterRefused|Audio PID 0x0300 not served: more than 15 PES filters on PID 0x0300| p0 i0 k0",
                            "Subtitle.FilterRefused|DVB subtitles PID 0x0011 not served: PID 0x0011 carries sections| p0 i0 k0",
                            "Teletext.FilterRefused|Teletext PID 0x0010 not served: PID 0x0010 carries sections| p0 i0 k0",
                            "Teletext.FilterRefused|VBI PID 0x0012 not served: PID 0x0012 carries sections| p0 i0 k0"}));
}

}  // namespace
}  // namespace orv::test::handlerrequests
