// Streams that ask for more section filters than the engine has, scanned through the whole engine
// with every analysis on: what a limit refuses is said in its row and in "VIOLATIONS", never left
// to read as if the stream carried nothing.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "HeldHandlers.h"
#include "WholeRoad.h"
#include "core/engine/TempFolder.h"
#include "engine/handlers/HandlerAdapters.h"
#include "engine/handlers/StreamHandlerWiring.h"
#include "engine/handlers/carousel/CarouselStreamHandler.h"
#include "handlers/carousel/CarouselBuilders.h"
#include "support/Signal.h"
#include "support/SectionBuilder.h"
#include "support/TsBuilder.h"

namespace orv::test {
namespace {

// Every list's rows after a scan of the stream, written into a temporary file.
ListLines listsOfScan(const TsBuilder& ts, EngineOptions options = {})
{
    TempFolder input;
    const std::string path = input.path() + "/stream.ts";
    ts.writeFile(path);
    WholeRoad road({}, options);
    EXPECT_EQ(road.scan(path), 1);
    return road.lists();
}

// The rows of "VIOLATIONS" a carousel reported.
std::vector<std::string> carouselViolations(ListLines& lists)
{
    std::vector<std::string> rows;
    for (const std::string& line : lists["VIOLATIONS"])
        if (line.rfind("Carousel.", 0) == 0)
            rows.push_back(line);
    return rows;
}

// A carousel handler of the engine whose stop first lets the carousels' thread go on.
class ReleasingCarousel : public CarouselStreamHandler {
public:
    ReleasingCarousel(Signal& release, ViolationSink* sink, uint32_t mode, FilterFacility* facility,
                      const std::string& folder, uint16_t programNumber, std::shared_ptr<CarouselScanShare> share)
        : CarouselStreamHandler(sink, mode, facility, folder, programNumber, {}, std::move(share)), release_(release)
    {
    }
    int stop()
    {
        release_.raise();
        return CarouselStreamHandler::stop();
    }

private:
    Signal& release_;
};

// The engine's own stream handlers, but every carousel holds the carousels' one thread at each of
// its sections until the input has ended, or a carousel stops if that came first: whatever a
// carousel is handed reaches it only after the last packet was read, however quick the thread
// would have been.
class CarouselsHeldToTheEnd {
public:
    CarouselsHeldToTheEnd()
    {
        held_.makers().carousel = [this](ViolationSink* sink, uint32_t mode, FilterFacility* facility,
                                         const std::string& folder, uint16_t programNumber) {
            auto handler = std::make_unique<ReleasingCarousel>(held_.release(), sink, mode, facility, folder,
                                                               programNumber, held_.share());
            handler->sectionWorker().addSectionListener([this](const DsmccSectionView&) { held_.hold(); });
            return std::unique_ptr<CarouselHandlerPort>(adaptHandler<CarouselHandlerAdapter>(std::move(handler)));
        };
    }
    EngineOptions options() const { return held_.options(); }

private:
    HeldHandlers held_;
};

TEST(FilterLimits, ProgramsBeyondSixteenOnOneEcmPidSayWhyTheyHaveNoSections)
{
    // Eighteen programs name one ECM PID in their CA descriptors; each program's ECM dump takes a
    // section filter on it, and a PID takes sixteen. Two ECM sections follow the PMTs.
    constexpr uint16_t kPrograms = 18;
    constexpr uint16_t kEcmPid = 0x0300;
    std::vector<PatEntry> entries;
    for (uint16_t program = 1; program <= kPrograms; ++program)
        entries.push_back({program, uint16_t(0x0200 + program)});
    TsBuilder ts;
    ts.section(0x0000, pat(1, entries));
    for (uint16_t program = 1; program <= kPrograms; ++program)
        ts.section(uint16_t(0x0200 + program), pmt(program, 0x1FFF, caDescriptor(0x0500, kEcmPid),
                                                   {{0x02, uint16_t(0x1000 + program)}}));
    const Bytes ecm = shortSection(0x80, Bytes(20, 0xAB));
    ts.sections(kEcmPid, {ecm, ecm});
    ListLines lists = listsOfScan(ts);
    const std::vector<std::string>& rows = lists["EMMECM"];
    ASSERT_EQ(rows.size(), size_t(kPrograms));
    for (uint16_t program = 1; program <= kPrograms; ++program) {
        const std::string& row = rows[program - 1];
        const std::string tail = program <= 16 ? "|0x0300|2|0x80|| p0" : "|0x0300|0|-|more than 16 section filters on PID 0x0300| p1";
        EXPECT_NE(row.find(tail), std::string::npos) << row;
        EXPECT_EQ(row.rfind("Program " + std::to_string(program) + " ECM ", 0), 0u) << row;
    }
    std::vector<std::string> refused;
    for (const std::string& line : lists["VIOLATIONS"])
        if (line.rfind("CAS.FilterRefused|", 0) == 0)
            refused.push_back(line);
    // The two refusals of one PID for one reason are one warning that counts them and names them.
    EXPECT_EQ(refused, (std::vector<std::string>{
                           "CAS.FilterRefused|EMM/ECM PID 0x0300 not served for 2 requests, of programs 17 and 18: "
                           "more than 16 section filters on PID 0x0300| p0 i0 k0"}));
}

// A carousel refused a PID says why, in its row and in "VIOLATIONS": here a tap of its DII, the
// last section of the capture, leads to a PID the carousel cannot have. The carousels' thread may
// reach the DII while the input runs, or only once it has ended, or once every handler before the
// carousel stopped: the tap is judged alike, on every run, and one the carousel could have opens
// nothing and says nothing. The carousel is listed before or after the program's other streams.
TEST(FilterLimits, ACarouselWhoseLastDiiTapsAPidItCannotHaveSaysSoOnEveryRun)
{
    constexpr uint16_t kTappedPid = 0x0300;
    constexpr uint16_t kCarouselPid = 0x0101;
    constexpr int kRuns = 50;
    // An MHEG-5 carousel (data_broadcast_id 0x0106, carousel_id 1, component_tag 0x10); the tapped
    // stream's component_tag is 0x20.
    const Bytes carouselDescriptors = concat({descriptor(0x66, Bytes{0x01, 0x06}), descriptor(0x13, Bytes{0, 0, 0, 1, 0}),
                                              descriptor(0x52, Bytes{0x10})});
    const PmtStream carousel{0x0B, kCarouselPid, carouselDescriptors};
    const PmtStream audio{0x03, kTappedPid, descriptor(0x52, Bytes{0x20})};
    const PmtStream data{0x05, kTappedPid, descriptor(0x52, Bytes{0x20})};
    // The ECM dumps of sixteen programs after the carousel's take the tapped PID's sixteen section
    // filters (an ECM dump made before a PMT lists the PID as a stream would stop there).
    const auto ecmPrograms = [&](TsBuilder& ts, const PmtStream& first, const PmtStream& second) {
        std::vector<PatEntry> entries;
        for (uint16_t program = 1; program <= 17; ++program)
            entries.push_back({program, uint16_t(0x0200 + program)});
        ts.section(0x0000, pat(1, entries));
        ts.section(0x0201, pmt(1, 0x1FFF, {}, {first, second}));
        for (uint16_t program = 2; program <= 17; ++program)
            ts.section(uint16_t(0x0200 + program), pmt(program, 0x1FFF, caDescriptor(0x0500, kTappedPid),
                                                       {{0x02, uint16_t(0x1000 + program)}}));
    };
    const auto oneProgram = [&](TsBuilder& ts, const PmtStream& first, const PmtStream& second) {
        ts.section(0x0000, pat(1, {{1, 0x0201}}));
        ts.section(0x0201, pmt(1, 0x1FFF, {}, {first, second}));
    };
    struct Case {
        const char* name;
        bool sixteenEcms;
        PmtStream first;
        PmtStream second;
        std::string why;  // "" when the carousel may have the PID
    };
    const std::vector<Case> cases = {
        {"carousel before the audio", false, carousel, audio, "PID 0x0300 carries PES packets"},
        {"audio before the carousel", false, audio, carousel, "PID 0x0300 carries PES packets"},
        {"carousel before sixteen ECM dumps", true, carousel, data, "more than 16 section filters on PID 0x0300"},
        {"sixteen ECM dumps before the carousel", true, data, carousel, "more than 16 section filters on PID 0x0300"},
        {"a PID nobody reads", false, carousel, data, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TsBuilder ts;
        if (c.sixteenEcms)
            ecmPrograms(ts, c.first, c.second);
        else
            oneProgram(ts, c.first, c.second);
        // A stream descriptor section without descriptors, which no count of the row takes: a
        // carousel held at its sections is held before it reaches the DII.
        ts.section(kCarouselPid, dsmccSection({}, 0x3D));
        // One module whose ModuleInfo taps the stream of component_tag 0x20 (BIOP_OBJECT_USE).
        ts.section(kCarouselPid,
                   dsmccSection(dii(transactionId(1, 1), 1, 4066, {{1, 10, 1, biopModuleInfo({tap(1, 0x17, 0x20)})}})));
        // No module completes: the row names the refusal, or the modules it lacks.
        const std::vector<std::string> row{"Program 1 MHEG-5 UK Carousel (0x0001)|0x0101|0|0|" +
                                           (c.why.empty() ? std::string("No Modules Found") : c.why) + "| p1 i0 k0"};
        const std::vector<std::string> violations =
            c.why.empty() ? std::vector<std::string>{}
                          : std::vector<std::string>{
                                "Carousel.FilterRefused|Program 1 carousel not served: " + c.why + "| p0 i0 k0",
                                "Carousel.TapError|Program 1 carousel unresolved Tap ID(1), use=0x17, tag(32)| p1 i0 k0"};
        for (int run = 0; run < kRuns; ++run) {
            ListLines lists = listsOfScan(ts);
            ASSERT_EQ(lists["MHEG5"], row) << "run " << run;
            ASSERT_EQ(carouselViolations(lists), violations) << "run " << run;
        }
        CarouselsHeldToTheEnd held;
        ListLines lists = listsOfScan(ts, held.options());
        EXPECT_EQ(lists["MHEG5"], row) << "the DII handed on after the end of the input";
        EXPECT_EQ(carouselViolations(lists), violations) << "the DII handed on after the end of the input";
    }
}

// A carousel refused a PID says why, in its row and in "VIOLATIONS": here the MHEG-5 boot of the
// carousel names the association tag of the program's audio, whose PID carries PES packets. The
// boot is asked for as the PMT is handled, after the audio (listed first) has opened its PID.
TEST(FilterLimits, ACarouselWhoseBootLeadsToAPidOfPesPacketsSaysSo)
{
    constexpr uint16_t kAudioPid = 0x0300;
    constexpr uint16_t kCarouselPid = 0x0101;
    // data_broadcast_id 0x0106 with the selector of a UK MHEG-5 boot: application_type_code 0x0101,
    // boot_priority_hint 1, then one service boot info sub-descriptor naming association tag 0x20.
    const Bytes boot = descriptor(0x66, Bytes{0x01, 0x06, 0x01, 0x01, 0x01, 0x04, 0x02, 0x02, 0x00, 0x20});
    const Bytes carousel = concat({boot, descriptor(0x13, Bytes{0, 0, 0, 1, 0}), descriptor(0x52, Bytes{0x10})});
    TsBuilder ts;
    ts.section(0x0000, pat(1, {{1, 0x0201}}));
    ts.section(0x0201, pmt(1, 0x1FFF, {}, {{0x03, kAudioPid, descriptor(0x52, Bytes{0x20})}, {0x0B, kCarouselPid, carousel}}));
    ListLines lists = listsOfScan(ts);
    const std::string why = "PID 0x0300 carries PES packets";
    EXPECT_EQ(lists["MHEG5"], std::vector<std::string>{"Program 1 MHEG-5 UK Carousel (0x0001)|0x0101|0|0|" + why +
                                                       "| p1 i0 k0"});
    EXPECT_EQ(carouselViolations(lists),
              std::vector<std::string>{"Carousel.FilterRefused|Program 1 carousel not served: " + why + "| p0 i0 k0"});
}

// A multiplex of `programs` programs (PMT PIDs 0x0101 on, each PMT naming one video stream, the
// last program's PMT also the CA descriptors given) sent in `rounds` rounds of the PAT and every
// PMT; from the second round on, each round also carries a private section (table_id 0x90) on each
// of `hidden` PIDs from 0x1A00 on that no table names, and an ECM on each PID from 0x1800 on that
// the last program's CA descriptors name.
TsBuilder programsWithHandlerPids(uint16_t programs, uint16_t hidden, uint16_t ecms, int rounds = 4)
{
    std::vector<PatEntry> entries;
    for (uint16_t program = 1; program <= programs; ++program)
        entries.push_back({program, uint16_t(0x0100 + program)});
    Bytes caDescriptors;
    for (uint16_t ecm = 0; ecm < ecms; ++ecm)
        caDescriptors = concat({caDescriptors, caDescriptor(0x0500, uint16_t(0x1800 + ecm))});
    const std::vector<Bytes> patSubTable = patSections(1, entries);
    TsBuilder ts;
    for (int round = 0; round < rounds; ++round) {
        ts.sections(0x0000, patSubTable);
        for (uint16_t program = 1; program <= programs; ++program)
            ts.section(uint16_t(0x0100 + program), pmt(program, 0x1FFF, program == programs ? caDescriptors : Bytes{},
                                                       {{0x02, uint16_t(0x1000 + program)}}));
        if (round == 0)
            continue;
        for (uint16_t pid = 0x1A00; pid < 0x1A00 + hidden; ++pid) {
            SectionHeader header;
            header.tableId = 0x90;
            header.tableIdExtension = uint16_t(round);
            ts.section(pid, longSection(header, Bytes(20, uint8_t(round))));
        }
        for (uint16_t pid = 0x1800; pid < 0x1800 + ecms; ++pid)
            ts.section(pid, shortSection(0x80, Bytes(20, uint8_t(round))));
    }
    return ts;
}

// The PMTs of a multiplex of 240 programs take no section filter id: the stream handlers of its
// PIDs have every id the fixed SI PIDs leave. 24 hidden PIDs are all dumped; the 24 ECM PIDs of the
// last program are all read.
TEST(FilterLimits, ThePmtsOfManyProgramsLeaveTheFilterIdsToTheStreamHandlers)
{
    {
        SCOPED_TRACE("24 hidden PIDs");
        TempFolder input;
        const std::string path = input.path() + "/hidden.ts";
        programsWithHandlerPids(240, 24, 0).writeFile(path);
        WholeRoad road;
        ASSERT_EQ(road.scan(path), 1);
        ListLines lists = road.lists();
        for (uint16_t pid = 0x1A00; pid < 0x1A00 + 24; ++pid) {
            char name[16];
            std::snprintf(name, sizeof name, "pid0x%x", pid);
            EXPECT_TRUE(std::filesystem::exists(road.demuxFolder() + "/hidden.ts/HIDDEN/" + name + "/Table0x90.txt"))
                << name;
            char row[48];
            std::snprintf(row, sizeof row, "0x%04X|Hidden Sections Table 0x90 (0x03)|", pid);
            EXPECT_EQ(rowsWith(lists["PIDLIST"], row).size(), 1u) << row;
        }
        EXPECT_TRUE(rowsWith(lists["VIOLATIONS"], "FilterRefused").empty());
    }
    {
        SCOPED_TRACE("24 ECM PIDs");
        ListLines lists = listsOfScan(programsWithHandlerPids(240, 0, 24));
        const std::vector<std::string> rows = rowsWith(lists["EMMECM"], "Program 240 ECM ");
        ASSERT_EQ(rows.size(), 24u);
        for (const std::string& row : rows)
            EXPECT_NE(row.find("|3|0x80|| p0"), std::string::npos) << row;
        EXPECT_TRUE(rowsWith(lists["VIOLATIONS"], "FilterRefused").empty());
    }
}

// 260 hidden PIDs beside a multiplex of 240 programs: the hidden-PID dumps take every filter id the
// fixed SI PIDs leave (255 - 6), in the order the PIDs came; each PID past them is named, with why,
// in its PID list row and in a warning, and gets no folder.
TEST(FilterLimits, HiddenPidsPastTheFilterIdsAreNamedWithWhy)
{
    constexpr uint16_t kHidden = 260;
    constexpr uint16_t kServed = 255 - 6;
    TempFolder input;
    const std::string path = input.path() + "/hidden.ts";
    programsWithHandlerPids(240, kHidden, 0).writeFile(path);
    WholeRoad road;
    ASSERT_EQ(road.scan(path), 1);
    ListLines lists = road.lists();
    std::vector<std::string> warnings;
    for (uint16_t pid = 0x1A00; pid < 0x1A00 + kHidden; ++pid) {
        SCOPED_TRACE(pid);
        char name[16];
        std::snprintf(name, sizeof name, "pid0x%x", pid);
        const std::string folder = road.demuxFolder() + "/hidden.ts/HIDDEN/" + name;
        char head[16];
        std::snprintf(head, sizeof head, "0x%04X|", pid);
        const std::vector<std::string> rows = rowsWith(lists["PIDLIST"], head);
        ASSERT_EQ(rows.size(), 1u);
        if (pid < 0x1A00 + kServed) {
            EXPECT_TRUE(std::filesystem::exists(folder + "/Table0x90.txt"));
            EXPECT_EQ(rows[0].find("not read"), std::string::npos) << rows[0];
            continue;
        }
        EXPECT_FALSE(std::filesystem::exists(folder));
        char why[64];
        std::snprintf(why, sizeof why, "all 255 section filters in use, none for PID 0x%04X", pid);
        EXPECT_NE(rows[0].find(std::string("not read: ") + why), std::string::npos) << rows[0];
        char warning[128];
        std::snprintf(warning, sizeof warning, "Hidden.FilterRefused|Hidden PID 0x%04X not read: %s| p0 i0 k0", pid,
                      why);
        warnings.push_back(warning);
    }
    EXPECT_EQ(rowsWith(lists["VIOLATIONS"], "Hidden.FilterRefused|"), warnings);
}

}  // namespace
}  // namespace orv::test
