#include "engine/model/violations/ViolationLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine/ListViewSet.h"
#include "engine/core/engine/ScanProgress.h"
#include "engine/model/ScanCoverage.h"
#include "engine/model/violations/HeldRowStore.h"
#include "engine/model/violations/HeldViolationSink.h"
#include "engine/model/violations/ViolationSink.h"
#include "model/RecordingViews.h"

namespace orv {
namespace {

using test::RecordingListView;
using test::RecordingViewManager;

struct LogFixture : ::testing::Test {
    explicit LogFixture(std::vector<std::string> known = {"VIOLATIONS", "DYNAMICCHANGES"})
        : views(std::move(known)), set(&views), log(newViolationLog(&progress, &set))
    {
        progress.reset(1);
    }
    RecordingListView* violations() { return views.list("VIOLATIONS"); }
    RecordingListView* changes() { return views.list("DYNAMICCHANGES"); }
    int32_t counted() { return progress.state().violations; }

    RecordingViewManager views;
    ListViewSet set;
    ScanProgress progress;
    std::unique_ptr<ViolationLog> log;
};

TEST(ViolationLogMake, RefusesWithoutViewSetAndAddsColumnsToEachView)
{
    ScanProgress progress;
    EXPECT_EQ(newViolationLog(&progress, nullptr), nullptr);

    RecordingViewManager views;
    ListViewSet set(&views);
    auto log = newViolationLog(&progress, &set);
    ASSERT_NE(log, nullptr);
    for (const char* name : {"VIOLATIONS", "DYNAMICCHANGES"})
        EXPECT_EQ(views.list(name)->columns, (std::vector<std::string>{"Rule", "Description"})) << name;
}

// Severity and list decide the colour of a row and whether it counts as a violation.
TEST_F(LogFixture, SeverityAndListDecideColourAndCount)
{
    struct Case {
        bool dynamicChange;
        int32_t severity;
        int priority;
        int counted;
    };
    const Case cases[] = {
        {false, 0, 1, 1},
        {false, 1, 0, 0},
        {false, 3, 0, 0},
        {true, 0, 1, 0},
        {true, 3, 0, 0},
    };
    for (const Case& c : cases) {
        int before = counted();
        int result = c.dynamicChange ? log->reportDynamicChange(nullptr, "PAT.VersionChange", c.severity, "%s %d", "x", 7)
                                     : log->reportViolation(nullptr, "PMT.DescriptorError", c.severity, "%s %d", "x", 7);
        EXPECT_EQ(result, 0);
        RecordingListView* view = c.dynamicChange ? changes() : violations();
        ASSERT_FALSE(view->rows.empty());
        const auto& row = view->rows.back();
        EXPECT_EQ(row.cells, (std::vector<std::string>{c.dynamicChange ? "PAT.VersionChange" : "PMT.DescriptorError", "x 7"}));
        EXPECT_EQ(row.priority, c.priority) << "severity " << c.severity;
        EXPECT_EQ(counted() - before, c.counted) << "severity " << c.severity;
    }
}

TEST_F(LogFixture, MessagesAreCutAt509BytesAndRuleIdsAt511)
{
    std::string longText(700, 'a');
    std::string longId(600, 'R');
    log->reportViolation(nullptr, longId.c_str(), 3, "%s", longText.c_str());
    ASSERT_EQ(violations()->rows.size(), 1u);
    EXPECT_EQ(violations()->rows[0].cells[0].size(), 511u);
    EXPECT_EQ(violations()->rows[0].cells[1], std::string(509, 'a'));

    // A cut never splits a UTF-8 character.
    std::string text(508, 'b');
    text += "\xC3\xA9\xC3\xA9";  // é é: the first one straddles byte 509
    log->reportViolation(nullptr, "X.Y", 3, "%s", text.c_str());
    EXPECT_EQ(violations()->rows[1].cells[1], std::string(508, 'b'));
}

TEST_F(LogFixture, StreamBytesThatAreNoUtf8BecomeDotsAndUtf8StaysAsItIs)
{
    struct Case {
        const char* argument;
        const char* shown;
    };
    const Case cases[] = {
        {"\xE7\xC7\xE8", "..."},                  // Latin-1 bytes of a language code
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},  // "été" in UTF-8 stays
        {"a\xC3", "a."},                           // a character cut by the stream
        {"\xC0\xAF", ".."},                        // an overlong '/'
        {"\xED\xA0\x80", "..."},                   // a surrogate
        {"\xF4\x90\x80\x80", "...."},               // above U+10FFFF
        {"\xF0\x9F\x93\xBA", "\xF0\x9F\x93\xBA"},   // a four-byte character stays
    };
    for (const Case& c : cases) {
        log->reportViolation(nullptr, "TOT.EmptyName", 0, "bouquet name (%s) text field is empty", c.argument);
        EXPECT_EQ(violations()->rows.back().cells[1],
                  std::string("bouquet name (") + c.shown + ") text field is empty")
            << c.argument;
    }
}

TEST_F(LogFixture, NullIdOrFormatLeavesNoTrace)
{
    EXPECT_EQ(log->reportViolation(nullptr, nullptr, 0, "%s", "x"), -1);
    EXPECT_EQ(log->reportDynamicChange(nullptr, "A.B", 0, nullptr), -1);
    EXPECT_TRUE(violations()->rows.empty());
    EXPECT_TRUE(changes()->rows.empty());
    EXPECT_EQ(log->getViolationCount(), 0);
    EXPECT_EQ(counted(), 0);
}

TEST_F(LogFixture, FinishAddsPlaceholdersOnlyToEmptyListsAndSavesBoth)
{
    log->finish();
    ASSERT_EQ(violations()->rows.size(), 1u);
    EXPECT_EQ(violations()->rows[0].cells, (std::vector<std::string>{"No SI Violations detected", ""}));
    EXPECT_EQ(violations()->rows[0].priority, 0);
    ASSERT_EQ(changes()->rows.size(), 1u);
    EXPECT_EQ(changes()->rows[0].cells, (std::vector<std::string>{"No SI Dynamic updates detected", ""}));
    EXPECT_EQ(violations()->saves, 1);
    EXPECT_EQ(changes()->saves, 1);

    // Only dynamic changes: the violations placeholder, the change row, nothing counted.
    log->clear();
    EXPECT_TRUE(violations()->rows.empty());
    log->reportDynamicChange(nullptr, "SDT.VersionChange", 3, "change");
    log->finish();
    ASSERT_EQ(violations()->rows.size(), 1u);
    EXPECT_EQ(violations()->rows[0].cells[0], "No SI Violations detected");
    ASSERT_EQ(changes()->rows.size(), 1u);
    EXPECT_EQ(changes()->rows[0].cells[1], "change");
    EXPECT_EQ(counted(), 0);
}

// What the scan covered decides the placeholders: none unless its findings are complete, and a
// stopped scan's speak of the part read.
TEST_F(LogFixture, FinishAsTheScanCoveredItSaysNoneOnlyOfWhatWasRead)
{
    struct Case {
        const char* name;
        bool stopped;
        bool keptFromRules;
        bool inputEnded;
        const char* violations;  // the placeholders' first cells; null: none
        const char* changes;
    };
    const Case cases[] = {
        {"read to its end", false, false, true, "No SI Violations detected", "No SI Dynamic updates detected"},
        {"stopped", true, false, true, "No SI Violations detected before the scan was stopped",
         "No SI Dynamic updates detected before the scan was stopped"},
        {"stopped, tables kept from their rules", true, true, true, nullptr, nullptr},
        {"no input ended", false, false, false, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log->clear();
        ScanCoverage coverage;
        if (c.inputEnded)
            coverage.inputEnded({.stopped = c.stopped, .packets = 3000, .ms = 300});
        if (c.keptFromRules)
            coverage.keptFromRules();
        log->finish(coverage);
        const auto firstCells = [](const RecordingListView* view) {
            std::vector<std::string> cells;
            for (const auto& row : view->rows)
                cells.push_back(row.cells.at(0));
            return cells;
        };
        const auto expected = [](const char* text) {
            return text != nullptr ? std::vector<std::string>{text} : std::vector<std::string>{};
        };
        EXPECT_EQ(firstCells(violations()), expected(c.violations));
        EXPECT_EQ(firstCells(changes()), expected(c.changes));
    }
}

TEST_F(LogFixture, TwoHundredErrorsGiveTwoHundredRowsAndCount)
{
    for (int i = 0; i < 200; ++i)
        log->reportViolation(nullptr, "CAS.Error", 0, "row %d", i);
    EXPECT_EQ(violations()->rows.size(), 200u);
    EXPECT_EQ(counted(), 200);
    log->finish();
    EXPECT_EQ(violations()->rows.size(), 200u);  // no placeholder
}

struct LogWithoutChangesView : LogFixture {
    LogWithoutChangesView() : LogFixture({"VIOLATIONS"}) {}
};

TEST_F(LogWithoutChangesView, DropsDynamicChangesAndNothingElse)
{
    EXPECT_EQ(log->reportDynamicChange(nullptr, "PAT.VersionChange", 0, "gone"), -1);
    EXPECT_EQ(log->reportViolation(nullptr, "PAT.Error", 0, "kept"), 0);
    EXPECT_EQ(violations()->rows.size(), 1u);
    EXPECT_EQ(counted(), 1);
    log->finish();  // counted, so no placeholder in the missing view
    EXPECT_EQ(violations()->saves, 1);
}

TEST_F(LogFixture, SinkReportsLookLikeLocatedReportsAndCountItems)
{
    auto sink = newViolationSink(log.get(), &progress);
    sink->report("EITpf.Error", 0, "Service %d EITpf information is absent when signalled as present (EITpf=1)", 17);
    log->reportViolation(nullptr, "EITpf.Error", 0, "Service %d EITpf information is absent when signalled as present (EITpf=1)", 17);
    ASSERT_EQ(violations()->rows.size(), 2u);
    EXPECT_EQ(violations()->rows[0].cells, violations()->rows[1].cells);
    EXPECT_EQ(violations()->rows[0].priority, 1);
    // A percent sign in the formatted text is taken as it is.
    sink->report("X.Y", 3, "%s", "100% done");
    EXPECT_EQ(violations()->rows[2].cells[1], "100% done");

    sink->countItem();
    sink->countItem();
    EXPECT_EQ(progress.state().itemsScanned, 2);

    ViolationSink detached(nullptr, nullptr);
    detached.report("X.Y", 0, "nothing");
    detached.countItem();
    EXPECT_EQ(violations()->rows.size(), 3u);
}

std::vector<std::string> descriptions(const RecordingListView* view)
{
    std::vector<std::string> out;
    for (const auto& row : view->rows)
        out.push_back(row.cells[0] + "|" + row.cells[1] + "|p" + std::to_string(row.priority));
    return out;
}

// A log whose rows of one rule stop at rowsPerRule, with its views, its scan progress and a sink.
struct BoundedLog {
    explicit BoundedLog(size_t rowsPerRule)
        : views({"VIOLATIONS", "DYNAMICCHANGES"}),
          set(&views),
          log(newViolationLog(&progress, &set, rowsPerRule)),
          sink(newViolationSink(log.get(), &progress))
    {
        progress.reset(1);
    }
    RecordingViewManager views;
    ListViewSet set;
    ScanProgress progress;
    std::unique_ptr<ViolationLog> log;
    std::unique_ptr<ViolationSink> sink;
};

// A held sink counts each report at once, as the log does, and lists its rows only when they are
// handed over: a handler's in the order reported, or ordered by rule id and text.
TEST_F(LogFixture, HeldRowsCountAtOnceAndAreListedWhenHandedOver)
{
    auto sink = newViolationSink(log.get(), &progress);
    HeldRowStore store(sink.get());
    std::unique_ptr<HeldRowStore::Sink> handler = store.newSink();
    handler->report("Audio.PTS_Error", 0, "pid 0x%x late", 0x102);
    handler->report("Subtitle.OutputLimit", 3, "limit %d", 2);
    handler->report("Audio.PTS_Error", 0, "%s", std::string(600, 'x').c_str());
    handler->countItem();
    EXPECT_EQ(counted(), 2);
    EXPECT_EQ(progress.state().itemsScanned, 1);
    EXPECT_TRUE(violations()->rows.empty());
    log->reportViolation(nullptr, "PMT.DescriptorError", 0, "from a rule");
    EXPECT_EQ(violations()->rows.size(), 1u);

    handler->handOver();
    EXPECT_EQ(descriptions(violations()),
              (std::vector<std::string>{"PMT.DescriptorError|from a rule|p1", "Audio.PTS_Error|pid 0x102 late|p1",
                                        "Subtitle.OutputLimit|limit 2|p0",
                                        "Audio.PTS_Error|" + std::string(509, 'x') + "|p1"}));
    EXPECT_EQ(counted(), 3);  // nothing counted twice
    handler->handOver();
    EXPECT_EQ(violations()->rows.size(), 4u);

    HeldViolationSink anyThread(sink.get());
    for (const char* text : {"b", "c", "a"})
        anyThread.report("Output.FileNotWritten", 1, "%s", text);
    anyThread.report("Carousel.Loss", 0, "z");
    anyThread.handOverSorted();
    const std::vector<std::string> all = descriptions(violations());
    EXPECT_EQ(std::vector<std::string>(all.begin() + 4, all.end()),
              (std::vector<std::string>{"Carousel.Loss|z|p1", "Output.FileNotWritten|a|p0", "Output.FileNotWritten|b|p0",
                                        "Output.FileNotWritten|c|p0"}));
    EXPECT_EQ(counted(), 4);

    // Rows held and handed over are the scan's findings: no placeholder.
    log->finish();
    EXPECT_EQ(violations()->rows.size(), 8u);
}

// A handler that repeats one finding without end holds the same rows whether it repeats it ten
// times more or not: of each rule as many rows as the log lists of one rule, then, at the end of
// the scan, one row that says how many more there were. Every finding still counts in the scan,
// and a rule below the bound loses nothing.
TEST(HeldViolationSinkBound, HeldRowsOfOneRuleStopAtTheLogsBoundAndOneRowCountsTheRest)
{
    constexpr size_t kBound = 20;
    struct Case {
        const char* name;
        size_t taps;  // reports of "Carousel.TapError"
    };
    const Case cases[] = {
        {"AtTheBound", kBound},
        {"PastIt", 2 * kBound + 3},
        {"TenTimesAsMany", 20 * kBound + 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoundedLog bounded(kBound);
        HeldRowStore store(bounded.sink.get());
        std::unique_ptr<HeldRowStore::Sink> handler = store.newSink();
        handler->report("Carousel.FilterRefused", 1, "refused");
        for (size_t i = 0; i < c.taps; ++i)
            handler->report("Carousel.TapError", 0, "tap %zu", i);
        handler->report("Carousel.NotExported", 0, "lost");
        EXPECT_EQ(store.heldRows(), kBound + 2);
        EXPECT_EQ(bounded.progress.state().violations, int32_t(c.taps) + 1);

        handler->handOver();
        EXPECT_EQ(store.heldRows(), 0u);
        bounded.log->finish();
        std::vector<std::string> expected = {"Carousel.FilterRefused|refused|p0"};
        for (size_t i = 0; i < kBound; ++i)
            expected.push_back("Carousel.TapError|tap " + std::to_string(i) + "|p1");
        expected.push_back("Carousel.NotExported|lost|p1");
        if (c.taps > kBound)
            expected.push_back("Carousel.TapError|and " + std::to_string(c.taps - kBound) +
                               " more of this rule, not listed|p1");
        EXPECT_EQ(descriptions(bounded.views.list("VIOLATIONS")), expected);
        EXPECT_EQ(bounded.progress.state().violations, int32_t(c.taps) + 1);  // the rows handed over count nothing again
    }

    // A sink whose rows are sorted keeps every row (which rows a bound kept would follow the order
    // in which the threads reported); the log lists the first of them in their sorted order.
    BoundedLog bounded(kBound);
    HeldViolationSink anyThread(bounded.sink.get());
    for (size_t i = 0; i < 3 * kBound; ++i)
        anyThread.report("Output.FileNotWritten", 1, "file %04zu", 3 * kBound - 1 - i);
    EXPECT_EQ(anyThread.heldRows(), 3 * kBound);
    anyThread.handOverSorted();
    bounded.log->finish();
    const auto& rows = bounded.views.list("VIOLATIONS")->rows;
    ASSERT_EQ(rows.size(), kBound + 1);
    EXPECT_EQ(rows.front().cells[1], "file 0000");
    EXPECT_EQ(rows[kBound - 1].cells[1], "file 0019");
    EXPECT_EQ(rows.back().cells[1], "and 40 more of this rule, not listed");
}

// Rows of one rule from many handlers and from the rules meet in the log under one bound: the
// first rows in the order they are listed (the rules' as they come, each handler's when it is
// handed over), then one row whose count is the sum of every finding past them, whatever number
// of handlers reported the rule and however many each kept.
TEST(HeldViolationSinkBound, OneRuleOfManyHandlersListsOneBoundAndOneRowWithTheSum)
{
    constexpr size_t kBound = 20;
    struct Case {
        const char* name;
        size_t handlers;
        size_t findingsEach;  // of "Audio.PTS_Error" by each handler
        size_t direct;        // of the same rule straight to the log, before the hand-overs
    };
    const Case cases[] = {
        {"ManyHandlersBelowTheBoundEach", 8, 5, 0},
        {"ManyHandlersPastTheBoundEach", 8, kBound + 3, 0},
        {"AndTheRulesToo", 3, 2 * kBound, kBound / 2},
        {"OneHandlerAtTheBound", 1, kBound, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoundedLog bounded(kBound);
        HeldRowStore store(bounded.sink.get());
        std::vector<std::unique_ptr<HeldRowStore::Sink>> handlers;
        for (size_t h = 0; h < c.handlers; ++h)
            handlers.push_back(store.newSink());
        for (size_t i = 0; i < c.findingsEach; ++i)
            for (size_t h = 0; h < c.handlers; ++h)
                handlers[h]->report("Audio.PTS_Error", 0, "handler %zu finding %zu", h, i);
        for (size_t i = 0; i < c.direct; ++i)
            bounded.log->reportViolation(nullptr, "Audio.PTS_Error", 0, "rule finding %zu", i);
        for (auto& handler : handlers)
            handler->handOver();
        bounded.log->finish();

        const size_t findings = c.handlers * c.findingsEach + c.direct;
        std::vector<std::string> expected;
        for (size_t i = 0; i < c.direct; ++i)
            expected.push_back("Audio.PTS_Error|rule finding " + std::to_string(i) + "|p1");
        for (size_t h = 0; h < c.handlers && expected.size() < kBound; ++h)
            for (size_t i = 0; i < c.findingsEach && expected.size() < kBound; ++i)
                expected.push_back("Audio.PTS_Error|handler " + std::to_string(h) + " finding " + std::to_string(i) +
                                   "|p1");
        if (findings > kBound)
            expected.push_back("Audio.PTS_Error|and " + std::to_string(findings - kBound) +
                               " more of this rule, not listed|p1");
        EXPECT_EQ(descriptions(bounded.views.list("VIOLATIONS")), expected);
        EXPECT_EQ(bounded.progress.state().violations, int32_t(findings));
    }
}

// The rows of many handlers wait in one store, whatever the threads do: however the handlers'
// reports interleave and in whatever order the handlers stop, the store holds no more rows of a
// rule than the log can still list, and the log lists the same rows in the same order: each
// handler's rows together and as it reported them, the handlers in the order their sinks were
// made, up to the bound, then one row that counts every finding past it (its colour that of the
// first finding not listed). A handler that stops before one made earlier waits for it.
TEST(HeldRowStoreBound, RowsOfManyHandlersWaitWithinTheRoomAndComeInOneOrderWhateverTheThreads)
{
    constexpr size_t kBound = 30;
    constexpr size_t kDirect = 5;     // rows of "Carousel.TapError" the rules listed first
    constexpr size_t kHandlers = 6;
    constexpr size_t kFindings = 12;  // of "Carousel.TapError" by each handler
    enum class Reports { InTheOrderMade, LastMadeFirst, InTurn, OnThreadsOfTheirOwn };
    enum class Stops { InTheOrderMade, LastMadeFirst, Released };
    struct Case {
        const char* name;
        Reports reports;
        Stops stops;
    };
    const Case cases[] = {
        {"one handler after another", Reports::InTheOrderMade, Stops::InTheOrderMade},
        {"the last made first, stopping first", Reports::LastMadeFirst, Stops::LastMadeFirst},
        {"in turn, released", Reports::InTurn, Stops::Released},
        {"threads of their own, the last stopping first", Reports::OnThreadsOfTheirOwn, Stops::LastMadeFirst},
        {"threads of their own", Reports::OnThreadsOfTheirOwn, Stops::InTheOrderMade},
    };
    // Every third tap is information, so that the count row shows whose finding came first.
    const auto severityOf = [](size_t tap) { return tap % 3 == 1 ? 3 : 0; };

    // The rules' rows, then handlers 0 and 1 whole, then handler 2 up to the bound, then the "refused"
    // rows of the others (a rule of its own, far from its bound); the count row at the end.
    std::vector<std::string> expected;
    for (size_t i = 0; i < kDirect; ++i)
        expected.push_back("Carousel.TapError|rule finding " + std::to_string(i) + "|p1");
    size_t taps = kDirect;
    for (size_t h = 0; h < kHandlers; ++h)
        for (size_t i = 0; i < kFindings; ++i) {
            if (taps < kBound) {
                expected.push_back("Carousel.TapError|handler " + std::to_string(h) + " tap " + std::to_string(i) +
                                   (severityOf(i) == 0 ? "|p1" : "|p0"));
                ++taps;
            }
            if (i == 0)
                expected.push_back("Carousel.FilterRefused|handler " + std::to_string(h) + " refused|p0");
        }
    // Handler 2's tap 1, the first not listed, is information.
    expected.push_back("Carousel.TapError|and " + std::to_string(kDirect + kHandlers * kFindings - kBound) +
                       " more of this rule, not listed|p0");

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoundedLog bounded(kBound);
        for (size_t i = 0; i < kDirect; ++i)
            bounded.log->reportViolation(nullptr, "Carousel.TapError", 0, "rule finding %zu", i);
        HeldRowStore store(bounded.sink.get());
        std::vector<std::unique_ptr<HeldRowStore::Sink>> handlers;
        for (size_t h = 0; h < kHandlers; ++h)
            handlers.push_back(store.newSink());
        const auto report = [&](size_t h, size_t i) {
            handlers[h]->report("Carousel.TapError", severityOf(i), "handler %zu tap %zu", h, i);
            if (i == 0)
                handlers[h]->report("Carousel.FilterRefused", 1, "handler %zu refused", h);
        };
        const auto reportAll = [&](size_t h) {
            for (size_t i = 0; i < kFindings; ++i)
                report(h, i);
        };
        switch (c.reports) {
        case Reports::InTheOrderMade:
            for (size_t h = 0; h < kHandlers; ++h)
                reportAll(h);
            break;
        case Reports::LastMadeFirst:
            for (size_t h = kHandlers; h-- > 0;)
                reportAll(h);
            break;
        case Reports::InTurn:
            for (size_t i = 0; i < kFindings; ++i)
                for (size_t h = 0; h < kHandlers; ++h)
                    report(h, i);
            break;
        case Reports::OnThreadsOfTheirOwn: {
            std::atomic<bool> go{false};
            std::vector<std::thread> threads;
            for (size_t h = 0; h < kHandlers; ++h)
                threads.emplace_back([&, h] {
                    while (!go.load())
                        std::this_thread::yield();
                    reportAll(h);
                });
            go.store(true);
            for (std::thread& thread : threads)
                thread.join();
            break;
        }
        }
        // Never more rows of the flooded rule than the log can still list, and every "refused" row.
        EXPECT_LE(store.peakHeldRows(), kBound - kDirect + kHandlers);
        EXPECT_EQ(bounded.progress.state().violations, int32_t(kDirect + kHandlers * kFindings * 2 / 3));

        switch (c.stops) {
        case Stops::InTheOrderMade:
            for (auto& handler : handlers)
                handler->handOver();
            break;
        case Stops::LastMadeFirst:
            // Nothing is listed while the first handler still runs.
            for (size_t h = kHandlers; h-- > 1;)
                handlers[h]->handOver();
            EXPECT_EQ(bounded.views.list("VIOLATIONS")->rows.size(), kDirect);
            handlers[0]->handOver();
            break;
        case Stops::Released:
            while (!handlers.empty())
                handlers.pop_back();
            break;
        }
        EXPECT_EQ(store.heldRows(), 0u);
        bounded.log->finish();
        EXPECT_EQ(descriptions(bounded.views.list("VIOLATIONS")), expected);
    }
}

// A rule that reports without end (every new version of a table repeats the same finding) lists
// the same rows in a scan whether it reports ten times more or not: the first rows of the rule in
// each list, then, at the end of the scan, one row that says how many more there were. Every
// finding still counts, in the log and in the scan's violations; a rule below the bound loses
// nothing, and the rows a held sink hands over pass the same bound; the next scan starts its rows
// afresh.
TEST(ViolationLogBound, RowsOfOneRuleStopAtTheBoundOfTheScanAndOneRowCountsTheRest)
{
    constexpr size_t kBound = 20;
    struct Case {
        const char* name;
        size_t findings;  // of "PMT.DescriptorOmitted" (an error) and of "BAT.VersionChange" (a change)
    };
    const Case cases[] = {
        {"BelowTheBound", kBound - 1},
        {"AtTheBound", kBound},
        {"PastIt", kBound + 1},
        {"TenTimesAsMany", 10 * kBound + 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoundedLog bounded(kBound);
        RecordingViewManager& views = bounded.views;
        ScanProgress& progress = bounded.progress;
        ViolationLog* log = bounded.log.get();
        ViolationSink* sink = bounded.sink.get();
        log->reportViolation(nullptr, "PAT.ProgramMissing", 0, "missing");
        for (size_t i = 0; i < c.findings; ++i) {
            log->reportViolation(nullptr, "PMT.DescriptorOmitted", 0, "PMT program %zu omits", i);
            log->reportDynamicChange(nullptr, "BAT.VersionChange", 3, "bouquet %zu", i);
        }
        // Through the sink as well, and held rows past the log's bound (the same bound holds them).
        sink->report("PMT.DescriptorOmitted", 0, "through the sink");
        HeldRowStore store(sink);
        std::unique_ptr<HeldRowStore::Sink> handler = store.newSink();
        for (size_t i = 0; i < kBound + 5; ++i)
            handler->report("Audio.PTS_Error", 0, "held %zu", i);
        handler->handOver();
        log->reportViolation(nullptr, "PAT.Error", 1, "after");
        log->finish();

        const size_t omittedRows = std::min(c.findings + 1, kBound);
        const size_t more = c.findings + 1 - omittedRows;
        std::vector<std::string> expected = {"PAT.ProgramMissing|missing|p1"};
        for (size_t i = 0; i < std::min(c.findings, kBound); ++i)
            expected.push_back("PMT.DescriptorOmitted|PMT program " + std::to_string(i) + " omits|p1");
        if (c.findings < kBound)
            expected.push_back("PMT.DescriptorOmitted|through the sink|p1");
        for (size_t i = 0; i < kBound; ++i)
            expected.push_back("Audio.PTS_Error|held " + std::to_string(i) + "|p1");
        expected.push_back("PAT.Error|after|p0");
        if (more > 0)
            expected.push_back("PMT.DescriptorOmitted|and " + std::to_string(more) + " more of this rule, not listed|p1");
        expected.push_back("Audio.PTS_Error|and 5 more of this rule, not listed|p1");
        EXPECT_EQ(descriptions(views.list("VIOLATIONS")), expected);
        EXPECT_EQ(omittedRows + (more > 0 ? 1 : 0) + kBound + 3, views.list("VIOLATIONS")->rows.size());

        std::vector<std::string> changes;
        for (size_t i = 0; i < std::min(c.findings, kBound); ++i)
            changes.push_back("BAT.VersionChange|bouquet " + std::to_string(i) + "|p0");
        if (c.findings > kBound)
            changes.push_back("BAT.VersionChange|and " + std::to_string(c.findings - kBound) +
                              " more of this rule, not listed|p0");
        EXPECT_EQ(descriptions(views.list("DYNAMICCHANGES")), changes);

        // Every finding counts: the errors in the scan, every report in the log.
        EXPECT_EQ(progress.state().violations, int32_t(c.findings + kBound + 7));
        EXPECT_EQ(log->getViolationCount(), int32_t(c.findings + kBound + 8));
        EXPECT_EQ(log->getDynamicChangeCount(), int32_t(c.findings));

        // The next scan lists its own first rows again.
        log->clear();
        log->reportViolation(nullptr, "PMT.DescriptorOmitted", 0, "next scan");
        log->finish();
        EXPECT_EQ(descriptions(views.list("VIOLATIONS")),
                  std::vector<std::string>{"PMT.DescriptorOmitted|next scan|p1"});
    }
}

// Workers report through the sink while rules report to the log: every report becomes exactly
// one row with exactly its own text.
TEST_F(LogFixture, ConcurrentReportsKeepEveryRowWhole)
{
    auto sink = newViolationSink(log.get(), &progress);
    constexpr int kThreads = 4;
    constexpr int kReports = 300;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < kReports; ++i)
                sink->report("Worker.Error", 0, "worker %d report %d %s", t, i, std::string(40 + t, 'w').c_str());
        });
    std::thread rules([&] {
        for (int i = 0; i < kReports; ++i)
            log->reportViolation(nullptr, "PMT.DescriptorError", 3, "rule report %d %s", i, std::string(60, 'r').c_str());
    });
    for (auto& w : workers)
        w.join();
    rules.join();

    const auto& rows = violations()->rows;
    ASSERT_EQ(rows.size(), static_cast<size_t>((kThreads + 1) * kReports));
    int workerRows = 0;
    for (const auto& row : rows) {
        ASSERT_EQ(row.cells.size(), 2u);
        int a = -1, b = -1;
        if (row.cells[0] == "Worker.Error") {
            ASSERT_EQ(std::sscanf(row.cells[1].c_str(), "worker %d report %d", &a, &b), 2);
            EXPECT_EQ(row.cells[1], "worker " + std::to_string(a) + " report " + std::to_string(b) + " " +
                                        std::string(40 + a, 'w'));
            ++workerRows;
        } else {
            ASSERT_EQ(std::sscanf(row.cells[1].c_str(), "rule report %d", &a), 1);
            EXPECT_EQ(row.cells[1], "rule report " + std::to_string(a) + " " + std::string(60, 'r'));
        }
    }
    EXPECT_EQ(workerRows, kThreads * kReports);
    EXPECT_EQ(counted(), kThreads * kReports);
}

}  // namespace
}  // namespace orv
