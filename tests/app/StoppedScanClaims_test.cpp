// A scan that is stopped, or refused, claims nothing it did not see.
//
// Stopped: the CA PIDs' rows count every section the part of the input that was read carried. A
// quiet PID's sections wait in its filter until its worker is woken for a batch, and the abort
// drops what a filter still holds unhandled; the sections are counted all the same, so a PID that
// carried sections never reads "No Sections Found". The scan is stopped from the routing thread at
// a count of sections of one CA PID, and taps on every CA PID count the sections routed. The
// workers are woken only for a whole batch here, as on a machine where the input keeps the routing
// thread busy, so that what the filters hold at the Stop does not depend on the machine.
//
// Refused: a scan refused for want of space on the output drive ran no input, and its lists say
// nothing; "No SI Violations detected" and "No SI Dynamic updates detected" are claims about an
// input it never read.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "WholeRoad.h"
#include "engine/core/demux/PacketRouter.h"
#include "engine/core/demux/PacketTap.h"
#include "engine/core/demux/TsDemux.h"
#include "engine/core/runtime/Timing.h"
#include "engine/core/scan/TsInputChain.h"
#include "support/SectionBuilder.h"
#include "support/TsBuilder.h"

namespace orv::test::stoppedclaims {
namespace {

// Counts the sections that start in the packets routed on the tapped PIDs (each packet with
// payload_unit_start_indicator set), and stops the scan once `stopAt` have started on `stopPid`
// (0: never). The tap is called under the router lock, in routing order; flushTap on the routing
// thread, once the sections of the packets routed so far have been handed to the filters.
class SectionTap final : public PacketTap {
public:
    SectionTap(Engine& engine, uint16_t stopPid, int stopAt) : engine_(engine), stopPid_(stopPid), stopAt_(stopAt) {}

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
    std::mutex mutex_;
    std::map<uint16_t, int> started_;
    std::atomic<bool> stopped_{false};
};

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
    WholeRoad road;
    SectionTap tap(road.engine(), stopPid, stopAt);
    PacketRouter& router = road.engine().tsInputChain()->getDemux(0)->router();
    for (uint16_t pid : caPids)
        EXPECT_EQ(router.addPacketTap(pid, &tap), 0);
    {
        FastScanTiming fast;
        // The input the routing thread stops is not waited for to let go of the routing thread.
        timing::readerStopLimit.set(std::chrono::milliseconds(20));
        // A worker is woken for a whole batch of records only.
        timing::wakeDelayLimit.set(std::chrono::hours(1));
        switchEverythingOn(road.engine());
        road.engine().resetSearch();
        EXPECT_EQ(road.engine().addInputFile(input.c_str()), 0);
        ScanEventListener events;
        EXPECT_EQ(road.engine().doScan(&events), 1);
        timing::wakeDelayLimit.restore();
    }
    router.removePacketTap(&tap);
    CaScan scan;
    scan.stopped = tap.stopped();
    for (uint16_t pid : caPids)
        scan.started[pid] = tap.started(pid);
    for (const RecordedRow& row : road.listView("EMMECM")->rows)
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
            // how long it was read, or that the length is unknown.
            EXPECT_EQ(row.sections, scan.started.at(pid));
            if (row.sections > 0) {
                EXPECT_EQ(row.comment, "");
            } else {
                EXPECT_EQ(row.comment.rfind("No Sections in the ", 0), 0u) << row.comment;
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

}  // namespace
}  // namespace orv::test::stoppedclaims
