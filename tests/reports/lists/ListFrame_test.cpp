// The result list frame: the manager makes the thirty reports, each adds its columns to its view,
// and the SI report coordinator clears, names, updates and saves them at the points of a scan.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine/ListViewSet.h"
#include "engine/core/engine/ScanProgress.h"
#include "engine/model/SIReportCoordinator.h"
#include "engine/model/violations/ViolationLog.h"
#include "engine/model/violations/ViolationSink.h"
#include "engine/reports/lists/ListReportBase.h"
#include "engine/reports/lists/ListReportManager.h"
#include "model/RecordingViews.h"

namespace orv {
namespace {

using Strings = std::vector<std::string>;

// Every list the reports write, with its columns as the lists show them.
struct ListColumnsCase {
    // The list's name. It is the name the fixture registers the view under, and the prefix of that
    // view's entries in the shared log.
    const char* key;
    // The exact column titles, left to right. The first test turns each into an expected
    // "addColumn <title>" call, so spelling, case and order all matter.
    Strings columns;
};

// The order of the entries matters as much as their contents: reportOrder() walks this array, so
// moving an entry changes the clear and save order that the scan test expects.
const ListColumnsCase kListColumns[] = {
    {"PIDLIST", {"PID", "Reference", "Delivery (Kbps)", "CC_Error", "Notes"}},
    {"SECTIONLIST", {"Table", "PID", "Sub Table", "Version", "Comments"}},
    {"REPETITION", {"Table", "PID", "Sections", "CRC_error", "Avg Interval", "Max Interval", "Comments"}},
    {"PCR", {"Program", "PCR PID", "PCRs", "Interval", "PCR_error", "Comments"}},
    {"PROGLIST", {"Program", "PID", "Component", "Tag(s)", "Comments"}},
    {"SUBTITLES", {"Subtitle Service", "PID", "Page-ID", "Pages", "Segments", "CLUT", "DDS", "Comments"}},
    {"TELETEXT", {"Teletext Service", "PID", "Initial Page", "Line", "Mode", "Packets", "Comments"}},
    {"VBI", {"VBI Service", "PID", "Line", "Packets", "Comments"}},
    {"METADATA", {"Metadata Service", "PID", "Modules", "Objects", "Comments"}},
    {"EMMECM", {"EMM/ECM", "PID", "Sections", "TableId(s)", "Comments"}},
    {"AUDIOLIST", {"Stream", "PID", "Frames", "Profile", "Sample", "Rate(Kbps)", "Comments"}},
    {"STREAMSTATS", {"Transport Stream Health Check"}},
    {"SOFTWAREUPDATE", {"Software Update", "PID", "OUI", "Type", "Groups", "Modules", "Comments"}},
    {"MHEG5", {"Object Carousel", "PID", "Modules", "Objects", "Comments"}},
    {"GUIDEPLUSLIST", {"Object Carousel", "PID", "Modules", "Objects", "Comments"}},
    {"HBBTVLIST", {"Object Carousel", "PID", "Modules", "Objects", "Comments"}},
    {"MULTIPLEXES", {"Network", "Multiplex", "Type", "Modulation", "Services", "Comments"}},
    {"BOUQUETS", {"Bouquet", "Transport", "Services", "Comments"}},
    {"TARGETREGIONS", {"Multiplex", "Service", "LCN", "Service-Id", "Target Regions", "Comments"}},
    {"NETWORKCHANGES", {"Network", "Cell", "Details", "Comments"}},
    {"SERVICESACTUALTS",
     {"Multiplex", "Service", "LCN", "Service-Id", "Type", "Running", "freeCA", "CMS", "Comments"}},
    {"SERVICESOTHERTS",
     {"Multiplex", "Service", "LCN", "Service-Id", "Type", "Running", "freeCA", "CMS", "Comments"}},
    {"SERVICESLINKAGE", {"Linkage", "Description", "Comments"}},
    {"SERVICESSIMULCAST", {"LCN", "Simulcast Service", "Comments"}},
    {"EITPFLIST", {"Service", "LCN", "EITpf", "Events", "Comments"}},
    {"EITSCHLIST", {"Service", "LCN", "EITsch", "Events", "Comments"}},
    {"CRIDS", {"CRID", "Locator", "EventID", "Event Name", "Comments"}},
    {"SERIESCRID", {"CRID", "Locator", "EventID", "Event Name", "Comments"}},
    {"RECOMMENDCRID", {"CRID", "Locator", "EventID", "Event Name", "Comments"}},
    {"EVENTLINKAGE", {"Linkage", "Description", "Comments"}},
};

// The clear (scan start) and save (scan end) order: the order of kListColumns.
Strings reportOrder()
{
    Strings keys;
    for (const ListColumnsCase& list : kListColumns)
        keys.emplace_back(list.key);
    return keys;
}

// The default set of views for a ListFrame: the two violation lists, which have no entry in
// kListColumns because the violation log writes them, followed by the lists of the reports.
Strings everyViewName()
{
    Strings names = {"VIOLATIONS", "DYNAMICCHANGES"};
    for (const ListColumnsCase& list : kListColumns)
        names.emplace_back(list.key);
    return names;
}

// An engine's result side over recording views: view set, log and sink, the manager and the
// coordinator that makes the reports from it. Every view call is also written into one log as
// "<LIST> <call>", so the order across lists can be read.
struct ListFrame {
    // Passing fewer names leaves the other reports without a view. With withManager false the
    // manager is still made, but the coordinator gets a null pointer in its place and so has no
    // reports.
    explicit ListFrame(Strings known = everyViewName(), bool withManager = true)
        : views(std::move(known), true), set(&views)
    {
        // The hooks are set before the log, the manager and the coordinator are made, so the
        // addColumn calls of construction are logged too. A test that wants only later calls has
        // to clear the log first.
        for (auto& [name, view] : views.lists) {
            const std::string key = name;
            // The lambda holds its own copy of the name but a plain pointer to this frame, so a
            // ListFrame has to stay at the address where it was constructed. ListViewSet likewise
            // holds the address of views.
            view->onCall = [this, key](const std::string& call) { log.push_back(key + " " + call); };
        }
        violationLog = newViolationLog(&progress, &set);
        sink = newViolationSink(violationLog.get(), &progress);
        ListReportSources sources;
        sources.views = &set;
        sources.violationSink = sink.get();
        sources.scanProgress = &progress;
        manager = newListReportManager(sources);
        // The coordinator gets plain pointers to the log, progress, sink and manager; the frame
        // keeps ownership of all of them.
        coordinator = std::make_unique<SIReportCoordinator>(
            violationLog.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &progress, nullptr, nullptr,
            sink.get(), withManager ? manager.get() : nullptr, nullptr);
        progress.reset(1);
    }
    test::RecordingListView* list(const std::string& key) { return views.list(key); }
    // The calls of one kind ("clear", "save", ...), as "<LIST>" in their order.
    Strings listsThatGot(const std::string& call) const
    {
        Strings keys;
        for (const std::string& entry : log) {
            // Only the first blank separates list from call. "PIDLIST addColumn PID" splits into
            // "PIDLIST" and "addColumn PID", so a call with an argument has to be asked for with
            // that argument included.
            const size_t blank = entry.find(' ');
            if (entry.substr(blank + 1) == call)
                keys.push_back(entry.substr(0, blank));
        }
        return keys;
    }

