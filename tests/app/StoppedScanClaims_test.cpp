// A scan that is stopped, or refused, claims nothing it did not see.
//
// Stopped: the CA PIDs' rows count every section the part of the input that was read carried. A
// quiet PID's sections wait in its filter until its worker is woken for a batch, and the abort
// drops what a filter still holds unhandled; the sections are counted all the same, so a PID that
// carried sections never reads "No Sections Found". The scan is stopped from the routing thread at
// a count of sections of one CA PID, and taps on every CA PID count the sections routed. The
// workers are woken only for a whole batch here, as on a machine where the input keeps the routing
// thread busy, so that what the filters hold at the Stop does not depend on the machine. The rows
// of the subtitle, teletext, VBI and audio lists and of the carousel lists count what the part
// read carried, and call nothing absent that the records the Stop dropped unread may carry: they
// say how many were not decoded. And the EIT tables that the end of the input hands on (held
// present/following tables, schedules) and that a Stop kept from their rules leave neither
// findings list saying there were none.
//
// Refused: a scan refused for want of space on the output drive ran no input, and its lists say
// nothing; "No SI Violations detected" and "No SI Dynamic updates detected" are claims about an
// input it never read.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "HeldHandlers.h"
#include "WholeRoad.h"
#include "engine/core/demux/PacketRouter.h"
#include "engine/core/demux/PacketTap.h"
#include "engine/core/demux/TsDemux.h"
#include "engine/core/runtime/Timing.h"
#include "engine/core/scan/TsInputChain.h"
#include "engine/handlers/HandlerAdapters.h"
#include "engine/handlers/audio/AudioTrackHandler.h"
#include "engine/handlers/carousel/CarouselStreamHandler.h"
#include "engine/handlers/subtitles/SubtitleHandler.h"
#include "engine/handlers/teletext/TeletextHandler.h"
#include "support/SectionBuilder.h"
#include "support/TsBuilder.h"

namespace orv::test::stoppedclaims {
namespace {

// Counts the sections or PES packets that start in the packets routed on the tapped PIDs (each
// packet with payload_unit_start_indicator set), and stops the scan once `stopAt` have started on
// `stopPid` (0: never). The tap is called under the router lock, in routing order; flushTap on the
// routing thread, once the sections and PES packets of the packets routed so far have been handed
// to the filters.
class StartTap final : public PacketTap {
public:
    // afterStop: called once the scan was stopped.
    StartTap(Engine& engine, uint16_t stopPid, int stopAt, std::function<void()> afterStop = {})
        : engine_(engine), stopPid_(stopPid), stopAt_(stopAt), afterStop_(std::move(afterStop))
    {
    }

    void onTapPacket(const uint8_t* packet) override
    {
        if ((packet[1] & 0x40) == 0)
            return;
        std::lock_guard lock(mutex_);
        ++started_[uint16_t(((packet[1] & 0x1F) << 8) | packet[2])];
    }
    void flushTap() override
    {
        if (stopAt_ == 0 || stopped_.load())
            return;
        {
            std::lock_guard lock(mutex_);
            if (started_[stopPid_] < stopAt_)
                return;
        }
        stopped_ = engine_.abort() == 0;
        if (afterStop_)
            afterStop_();
    }
    int started(uint16_t pid)
    {
        std::lock_guard lock(mutex_);
        return started_[pid];
    }
    bool stopped() const { return stopped_.load(); }

private:
    Engine& engine_;
    const uint16_t stopPid_;
    const int stopAt_;
    const std::function<void()> afterStop_;
    std::mutex mutex_;
    std::map<uint16_t, int> started_;
    std::atomic<bool> stopped_{false};
};

struct StoppedScan {
    bool stopped = false;
    std::map<uint16_t, int> started;  // sections or PES packets started on each tapped PID in the packets routed
    std::map<std::string, std::vector<RecordedRow>> lists;  // every list's rows
};

// How a scan is set up besides its taps: the engine's options, what is called once the tap stopped
// the scan, and the switches changed after every one was switched on.
struct ScanSetup {
    EngineOptions options;
    std::function<void()> afterStop;
    std::function<void(Engine&)> afterSwitches;
};

// One scan of the input with taps on the PIDs given, stopped as the tap says. The workers of the
// stream handlers are woken for a whole batch of records only, as on a machine where the input
// keeps the routing thread busy: what their filters hold at the Stop does not depend on the
// machine.
StoppedScan scanStopped(const std::string& input, const std::vector<uint16_t>& tapped, uint16_t stopPid, int stopAt,
                        const ScanSetup& setup = {})
{
    WholeRoad road({}, setup.options);
    StartTap tap(road.engine(), stopPid, stopAt, setup.afterStop);
    PacketRouter& router = road.engine().tsInputChain()->getDemux(0)->router();
    for (uint16_t pid : tapped)
        EXPECT_EQ(router.addPacketTap(pid, &tap), 0);
    {
        FastScanTiming fast;
        // The input the routing thread stops is not waited for to let go of the routing thread.
        timing::readerStopLimit.set(std::chrono::milliseconds(20));
        // A worker is woken for a whole batch of records only.
        timing::wakeDelayLimit.set(std::chrono::hours(1));
        switchEverythingOn(road.engine());
        if (setup.afterSwitches)
            setup.afterSwitches(road.engine());
        road.engine().resetSearch();
        EXPECT_EQ(road.engine().addInputFile(input.c_str()), 0);
        ScanEventListener events;
        EXPECT_EQ(road.engine().doScan(&events), 1);
        timing::wakeDelayLimit.restore();
    }
    router.removePacketTap(&tap);
    StoppedScan scan;
    scan.stopped = tap.stopped();
    for (uint16_t pid : tapped)
        scan.started[pid] = tap.started(pid);
    for (const std::string& name : everyListName())
        if (const RecordingListView* view = road.listView(name))
            scan.lists[name] = view->rows;
    EXPECT_EQ(listDisagreements(cellsOf(scan.lists), scan.stopped ? ScanEnd::Stopped : ScanEnd::Whole),
              std::vector<std::string>{});
    return scan;
}

struct CaRow {
    int sections = 0;
    std::string comment;
};

struct CaScan {
    bool stopped = false;
    std::map<uint16_t, int> started;  // sections started on each tapped PID in the packets routed
    std::map<uint16_t, CaRow> rows;   // the EMMECM rows, by PID
};

// One scan of the input with taps on the CA PIDs, stopped as the tap says.
CaScan scanCaRows(const std::string& input, const std::vector<uint16_t>& caPids, uint16_t stopPid, int stopAt)
{
    const StoppedScan stopped = scanStopped(input, caPids, stopPid, stopAt);
    CaScan scan;
    scan.stopped = stopped.stopped;
    scan.started = stopped.started;
    for (const RecordedRow& row : stopped.lists.at("EMMECM"))
        if (row.cells.size() == 5)
            scan.rows[uint16_t(std::stoul(row.cells[1], nullptr, 16))] = {std::stoi(row.cells[2]), row.cells[4]};
    return scan;
}

// A program with three ECM PIDs and a CAT with one EMM PID, each carrying a one-packet section
// every 400 (ECM) or 600 (EMM) packets, 40 or 60 ms of a stream timed by PCRs on 0x0100 at 0.1 ms
// a packet; the PAT, PMT and CAT come first and again every 1000 packets.
TEST(StoppedScanClaims, CaRowsOfAStoppedScanCountEverySectionTheReadPartCarried)
{
    const std::vector<uint16_t> ecmPids = {0x0500, 0x0501, 0x0502};
    constexpr uint16_t kEmmPid = 0x0600;
    const Bytes pat = test::pat(1, {{1, 0x1000}});
    const Bytes pmt = test::pmt(1, 0x0100,
                                concat({caDescriptor(0x0100, ecmPids[0]), caDescriptor(0x0500, ecmPids[1]),
                                        caDescriptor(0x1811, ecmPids[2])}),
                                {{0x02, 0x0101}});
    const Bytes cat = test::cat(caDescriptor(0x0100, kEmmPid));
    TsBuilder ts;
    for (int i = 0; i < 8000; ++i) {
        const int slot = i % 1000;
        if (i % 100 == 0)
            ts.pcrPacket(0x0100, uint64_t(i) * 2700);
        else if (slot >= 1 && slot <= 3)
            ts.section(slot == 1 ? 0x0000 : slot == 2 ? 0x1000 : 0x0001, slot == 1 ? pat : slot == 2 ? pmt : cat);
        else if (i % 400 == 10 || i % 400 == 13 || i % 400 == 16)
            ts.section(ecmPids[size_t((i % 400 - 10) / 3)],
                       longSection({.tableId = uint8_t(0x80 + (i / 400) % 2)}, Bytes(16, 0x11)));
        else if (i % 600 == 350)
            ts.section(kEmmPid, longSection({.tableId = 0x82}, Bytes(24, 0x22)));
        else
            ts.nullPackets(1);
    }
    TempFolder streams;
    const std::string input = ts.writeFile(streams.path() + "/ca.ts");
    std::vector<uint16_t> caPids = ecmPids;
    caPids.push_back(kEmmPid);

    struct Case {
        const char* name;
        int stopAt;  // sections of the first ECM PID routed (0: not stopped)
    };
    const Case cases[] = {{"not stopped", 0}, {"stopped at its first section", 1}, {"stopped at its 4th", 4},
                          {"stopped at its 12th", 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CaScan scan = scanCaRows(input, caPids, ecmPids[0], c.stopAt);
        EXPECT_EQ(scan.stopped, c.stopAt != 0);
        ASSERT_EQ(scan.rows.size(), caPids.size());
        for (uint16_t pid : caPids) {
            SCOPED_TRACE(pid);
            const CaRow& row = scan.rows.at(pid);
            // Every section routed on the PID, none fewer: the Stop keeps what the filter held
            // unhandled from the dump files only. A PID that carried none before the Stop says
            // how long it was read before the Stop, or that the length is unknown.
            EXPECT_EQ(row.sections, scan.started.at(pid));
            if (row.sections > 0) {
                EXPECT_EQ(row.comment, "");
            } else {
                EXPECT_EQ(row.comment.rfind("No Sections ", 0), 0u) << row.comment;
                EXPECT_NE(row.comment.find(" before the scan was stopped"), std::string::npos) << row.comment;
            }
            if (pid == ecmPids[0] && c.stopAt != 0) {
                EXPECT_GE(row.sections, c.stopAt);
            }
        }
    }
}

// The capture of the issue, a Canal+ multiplex whose program 8803 has seven ECM PIDs, each with a
// section about every 0.2 s (12 or 13 in the capture), repeated four times and stopped at several
// counts of the sections of 0x016E: every ECM row counts the sections its PID carried in the part
// read (less at most one whose second packet the Stop kept out), never "No Sections Found".
TEST(StoppedScanClaims, RepeatedCaptureStoppedAtSeveralPointsCountsEveryEcmSection)
{
    ORV_SKIP_WITHOUT_CAPTURE("test-095.1.ts");
    std::ifstream in(capturePath("test-095.1.ts"), std::ios::binary);
    const std::string capture((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TempFolder streams;
    const std::string input = streams.path() + "/test-095.1-x4.ts";
    {
        std::ofstream out(input, std::ios::binary);
        for (int copy = 0; copy < 4; ++copy)
            out << capture;
    }
    const std::vector<uint16_t> ecmPids = {0x016E, 0x0173, 0x0178, 0x0179, 0x017C, 0x017E, 0x0183};
    for (int stopAt : {2, 13, 30, 41}) {
        SCOPED_TRACE("stopped at section " + std::to_string(stopAt) + " of 0x016E");
        const CaScan scan = scanCaRows(input, ecmPids, 0x016E, stopAt);
        EXPECT_TRUE(scan.stopped);
        ASSERT_EQ(scan.rows.size(), ecmPids.size());
        for (uint16_t pid : ecmPids) {
            SCOPED_TRACE(pid);
            const CaRow& row = scan.rows.at(pid);
            EXPECT_LE(row.sections, scan.started.at(pid));
            EXPECT_GE(row.sections + 1, scan.started.at(pid));
            EXPECT_GT(row.sections, 0);
            EXPECT_EQ(row.comment, "");
        }
    }
}

// What a row's comment says of the records of its PID in the part read: `full`, what a scan that
// decoded every one of them says (without a count when it has none), or, when the Stop kept some
// of them from the decoding, how many the part read carried (every one routed, `started`) and how
// many of those were not decoded, "%d <what>, %d not decoded (scan stopped)", not as an error.
// sectionsMissing: `full` says that sections are missing (a carousel's DIIs), which the rest of a
// stopped scan's input may carry: a stopped scan that decoded every one says it of the part read
// (shorter than a PID's period), not as an error.
enum class Dropped { None, Some, AtLeastOne };  // by the Stop: none (no Stop), any number, at least one
void expectNoAbsenceClaimed(const RecordedRow& row, size_t commentCell, const std::string& full, int started,
                            const std::string& what, Dropped dropped, bool sectionsMissing = false)
{
    ASSERT_GT(row.cells.size(), commentCell) << rowLine(row);
    const std::string& comment = row.cells[commentCell];
    int total = -1;
    int notDecoded = -1;
    const std::string pattern = "%d " + what + ", %d not decoded (scan stopped)";
    char text[128];
    if (std::sscanf(comment.c_str(), pattern.c_str(), &total, &notDecoded) == 2 &&
        std::snprintf(text, sizeof text, pattern.c_str(), total, notDecoded) > 0 && comment == text) {
        EXPECT_NE(dropped, Dropped::None) << comment;
        EXPECT_EQ(total, started) << comment;
        EXPECT_GE(notDecoded, 1) << comment;
        EXPECT_LE(notDecoded, total) << comment;
        EXPECT_EQ(row.priority, 0) << comment;
    } else if (sectionsMissing && dropped != Dropped::None) {
        EXPECT_NE(dropped, Dropped::AtLeastOne) << comment;
        const std::regex partRead(" in the [0-9.]+ s read before the scan was stopped|"
                                  " before the scan was stopped \\(length unknown\\)");
        EXPECT_EQ(comment.substr(0, full.size()), full);
        EXPECT_TRUE(comment.size() > full.size() && std::regex_match(comment.substr(full.size()), partRead))
            << comment;
        EXPECT_EQ(row.priority, 0) << comment;
    } else {
        EXPECT_NE(dropped, Dropped::AtLeastOne) << comment;
        EXPECT_EQ(comment, full);
        EXPECT_EQ(row.priority, 1) << comment;
    }
}

// The row of a list whose PID cell names the PID; null when none does.
const RecordedRow* rowOfPid(const std::vector<RecordedRow>& rows, uint16_t pid)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", unsigned(pid));
    for (const RecordedRow& row : rows)
        if (row.cells.size() > 1 && row.cells[1] == text)
            return &row;
    return nullptr;
}

// The engine's own stream handlers, each holding its worker at the first record it decodes until
// the scan was stopped (or its input ended, when it is not stopped): the subtitle worker after a
// segment, the teletext worker after a data unit it counts, the audio worker at a PTS error, and
// the carousels' one thread after a carousel's section. What the handlers are given meanwhile
// waits for the Stop to drop it, however quick their threads would have been.
class HandlersHeldToTheStop {
public:
    HandlersHeldToTheStop()
    {
        StreamHandlerMakers& makers = held_.makers();
        const auto hold = [this] { held_.hold(); };
        makers.subtitle = [hold](ViolationSink* sink, const std::string& folder, FilterFacility* facility,
                                 uint16_t programNumber, LanguageCode language) {
            auto handler = newSubtitleHandler(sink, folder, facility, programNumber, language.bytes);
            handler->setSegmentObserver(hold);
            return std::unique_ptr<SubtitleHandlerPort>(adaptHandler<SubtitleHandlerAdapter>(std::move(handler)));
        };
        makers.teletext = [hold](const std::string& folder, FilterFacility* facility, uint32_t kind,
                                 ViolationSink* sink) {
            auto handler = newTeletextHandler(folder, facility, kind, sink);
            handler->setUnitObserver(hold);
            return std::unique_ptr<TeletextHandlerPort>(adaptHandler<TeletextHandlerAdapter>(std::move(handler)));
        };
        makers.audio = [hold](ViolationSink* sink, const std::string& folder, FilterFacility* facility,
                              uint32_t kind, uint16_t programNumber, LanguageCode language) {
            auto handler = newAudioTrackHandler(sink, folder, facility, kind, programNumber, language.bytes);
            handler->setPtsErrorCounter(hold);
            return std::unique_ptr<AudioHandlerPort>(adaptHandler<AudioHandlerAdapter>(std::move(handler)));
        };
        makers.carousel = [this, hold](ViolationSink* sink, uint32_t mode, FilterFacility* facility,
                                       const std::string& folder, uint16_t programNumber) {
            auto handler = std::make_unique<CarouselStreamHandler>(sink, mode, facility, folder, programNumber,
                                                                   CarouselLimits{}, held_.share());
            handler->sectionWorker().addSectionListener([hold](const DsmccSectionView&) { hold(); });
            return std::unique_ptr<CarouselHandlerPort>(adaptHandler<CarouselHandlerAdapter>(std::move(handler)));
        };
    }

    // An engine with these handlers, whose workers go on once the tap stopped the scan.
    ScanSetup setup()
    {
        ScanSetup setup;
        setup.options = held_.options();
        setup.afterStop = [this] { held_.release().raise(); };
        return setup;
    }

private:
    HeldHandlers held_;
};

// Program 1 with a subtitle, a teletext and an audio stream and five carousels (an SSU, a
// TV-Anytime metadata carousel and MHEG-5, HbbTV and Guide Plus object carousels), each carrying a one-packet PES packet or section every 400 packets in a
// stream of 8,000 timed by PCRs at 0.1 ms a packet, the PAT and PMT first and every 1,000 packets.
// None carries what its list looks for (subtitle segments of another page, teletext data units of
// VPS only, audio PES packets of zeros a second apart, carousel sections of no DSM-CC message): a
// scan read to its end says so, with the count of what it read where its row gives one (the
// metadata row gives no comment, and says nothing absent either way). A scan
// stopped at a count of the subtitle PES packets claims none of that absent of the records the
// Stop kept from the decoding (each handler is held at the first record it decodes, so that what
// came after it waits for the Stop): each row counts every record the part read carried and says
// how many of them were not decoded, and the VBI row counts the VPS units that were decoded. A
// carousel whose sections were all decoded lacks its DIIs only in the part read, which the row
// says, not as an error: the rest of the input may carry them.
TEST(StoppedScanClaims, ComponentAndCarouselRowsOfAStoppedScanClaimNothingAbsentThatWasNotDecoded)
{
    constexpr uint16_t kSubtitlePid = 0x0200;
    constexpr uint16_t kTeletextPid = 0x0210;
    constexpr uint16_t kAudioPid = 0x0220;
    constexpr uint16_t kSsuPid = 0x0300;
    constexpr uint16_t kMhegPid = 0x0310;
    constexpr uint16_t kHbbtvPid = 0x0320;
    constexpr uint16_t kGuidePlusPid = 0x0330;
    constexpr uint16_t kMetadataPid = 0x0340;
    const Bytes subtitling = descriptor(0x59, Bytes{'e', 'n', 'g', 0x10, 0x00, 0x01, 0x00, 0x01});
    const Bytes teletext = descriptor(0x56, Bytes{'e', 'n', 'g', 0x09, 0x00});
    const Bytes mheg = concat({descriptor(0x66, Bytes{0x01, 0x06}), descriptor(0x13, Bytes{0, 0, 0, 1, 0}),
                               descriptor(0x52, Bytes{0x10})});
    const auto objectCarousel = [](uint8_t dataBroadcastId) {
        return concat({descriptor(0x66, Bytes{0x01, dataBroadcastId}), descriptor(0x13, Bytes{0, 0, 0, 1, 0})});
    };
    // A metadata descriptor of a carousel (DSM-CC flag set, no service identification).
    const Bytes metadata = descriptor(0x26, Bytes{0x00, 0x10, 0x12, 0x00, 0x1F, 0x00});
    const Bytes pat = test::pat(1, {{1, 0x1000}});
    const Bytes pmt = test::pmt(1, 0x0100, {},
                                {{0x06, kSubtitlePid, subtitling},
                                 {0x06, kTeletextPid, teletext},
                                 {0x03, kAudioPid, descriptor(0x0A, Bytes{'e', 'n', 'g', 0})},
                                 {0x0B, kSsuPid, descriptor(0x66, Bytes{0x00, 0x0A})},
                                 {0x0B, kMhegPid, mheg},
                                 {0x0B, kHbbtvPid, objectCarousel(0x23)},
                                 {0x0B, kGuidePlusPid, objectCarousel(0x0C)},
                                 {0x0B, kMetadataPid, metadata}});
    // An end of display set of page 2 (the descriptor names page 1); one VPS unit on line 16; no
    // audio sync word.
    const Bytes subtitleData{0x20, 0x00, 0x0F, 0x80, 0x00, 0x02, 0x00, 0x00, 0xFF};
    Bytes teletextData{0x10, 0xC3, 13, 0xD0};
    teletextData.resize(16, 0x55);
    const Bytes audioData(64, 0x00);
    const Bytes carouselSection = longSection({.tableId = 0x3B}, Bytes(16, 0x00));
    TsBuilder ts;
    for (int i = 0; i < 8000; ++i) {
        const int slot = i % 1000;
        const int64_t pts = int64_t(i) * 9 + 90000;
        if (i % 100 == 0)
            ts.pcrPacket(0x0100, uint64_t(i) * 2700);
        else if (slot == 1)
            ts.section(0x0000, pat);
        else if (slot == 2)
            ts.section(0x1000, pmt);
        else if (i % 400 == 4)
            ts.section(kHbbtvPid, carouselSection);
        else if (i % 400 == 6)
            ts.section(kGuidePlusPid, carouselSection);
        else if (i % 400 == 8)
            ts.section(kMetadataPid, carouselSection);
        else if (i % 400 == 10)
            ts.section(kSsuPid, carouselSection);
        else if (i % 400 == 13)
            ts.section(kMhegPid, carouselSection);
        else if (i % 400 == 16)
            ts.pes(kAudioPid, pesPacket(0xC0, audioData, false, int64_t(i / 400 + 1) * 90000));
        else if (i % 400 == 19)
            ts.pes(kTeletextPid, pesPacket(0xBD, teletextData, false, pts));
        else if (i % 400 == 22)
            ts.pes(kSubtitlePid, pesPacket(0xBD, subtitleData, false, pts));
        else
            ts.nullPackets(1);
    }
    TempFolder streams;
    const std::string input = ts.writeFile(streams.path() + "/components.ts");
    const std::vector<uint16_t> tapped = {kSubtitlePid, kTeletextPid, kAudioPid, kSsuPid,
                                          kMhegPid, kHbbtvPid, kGuidePlusPid, kMetadataPid};

    for (int stopAt : {0, 1, 4, 12}) {
        SCOPED_TRACE(stopAt == 0 ? std::string("not stopped") : "stopped at subtitle PES packet " + std::to_string(stopAt));
        HandlersHeldToTheStop handlers;
        const StoppedScan scan = scanStopped(input, tapped, kSubtitlePid, stopAt, handlers.setup());
        EXPECT_EQ(scan.stopped, stopAt != 0);
        // A handler is held at its first record (the audio one at its second, the first PTS error):
        // what came from the third on waited for the Stop.
        const auto dropped = [&](uint16_t pid) {
            if (stopAt == 0)
                return Dropped::None;
            return scan.started.at(pid) >= 3 ? Dropped::AtLeastOne : Dropped::Some;
        };
        const auto only = [&](const char* list, uint16_t pid) -> const RecordedRow& {
            const std::vector<RecordedRow>& rows = scan.lists.at(list);
            EXPECT_EQ(rows.size(), 1u) << list;
            const RecordedRow* row = rowOfPid(rows, pid);
            static const RecordedRow none = [] {
                RecordedRow blank;
                blank.cells.resize(8);
                return blank;
            }();
            EXPECT_NE(row, nullptr) << list;
            return row != nullptr ? *row : none;
        };
        for (uint16_t pid : tapped)
            EXPECT_EQ(scan.started.at(pid), stopAt == 0 ? 20 : stopAt) << pid;

        const int subtitles = scan.started.at(kSubtitlePid);
        expectNoAbsenceClaimed(only("SUBTITLES", kSubtitlePid), 7,
                               std::to_string(subtitles) + " PES packets but no subtitle pages", subtitles,
                               "PES packets", dropped(kSubtitlePid));
        expectNoAbsenceClaimed(only("TELETEXT", kTeletextPid), 6, "No Teletext Pages", scan.started.at(kTeletextPid),
                               "PES packets", dropped(kTeletextPid));
        expectNoAbsenceClaimed(only("AUDIOLIST", kAudioPid), 6, "No Audio Frames", scan.started.at(kAudioPid),
                               "PES packets", dropped(kAudioPid));
        const int ssuSections = scan.started.at(kSsuPid);
        const RecordedRow& ssu = only("SOFTWAREUPDATE", kSsuPid);
        expectNoAbsenceClaimed(ssu, 6, std::to_string(ssuSections) + " sections, no DIIs", ssuSections, "sections",
                               dropped(kSsuPid), true);
        // One layer is claimed only of a carousel whose every section was decoded.
        EXPECT_EQ(ssu.cells.at(3), ssu.cells.at(6).find("not decoded") == std::string::npos ? "1-Layer" : "-");
        for (const auto& [list, pid] : {std::pair{"MHEG5", kMhegPid}, std::pair{"HBBTVLIST", kHbbtvPid},
                                        std::pair{"GUIDEPLUSLIST", kGuidePlusPid}}) {
            SCOPED_TRACE(list);
            const int sections = scan.started.at(pid);
            expectNoAbsenceClaimed(only(list, pid), 4, std::to_string(sections) + " sections, no DIIs", sections,
                                   "sections", dropped(pid), true);
        }
        const RecordedRow& metadataRow = only("METADATA", kMetadataPid);
        EXPECT_EQ(std::vector<std::string>(metadataRow.cells.begin() + 1, metadataRow.cells.end()),
                  (std::vector<std::string>{"0x0340", "0", "0", ""}));
        EXPECT_EQ(metadataRow.priority, 0);

        // The VPS units that were decoded, every one of them when the scan was not stopped; when
        // none was, not that the PID carried no VBI service but how much of it was not decoded.
        const RecordedRow& vbi = only("VBI", kTeletextPid);
        const int teletexts = scan.started.at(kTeletextPid);
        if (vbi.cells.at(0) == "Program 1 (eng) - VPS") {
            ASSERT_EQ(vbi.cells.size(), 4u);
            EXPECT_EQ(vbi.cells[2], "16");
            const int units = std::stoi(vbi.cells[3]);
            EXPECT_EQ(units, stopAt == 0 ? teletexts : std::min(teletexts, 1));
        } else {
            EXPECT_NE(stopAt, 0);
            EXPECT_EQ(vbi.cells, (std::vector<std::string>{"Program 1 (eng)", "0x0210", "-", "-",
                                                           std::to_string(teletexts) + " PES packets, " +
                                                               std::to_string(teletexts) + " not decoded (scan stopped)"}));
        }
    }
}

// EIT tables that only the end of the input hands on: present/following tables held without their
// following section, and the schedules. A scan stopped during the read hands on neither, so their
// rules never run, and neither the violations list nor the dynamic changes list says there were
// none. Read to its end, the same input has its "No SI Dynamic updates detected" (it has no dynamic
// change), and a stopped scan of an input without EIT says so of the part read: nothing was kept
// from the rules.
TEST(StoppedScanClaims, AStopThatKeptEitTablesFromTheirRulesClaimsNoFindingAbsent)
{
    constexpr uint16_t kServices = 8;
    constexpr int kStopAtPat = 5;
    struct Case {
        const char* name;
        bool held;      // each service's present section, without its following one
        bool schedule;  // a schedule section of each service, EIT schedules scanned
    };
    const Case cases[] = {{"held present/following", true, false},
                          {"schedules", false, true},
                          {"no EIT", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TsBuilder ts;
        const Bytes pat = test::pat(7, {{1, 0x0020}});
        ts.section(0x0000, pat);
        ts.section(0x0020, pmt(1, 0x0100, {}, {}));
        std::vector<SdtService> services;
        for (uint16_t service = 1; service <= kServices; ++service)
            services.push_back({service, c.schedule, c.held});
        ts.section(0x0011, sdt(true, 7, 2, services));
        for (uint16_t service = 1; service <= kServices; ++service) {
            const std::vector<EitEvent> events{{service, utcTime(2024, 3, 4, 10, 0, 0), bcdDuration(1, 0, 0)}};
            if (c.held) {
                SectionHeader header;
                header.lastSectionNumber = 1;
                ts.section(0x0012, eit(0x4E, service, 7, 2, events, header));
            }
            if (c.schedule)
                ts.section(0x0012, eit(0x50, service, 7, 2, events));
        }
        for (int i = 0; i < 2000; ++i) {
            if (i % 100 == 0)
                ts.section(0x0000, pat);
            else if (i % 10 == 0)
                ts.pcrPacket(0x0100, uint64_t(i) * 2700);
            else
                ts.nullPackets(1);
        }
        TempFolder folder;
        const std::string input = ts.writeFile(folder.path() + "/eit.ts");
        const auto settings = [&c](Engine& engine) {
            if (!c.schedule) {
                engine.setScanEITSch(0);
                engine.disableTable("EITSCH");
            }
        };
        const std::vector<std::string> none{"No SI Dynamic updates detected"};
        const auto firstCells = [](const std::vector<RecordedRow>& rows) {
            std::vector<std::string> cells;
            for (const RecordedRow& row : rows)
                cells.push_back(row.cells.at(0));
            return cells;
        };

        ScanSetup setup;
        setup.afterSwitches = settings;
        const StoppedScan whole = scanStopped(input, {0x0000}, 0x0000, 0, setup);
        EXPECT_EQ(firstCells(whole.lists.at("DYNAMICCHANGES")), none);

        const StoppedScan stopped = scanStopped(input, {0x0000}, 0x0000, kStopAtPat, setup);
        ASSERT_TRUE(stopped.stopped);
        const bool eitKept = c.held || c.schedule;
        const std::vector<std::string> noneRead{"No SI Dynamic updates detected before the scan was stopped"};
        EXPECT_EQ(firstCells(stopped.lists.at("DYNAMICCHANGES")), eitKept ? std::vector<std::string>{} : noneRead);
        for (const RecordedRow& row : stopped.lists.at("VIOLATIONS"))
            EXPECT_NE(row.cells.at(0), "No SI Violations detected");
    }
}

// A scan after one with room on the output drive, refused for want of it: doScan returns 4, the
// progress says so in its one event, and no list keeps a row, neither of the scan before nor one
// that says the refused scan found no violation or no dynamic change.
TEST(StoppedScanClaims, ARefusedScanWritesNoRowThatItFoundNothing)
{
    TsBuilder ts;
    for (int i = 0; i < 400; ++i) {
        if (i % 100 == 0)
            ts.pcrPacket(0x0100, uint64_t(i) * 2700);
        else if (i % 100 == 1)
            ts.section(0x0000, test::pat(1, {{1, 0x1000}}));
        else if (i % 100 == 2)
            ts.section(0x1000, test::pmt(1, 0x0100, {}, {{0x02, 0x0101}}));
        else
            ts.nullPackets(1);
    }
    TempFolder folder;
    const std::string input = ts.writeFile(folder.path() + "/small.ts");
    std::atomic<uint64_t> freeBytes{uint64_t{1} << 40};
    RoadViews views{everyListName()};
    EngineOptions options;
    options.freeSpaceQuery = [&freeBytes](const std::string&) { return std::optional<uint64_t>(freeBytes.load()); };
    Engine engine(&views, options);
    engine.setSIFolder(folder.path().c_str());
    engine.setDemultiplexedFolder(folder.path().c_str());
    switchEverythingOn(engine);
    FastScanTiming fast;
    // doScan's result, and each event it posted: finished, percent and reason.
    const auto scan = [&](std::vector<std::string>& posted) {
        engine.resetSearch();
        EXPECT_EQ(engine.addInputFile(input.c_str()), 0);
        ScanEventListener events;
        const int result = engine.doScan(&events);
        while (OrvaneScanEvent* event = events.pollEvent())
            posted.push_back(std::to_string(event->isFinished()) + " " + std::to_string(event->getPercent()) + " " +
                             std::to_string(int(event->getCompleteReason())));
        return result;
    };

    std::vector<std::string> posted;
    ASSERT_EQ(scan(posted), 1);
    ASSERT_FALSE(views.recorded.list("VIOLATIONS")->rows.empty());
    ASSERT_EQ(views.recorded.list("DYNAMICCHANGES")->rows.size(), 1u);
    ASSERT_EQ(views.recorded.list("DYNAMICCHANGES")->rows[0].cells[0], "No SI Dynamic updates detected");

    freeBytes = uint64_t{64} << 20;
    posted.clear();
    EXPECT_EQ(scan(posted), 4);
    EXPECT_EQ(posted, std::vector<std::string>{"1 100 4"});
    for (const std::string& name : everyListName()) {
        const RecordingListView* view = views.recorded.list(name);
        ASSERT_NE(view, nullptr) << name;
        EXPECT_TRUE(view->rows.empty()) << name << ": " << rowLine(view->rows.front());
    }
}

// Thirteen elementary PIDs from the first packet (the first, 0x0101, carries the PCRs) and a PID
// no table names; the PAT comes at packet 2000, its PMT, which names the thirteen, at packet 2500,
// both again every 1000 packets (0.1 s); no CAT. A scan stopped before the PAT read no table that
// could name a PID: the PID list and the health check say which PIDs the SI read did not name,
// and none of them in red. One stopped after the PAT and before its PMT was routed read no PMT,
// even where the reader had read it ahead of the routing (it reads 128 KiB at a time: packets
// 2091 to 2787 came in one): what a stopped scan read ends at the last packet routed, so it names
// none of the thirteen either, and calls them unreferenced of the SI read, not in red. Neither ran
// the CAT's period, so the stray PID is unreferenced of the SI read, not in red; one stopped after
// the PMT, having run it without a CAT, says so in red. Read to its end, the stream's rows keep
// their words.
TEST(StoppedScanClaims, AStoppedScanCallsAPidUnreferencedOnlyOfTheTablesItRead)
{
    constexpr uint16_t kStrayPid = 0x0300;  // a PES packet in every 10th packet
    constexpr int kElementaryPids = 13;
    std::vector<PmtStream> streams;
    for (int k = 0; k < kElementaryPids; ++k)
        streams.push_back({0x02, uint16_t(0x0101 + k)});
    const Bytes pat = test::pat(1, {{1, 0x1000}});
    const Bytes pmt = test::pmt(1, 0x0101, {}, streams);
    TsBuilder ts;
    for (int i = 0; i < 10000; ++i) {
        if (i % 100 == 0)
            ts.pcrPacket(0x0101, uint64_t(i) * 2700);
        else if (i >= 2000 && i % 1000 == 1)
            ts.section(0x0000, pat);
        else if (i >= 2500 && i % 1000 == 501)
            ts.section(0x1000, pmt);
        else if (i % 10 == 9)
            ts.pes(kStrayPid, pesOfLength(0xC0, 150));
        else
            ts.pes(uint16_t(0x0101 + i % kElementaryPids), pesOfLength(0xE0, 150));
    }
    TempFolder streamsFolder;
    const std::string input = ts.writeFile(streamsFolder.path() + "/unreferenced.ts");

    const std::string notReferenced = "Not Referenced in SI";
    const std::string notReferencedRead = "Not Referenced in SI read before the scan was stopped";
    struct Case {
        const char* name;
        int stopAt;            // stray PES packets routed (0: not stopped)
        bool elementaryNamed;  // the PMT was read
        std::string note;      // of each PID no table read names
        int priority;          // of their rows
        std::string health;
    };
    const Case cases[] = {
        {"read to its end", 0, true, notReferenced, 1, "Unreferenced_PID: 1 PIDs not referenced by PMT or CAT| p1"},
        {"stopped before the PAT", 100, false, notReferencedRead, 0,
         "Unreferenced_PID: 14 PIDs not referenced by PMT or CAT read before the scan was stopped| p0"},
        {"stopped after the PAT, its PMT read ahead of the routing", 220, false, notReferencedRead, 0,
         "Unreferenced_PID: 14 PIDs not referenced by PMT or CAT read before the scan was stopped| p0"},
        {"stopped after the PMT", 700, true, notReferencedRead, 1,
         "Unreferenced_PID: 1 PIDs not referenced by PMT or CAT read before the scan was stopped| p1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StoppedScan scan = scanStopped(input, {kStrayPid}, kStrayPid, c.stopAt);
        ASSERT_EQ(scan.stopped, c.stopAt != 0);
        // The PID list's row of a PID (its first cell).
        const auto rowOf = [&scan](uint16_t pid) -> const RecordedRow* {
            char text[8];
            std::snprintf(text, sizeof text, "0x%04X", unsigned(pid));
            for (const RecordedRow& row : scan.lists.at("PIDLIST"))
                if (!row.cells.empty() && row.cells[0] == text)
                    return &row;
            return nullptr;
        };
        std::vector<uint16_t> unnamed{kStrayPid};
        for (int k = 0; k < kElementaryPids; ++k) {
            const RecordedRow* row = rowOf(uint16_t(0x0101 + k));
            ASSERT_NE(row, nullptr) << k;
            if (c.elementaryNamed)
                EXPECT_EQ(row->cells.back().find(notReferenced), std::string::npos) << rowLine(*row);
            else
                unnamed.push_back(uint16_t(0x0101 + k));
        }
        for (uint16_t pid : unnamed) {
            const RecordedRow* row = rowOf(pid);
            ASSERT_NE(row, nullptr) << pid;
            EXPECT_EQ(row->cells.back(), c.note) << rowLine(*row);
            EXPECT_EQ(int(row->priority), c.priority) << rowLine(*row);
        }
        std::vector<std::string> health;
        for (const RecordedRow& row : scan.lists.at("STREAMSTATS"))
            if (row.cells.at(0).rfind("Unreferenced_PID", 0) == 0)
                health.push_back(row.cells[0] + "| p" + std::to_string(row.priority));
        EXPECT_EQ(health, std::vector<std::string>{c.health});
    }
}

// Three programs: program 1's PMT (one section) and the first of the two sections of program 2's
// come every 1000 packets (0.1 s) from the start, the second section of program 2's only from
// packet 30000 on (3 s, further than the reader's 2 MiB packet ring can be ahead of a Stop before
// packet 7000); program 3's PMT is never sent. A scan stopped before packet 7000 read program
// 2's PMT without taking its table: it counts it as read and not taken, never "not sent" nor "not
// sent for the part read", and does not say it found no dynamic change, while program 3, of which
// it read nothing, is counted as not read before the Stop: as information, then, once the part
// read ran the PMT's period after the PAT named it, in red. Read to its end, only program 3 is not
// sent.
TEST(StoppedScanClaims, APmtTheStoppedScanReadButDidNotTakeIsNotCalledNotSent)
{
    constexpr uint16_t kTapPid = 0x0101;  // a PES packet in every 10th packet: the Stop's count
    const Bytes pat = test::pat(1, {{1, 0x1000}, {2, 0x1001}, {3, 0x1002}});
    const Bytes pmt1 = test::pmt(1, 0x0100, {}, {{0x02, kTapPid}});
    SectionHeader first{.tableId = 0x02, .tableIdExtension = 2, .lastSectionNumber = 1};
    SectionHeader second = first;
    second.sectionNumber = 1;
    // PCR_PID 0x0100 and no program_info, then one stream per section.
    const Bytes pmt2Part1 = longSection(first, Bytes{0xE1, 0x00, 0xF0, 0x00, 0x02, 0xE2, 0x01, 0xF0, 0x00});
    const Bytes pmt2Part2 = longSection(second, Bytes{0xE1, 0x00, 0xF0, 0x00, 0x02, 0xE2, 0x02, 0xF0, 0x00});
    TsBuilder ts;
    for (int i = 0; i < 40000; ++i) {
        if (i % 100 == 0)
            ts.pcrPacket(0x0100, uint64_t(i) * 2700);
        else if (i % 1000 == 1)
            ts.section(0x0000, pat);
        else if (i % 1000 == 2)
            ts.section(0x1000, pmt1);
        else if (i % 1000 == 3)
            ts.section(0x1001, pmt2Part1);
        else if (i >= 30000 && i % 1000 == 4)
            ts.section(0x1001, pmt2Part2);
        else if (i % 10 == 5)
            ts.pes(kTapPid, pesOfLength(0xE0, 150));
        else
            ts.nullPackets(1);
    }
    TempFolder streams;
    const std::string input = ts.writeFile(streams.path() + "/two-section-pmt.ts");

    const std::string program2 = "PAT.ProgramsNotTaken|PAT 0x0001 (ver0) lists 1 program whose PMT was read before "
                                 "the scan was stopped and not taken: program 2| p0";
    const std::string program3 = "PAT.ProgramsNotRead|PAT 0x0001 (ver0) lists 1 program no PMT of which was read "
                                 "before the scan was stopped: program 3";
    struct Case {
        const char* name;
        int stopAt;  // PES packets of kTapPid routed (0: not stopped)
        std::vector<std::string> programRows;
    };
    const Case cases[] = {
        {"read to its end",
         0,
         {"PAT.ProgramMissing|PAT 0x0001 (ver0) has PMT map (0x1002) for program 3 but PMT was not sent| p1"}},
        {"stopped at 0.3 s", 300, {program2, program3 + "| p0"}},
        {"stopped at 0.65 s", 650, {program2, program3 + "; not sent within N s of the PAT naming it| p1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StoppedScan scan = scanStopped(input, {kTapPid}, kTapPid, c.stopAt);
        ASSERT_EQ(scan.stopped, c.stopAt != 0);
        std::vector<std::string> programRows;
        for (const RecordedRow& row : scan.lists.at("VIOLATIONS")) {
            if (row.cells.size() > 1 && row.cells[0].rfind("PAT.Program", 0) == 0)
                programRows.push_back(row.cells[0] + "|" +
                                      std::regex_replace(row.cells[1], std::regex(R"([0-9]+\.[0-9]+ s\b)"), "N s") +
                                      "| p" + std::to_string(row.priority));
        }
        EXPECT_EQ(programRows, c.programRows);
        // The rules of the PMT that was not taken never ran: the stopped scan does not say it found
        // no dynamic change.
        std::vector<std::string> changes;
        for (const RecordedRow& row : scan.lists.at("DYNAMICCHANGES"))
            changes.push_back(row.cells.at(0));
        EXPECT_EQ(changes, c.stopAt == 0 ? std::vector<std::string>{"No SI Dynamic updates detected"}
                                         : std::vector<std::string>{});
    }
}

// A scan into a folder that holds a whole scan's files, stopped after it holds its folders and
// before it read a packet (the Stop is given as the SI tree's root is written, when the input
// starts and before the reader reads a byte): the earlier scan's files stay byte for byte, none is
// added, and the scan's only row says it was stopped before it began, as a Stop while it claims
// its folders says it. No list says what the input lacks: nothing of it was read.
TEST(StoppedScanClaims, AScanStoppedBeforeItReadAPacketLeavesTheLastScansFilesAndSaysOneRow)
{
    TsBuilder ts;
    const Bytes pat = test::pat(1, {{1, 0x1000}});
    const Bytes pmt = test::pmt(1, 0x0100, {}, {{0x02, 0x0101}, {0x03, 0x0102}});
    const Bytes sdt = test::sdt(true, 1, 2, {{1, false, false, 4, false, serviceDescriptor(0x01, "P", "One")}});
    const Bytes nit = test::nit(true, 2, networkNameDescriptor("Net"), {});
    for (int i = 0; i < 3000; ++i) {
        if (i % 100 == 0)
            ts.pcrPacket(0x0100, uint64_t(i) * 2700);
        else if (i % 1000 == 1)
            ts.section(0x0000, pat);
        else if (i % 1000 == 2)
            ts.section(0x1000, pmt);
        else if (i % 1000 == 3)
            ts.section(0x0011, sdt);
        else if (i % 1000 == 4)
            ts.section(0x0010, nit);
        else if (i % 10 == 5)
            ts.pes(0x0102, pesOfLength(0xC0, 150));
        else
            ts.nullPackets(1);
    }
    TempFolder inputs;
    const std::string input = ts.writeFile(inputs.path() + "/whole.ts");
    TempFolder saves;
    WholeRoad road({}, {}, nullptr, saves.path());
    ASSERT_EQ(road.scan(input), 1);
    const FolderBytes whole = road.outputs();
    for (const char* file : {"si/whole.ts.xml", "demultiplexed/whole.ts/Pids.txt",
                             "demultiplexed/whole.ts/SI/Services.xml", "demultiplexed/whole.ts/SI/Networks.xml"}) {
        ASSERT_TRUE(whole.count(file)) << file;
        EXPECT_GT(whole.at(file).size(), 0u) << file;
    }

    ASSERT_TRUE(scanStoppedAsItStarts(road, input));
    EXPECT_TRUE(road.outputs() == whole) << "the files of the whole scan changed";
    EXPECT_EQ(road.listsWithRows(), stoppedBeforeItBeganLists());
}

}  // namespace
}  // namespace orv::test::stoppedclaims