    // The declaration order is also the lifetime order. Members are destroyed from the bottom up,
    // so the coordinator goes first and the views, set, progress and string log outlive the
    // objects that were given pointers to them.
    test::RecordingViewManager views;
    ListViewSet set;
    ScanProgress progress;
    Strings log;
    std::unique_ptr<ViolationLog> violationLog;
    std::unique_ptr<ViolationSink> sink;
    std::unique_ptr<ListReportManager> manager;
    std::unique_ptr<SIReportCoordinator> coordinator;
};

// Making the frame is the whole action here: no scan is started, so the recorded calls are exactly
// those of construction.
TEST(ListFrame, EachReportAddsItsColumnsOnceInOrderWhenTheEngineIsMade)
{
    ListFrame frame;
    for (const ListColumnsCase& list : kListColumns) {
        SCOPED_TRACE(list.key);
        Strings expected;
        for (const std::string& column : list.columns)
            expected.push_back("addColumn " + column);
        // The complete call record is compared, so a column added twice, a column out of order or
        // a clear during construction would all fail.
        EXPECT_EQ(frame.list(list.key)->calls, expected);
    }
    // The violation lists are the log's: it adds their columns, no report writes into them.
    EXPECT_EQ(frame.list("VIOLATIONS")->calls.size(), frame.list("VIOLATIONS")->columns.size());
}

TEST(ListFrame, ScanStartClearsEveryListInOrderAndScanEndSavesThemInTheSameOrder)
{
    ListFrame frame;
    // Drops the addColumn calls of construction, leaving only what reset() causes.
    frame.log.clear();
    frame.coordinator->reset();
    Strings expected = {"VIOLATIONS", "DYNAMICCHANGES"};  // the log first
    for (const std::string& key : reportOrder())
        expected.push_back(key);
    EXPECT_EQ(frame.listsThatGot("clear"), expected);

    frame.coordinator->onInput("C:/streams/mux.ts");
    frame.coordinator->onEnd();
    // Emptied after onInput() and onEnd(), so the saves found below can only come from what
    // follows, not from an earlier step of the scan.
    frame.log.clear();
    frame.progress.complete();
    frame.coordinator->finish();
    expected = {"VIOLATIONS", "DYNAMICCHANGES"};  // the log is finished first
    for (const std::string& key : reportOrder())
        expected.push_back(key);
    EXPECT_EQ(frame.listsThatGot("save"), expected);

    // A second scan starts with every list emptied and its columns kept.
    frame.log.clear();
    frame.coordinator->reset();
    // The log was emptied just before this reset, so a match would mean a list had its PID column
    // added again. Lists without that column are covered by the size check in the loop.
    EXPECT_TRUE(frame.listsThatGot("addColumn PID").empty());
    for (const ListColumnsCase& list : kListColumns) {
        SCOPED_TRACE(list.key);
        // One clear for each of the two reset() calls, which also shows that neither construction
        // nor finish() clears a list.
        EXPECT_EQ(frame.list(list.key)->clears, 2);
        EXPECT_TRUE(frame.list(list.key)->rows.empty());
        EXPECT_EQ(frame.list(list.key)->columns.size(), list.columns.size());
    }
}

// reset() needs both parts. If either is absent it does nothing at all, rather than clearing the
// lists it could still reach.
TEST(ListFrame, NothingIsClearedWithoutTheViolationLogOrThePidList)
{
    // The violation log is present here, yet its two lists are not cleared either, because the
    // coordinator has no reports.
    ListFrame withoutReports(everyViewName(), false);
    withoutReports.log.clear();
    withoutReports.coordinator->reset();
    EXPECT_TRUE(withoutReports.log.empty());

    ListFrame frame;
    // The opposite case: a second coordinator gets the manager of the frame but a null violation
    // log as its first argument.
    SIReportCoordinator withoutLog(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &frame.progress,
                                   nullptr, nullptr, nullptr, frame.manager.get(), nullptr);
    // Has to come after withoutLog is constructed, since making reports can add columns to the
    // same views and those calls would be logged.
    frame.log.clear();
    withoutLog.reset();
    EXPECT_TRUE(frame.log.empty());
}

TEST(ListFrame, AReportWithoutItsViewWritesNothing)
{
    // The caller supplies only the violation lists and PROGLIST.
    ListFrame frame({"VIOLATIONS", "DYNAMICCHANGES", "PROGLIST"});
    frame.coordinator->reset();
    frame.coordinator->onInput("a.ts");
    frame.coordinator->onEnd();
    frame.coordinator->finish();
    EXPECT_EQ(frame.list("PROGLIST")->clears, 1);
    EXPECT_EQ(frame.list("PROGLIST")->saves, 1);
    // The log was not emptied in this test, so the check covers construction as well as the scan:
    // a report without a view adds no columns, clears nothing and saves nothing.
    for (const std::string& entry : frame.log)
        EXPECT_TRUE(entry.starts_with("PROGLIST") || entry.starts_with("VIOLATIONS") ||
                    entry.starts_with("DYNAMICCHANGES"))
            << entry;

    // Every slot still has its report.
    for (int slot = 1; slot < kListReportSlotCount; ++slot) {
        if (slot == 27)
            continue;
        auto report = frame.manager->newListReport(static_cast<ListReportSlot>(slot));
        // ASSERT rather than EXPECT, because the next lines dereference the report.
        ASSERT_NE(report, nullptr) << slot;
        // Most of these reports have no view, and clear() and save() still return 0 for them.
        EXPECT_EQ(report->clear(), 0);
        EXPECT_EQ(report->save(), 0);
    }
    // Slot numbers 0 and 32 give a null pointer instead of a report, so a caller that casts an
    // integer to a slot has to check the result.
    EXPECT_EQ(frame.manager->newListReport(static_cast<ListReportSlot>(0)), nullptr);
    EXPECT_EQ(frame.manager->newListReport(static_cast<ListReportSlot>(32)), nullptr);
}

TEST(ListFrame, TheStreamNameIsKeptAsItsBaseName)
{
    // Keeping the name needs no view or other source, so the first argument can be null.
    FrameListReport report(nullptr, listcolumns::kPidList);
    // The text after the last slash is kept. A path ending in a slash therefore gives an empty
    // name, and a null path is stored as an empty name too.
    const std::pair<const char*, const char*> cases[] = {
        {"a.ts", "a.ts"}, {"x/y/a.ts", "a.ts"}, {"C:/streams/a.ts", "a.ts"}, {"dir/", ""}, {"", ""}, {nullptr, ""},
    };
    for (const auto& [path, kept] : cases) {
        report.setStreamName(path);
        EXPECT_EQ(report.streamName(), kept) << (path ? path : "(null)");
    }
    // At most 511 bytes, never half a UTF-8 character.
    std::string longName(510, 'a');
    // Two characters of two bytes each bring the name to 514 bytes. A plain cut at 511 would keep
    // the 510 letters and the first byte of a character, so the cut has to step back to 510.
    longName += "\xC3\xA9\xC3\xA9";
    report.setStreamName(longName.c_str());
    EXPECT_EQ(report.streamName(), std::string(510, 'a'));
}

}  // namespace
}  // namespace orv
