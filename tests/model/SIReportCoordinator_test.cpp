/*
 * Drives an SIReportCoordinator with hand-built PSI and SI tables and checks what it passes on, in
 * which order, and what it keeps. Recording fakes stand in for the PSI consumers, list reports and
 * export writers, and push one line per call into a shared event list, so a single vector
 * comparison shows the order across all of them. Rows added to the VIOLATIONS view join the same
 * list through a callback, which places each rule run between the other calls. The tests follow
 * the life of a scan: reset, then onInput, tables and onEnd for an input, then finish. The last
 * test leaves the fakes out and checks only the resulting rows and counters.
 */
#include "engine/model/SIReportCoordinator.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "engine/core/engine/ListViewSet.h"
#include "engine/core/demux/PidStatistics.h"
#include "engine/core/engine/ScanProgress.h"
#include "engine/core/sicache/EitLeftOut.h"
#include "engine/core/streams/PsiTableConsumer.h"
#include "engine/model/store/SITableStore.h"
#include "engine/model/violations/ViolationLog.h"
#include "engine/model/violations/ViolationSink.h"
#include "engine/si/tables/AitTable.h"
#include "engine/si/tables/CatTable.h"
#include "engine/si/tables/PatTable.h"
#include "engine/si/tables/NitTable.h"
#include "engine/si/tables/PmtTable.h"
#include "engine/si/tables/SdtTable.h"
#include "engine/si/tables/TdtTotTable.h"
#include "model/ModelFixtures.h"
#include "model/RecordingViews.h"
#include "si/tables/TestSectionSet.h"
#include "support/SectionBuilder.h"

#include "model/ModelFixtures.h"
namespace orv {
namespace {

using Events = std::vector<std::string>;

// Builds a PAT on PID 0 from pairs of program number and PID. An entry for program 0 carries the
// network PID, so {{0, 0x10}, {1, 0x200}} lists a single real program. The section set dies on
// return while the table lives on.
std::unique_ptr<PatTable> patOf(std::vector<test::PatEntry> programs, uint16_t transportStreamId = 1)
{
    test::TestSectionSet sections(0, {test::pat(transportStreamId, programs)});
    return std::make_unique<PatTable>(sections);
}

// The section set has PID 0x200 whatever the program number. The last test maps program 1 to 0x100
// in its PAT and still expects no row for it, so a test that depends on the PMT's PID has to state
// that PID through ProgramsRead.
std::unique_ptr<PmtTable> pmtOf(uint16_t programNumber, uint8_t version, const test::Bytes& programInfo = {})
{
    test::SectionHeader header;
    header.version = version;
    test::TestSectionSet sections(0x200, {test::pmt(programNumber, 0x201, programInfo, {{0x02, 0x201}}, header)});
    return std::make_unique<PmtTable>(sections, nullptr);
}

std::unique_ptr<CatTable> catOf()
{
    test::TestSectionSet sections(1, {test::cat(test::caDescriptor(0x0100, 0x300))});
    return std::make_unique<CatTable>(sections, nullptr);
}

// A PSI consumer that writes each call into the shared event list, with what the test wants to
// know at that moment.
class RecordingConsumer : public PsiTableConsumer {
public:
    RecordingConsumer(std::string name, Events& events) : name_(std::move(name)), events_(events) {}
    // Evaluated inside the call being recorded, so it shows the store and the counters as the
    // consumer sees them at that moment and not after the coordinator has returned. Left empty, it
    // adds nothing to the event.
    std::function<std::string()> state;  // appended to each table event

    int32_t onInput(const char* name) override { return record(std::string("onInput ") + name); }
    int32_t onEnd() override { return record("onEnd"); }
    int32_t onPAT(PatTable*) override { return record("onPAT" + suffix()); }
    int32_t onCAT(CatTable*) override { return record("onCAT" + suffix()); }
    int32_t onPMT(PmtTable*) override { return record("onPMT" + suffix()); }

protected:
    int32_t record(const std::string& what)
    {
        // The name prefix tells apart the three consumers that write to the same list, as in
        // "tracker:onPAT".
        events_.push_back(name_ + ":" + what);
        return 0;
    }
    std::string suffix() const { return state ? " " + state() : ""; }

    std::string name_;
    // Held by reference, so the event list must outlive the recorder.
    Events& events_;
};

// One object serves as PSI consumer and as source of the component lists, as the coordinator takes
// both through one pointer. Each list call is logged under its own letter, so a test can tell
// which list was asked for before which report update.
class RecordingRegistry : public RecordingConsumer, public ComponentLists {
public:
    using RecordingConsumer::RecordingConsumer;
    std::unique_ptr<ComponentList> listSubtitles() override { return list("A"); }
    std::unique_ptr<ComponentList> listTeletext() override { return list("B"); }
    std::unique_ptr<ComponentList> listVbi() override { return list("C"); }
    std::unique_ptr<ComponentList> listConditionalAccess() override { return list("D"); }
    std::unique_ptr<ComponentList> listSoftwareUpdates() override { return list("E"); }
    std::unique_ptr<ComponentList> listMetadata() override { return list("F"); }
    std::unique_ptr<ComponentList> listMheg5() override { return list("G"); }
    std::unique_ptr<ComponentList> listGuidePlus() override { return list("H"); }
    std::unique_ptr<ComponentList> listHbbTv() override { return list("I"); }
    std::unique_ptr<ComponentList> listAudio() override { return list("J"); }

private:
    std::unique_ptr<ComponentList> list(const char* kind)
    {
        record(std::string("list") + kind);
        // An empty list, not a null one: the report input then carries a component pointer, and
        // the update is logged with "components" although there is nothing in it.
        return std::make_unique<ComponentList>();
    }
};

class RecordingReport : public ListReport {
public:
    RecordingReport(int slot, Events& events) : slot_(std::to_string(slot)), events_(events) {}
    int32_t clear() override { return log("clear " + slot_); }
    int32_t setStreamName(const char* name) override { return log("name " + slot_ + " " + name); }
    // Writes down which inputs were supplied, not what they hold, except for the number of
    // networks. The order of the words is fixed by the checks below, so an update with usage map
    // and program list reads "update 5 usage programs" however the caller filled the struct.
    int32_t update(const ListReportInput& in) override
    {
        std::string what = "update " + slot_;
        if (in.pidUsage)
            what += " usage";
        if (in.pidStatistics)
            what += " stats";
        if (in.programs)
            what += " programs";
        // The size separates an empty network list ("networks 0") from one built from a NIT
        // ("networks 1"); a null pointer leaves the word out.
        if (in.networks)
            what += " networks " + std::to_string(in.networks->size());
        if (in.crids)
            what += " crids";
        if (in.components)
            what += " components";
        if (in.secondComponents)
            what += " second";
        return log(what);
    }
    int32_t save() override { return log("save " + slot_); }

private:
    int32_t log(std::string what)
    {
        events_.push_back(std::move(what));
        return 0;
    }
    std::string slot_;
    Events& events_;
};

class RecordingManager : public ListReportManager {
public:
    explicit RecordingManager(Events& events) : events_(events) {}
    std::unique_ptr<ListReport> newListReport(ListReportSlot slot) override
    {
        // The numeric value of the slot becomes the report's name in the events, so renumbering
        // ListReportSlot changes the expected strings in these tests.
        return std::make_unique<RecordingReport>(static_cast<int>(slot), events_);
    }

private:
    Events& events_;
};

class RecordingWriter : public SIExportWriter {
public:
    RecordingWriter(std::string name, Events& events) : name_(std::move(name)), events_(events) {}
    // Logged when the writer runs, not when the export object creates it. The "write" lines in an
    // expected list therefore give the moment of writing.
    int32_t write(WorkAfterAbort*) override
    {
        events_.push_back("write " + name_);
        return 0;
    }

private:
    std::string name_;
    Events& events_;
};

// Ignores the data it is handed and returns a named writer for each kind of export, so tests see
// which exports were written and in which order, but not their content.
class RecordingExport : public SIExport {
public:
    explicit RecordingExport(Events& events) : events_(events) {}
    void setStreamName(const char* name) override { events_.push_back(std::string("export name ") + name); }
    std::unique_ptr<SIExportWriter> exportPids(const PidUsageMap*, const PidStatistics*) override { return w("Pids"); }
    std::unique_ptr<SIExportWriter> exportNetworks(const NetworkList*, const ProgramList*) override { return w("Networks"); }
    std::unique_ptr<SIExportWriter> exportPrograms(const ProgramList*) override { return w("Programs"); }
    std::unique_ptr<SIExportWriter> exportServices(const NetworkList*, const ProgramList*) override { return w("Services"); }
    std::unique_ptr<SIExportWriter> exportBouquets(const NetworkList*) override { return w("Bouquets"); }
    std::unique_ptr<SIExportWriter> exportProgramCrids(const CridGroupList*) override { return w("ProgramCrids"); }
    std::unique_ptr<SIExportWriter> exportSeriesCrids(const CridGroupList*) override { return w("SeriesCrids"); }
    std::unique_ptr<SIExportWriter> exportRecommendationCrids(const CridGroupList*) override
    {
        return w("RecommendationCrids");
    }
    std::unique_ptr<SIExportWriter> exportPromotionalLinks(const ImageIconList*) override
    {
        return w("PromotionalLinks");
    }

private:
    std::unique_ptr<SIExportWriter> w(const char* name) { return std::make_unique<RecordingWriter>(name, events_); }
    Events& events_;
};

// Wires a coordinator to the recorders, the real violation log and sink, and a recording view
// manager. The parts without a fake are passed as null.
struct CoordinatorFixture : ::testing::Test {
    CoordinatorFixture()
        : set(&views),
          log(newViolationLog(&progress, &set)),
          sink(newViolationSink(log.get(), &progress)),
          registry("registry", events),
          extractor("extractor", events),
          tracker("tracker", events),
          manager(events),
          exporter(events),
          coordinator(log.get(), &statistics, nullptr, &registry, &extractor, &tracker, nullptr, &progress, nullptr,
                      &exporter, sink.get(), &manager, nullptr)
    {
        progress.reset(1);
        // The view calls this as a row is added, so a finding appears in the events between the
        // consumer calls before and after it. Only VIOLATIONS is hooked up: rows of other lists,
        // such as DYNAMICCHANGES, have to be read from the view itself.
        violations()->onAdd = [this](const test::RecordedRow& row) {
            std::string what = "row " + row.cells[0];
            if (rowState)
                what += " " + rowState();
            events.push_back(what);
        };
    }
    test::RecordingListView* violations() { return views.list("VIOLATIONS"); }
    int items() { return progress.state().itemsScanned; }
    // The events from the first one that starts with `prefix`.
    Events since(size_t from) const { return Events(events.begin() + static_cast<long>(from), events.end()); }

    // Members are built in the order declared here, and later ones take pointers or references to
    // earlier ones: the log needs progress and set, the sink needs the log, the recorders need
    // events. The coordinator stays last, so it is built after everything it uses and destroyed
    // before it.
    test::RecordingViewManager views;
    ListViewSet set;
    ScanProgress progress;
    std::unique_ptr<ViolationLog> log;
    std::unique_ptr<ViolationSink> sink;
    Events events;
    std::function<std::string()> rowState;
    RecordingRegistry registry;
    RecordingConsumer extractor;
    RecordingConsumer tracker;
    RecordingManager manager;
    RecordingExport exporter;
    PidStatistics statistics;
    SIReportCoordinator coordinator;
};

TEST_F(CoordinatorFixture, PmtGoesToTheConsumersBeforeItsRuleAndIsStoredLast)
{
    // Reads the version from the store at the time of the call, giving "none" until a PMT of
    // program 1 is stored and then "v1" or "v2".
    auto storedVersion = [this] {
        PmtTable* kept = coordinator.store()->findPmt(1);
        return kept ? "v" + std::to_string(kept->getVersionNumber()) : std::string("none");
    };
    // The same probe is given to the registry and to the row callback, so both lines of one onPMT
    // call can be compared: equal text means nothing was stored or counted between them.
    auto state = [&] { return storedVersion() + " items " + std::to_string(items()); };
    registry.state = state;
    rowState = state;

    // An empty descriptor of a tag that program_info may carry and that has no rule of its own
    // (deferred_association_tags) gives one row from the loop checks.
    const test::Bytes empty = test::descriptor(0x15, test::Bytes{});
    auto first = pmtOf(1, 1, empty);
    coordinator.onPMT(first.get());
    EXPECT_EQ(events, (Events{"registry:onPMT none items 0", "extractor:onPMT", "tracker:onPMT",
                              "row PMT.EmptyDescriptor none items 0"}));
    EXPECT_EQ(storedVersion(), "v1");
    // The row above still showed 0 items, so a PMT is counted only after its rule has run, unlike
    // the SI tables further down.
    EXPECT_EQ(items(), 1);

    // The rule of version 2 runs while the store still holds version 1.
    events.clear();
    auto second = pmtOf(1, 2, empty);
    coordinator.onPMT(second.get());
    EXPECT_EQ(events, (Events{"registry:onPMT v1 items 1", "extractor:onPMT", "tracker:onPMT",
                              "row PMT.EmptyDescriptor v1 items 1"}));
    EXPECT_EQ(storedVersion(), "v2");
    EXPECT_EQ(items(), 2);
}

TEST_F(CoordinatorFixture, PatReachesTheConsumersOnlyOnceCountedAndStored)
{
    // Only the registry gets a probe. It is the first consumer called, so "stored items 1" there
    // means that storing and counting were done before any of the three saw the PAT.
    registry.state = [this] {
        return std::string(coordinator.store()->getPat() ? "stored" : "not stored") + " items " +
               std::to_string(items());
    };
    auto pat = patOf({{0, 0x10}, {1, 0x200}});
    coordinator.onPAT(pat.get());
    EXPECT_EQ(events, (Events{"registry:onPAT stored items 1", "extractor:onPAT", "tracker:onPAT"}));
}

TEST_F(CoordinatorFixture, CatIsCountedStoredAndNotGivenToTheExtractor)
{
    auto cat = catOf();
    coordinator.onCAT(cat.get());
    // Violation rows would land in this list too, so the exact match also rules out a finding
    // between the two calls.
    EXPECT_EQ(events, (Events{"registry:onCAT", "tracker:onCAT"}));
    EXPECT_NE(coordinator.store()->getCat(), nullptr);
    EXPECT_EQ(items(), 1);
    EXPECT_TRUE(violations()->rows.empty());
}

// SI tables: the rule is made, the table counted, the rule run, then the table stored.
TEST_F(CoordinatorFixture, SiTablesAreCountedBeforeTheirRuleRunsAndStoredAfter)
{
    // The SDT below is built with transport stream id 4, the id looked up here. Its empty
    // descriptor produces the one row at which this probe is taken.
    rowState = [this] {
        return std::string(coordinator.store()->findSdt(4) ? "stored" : "not stored") + " items " +
               std::to_string(items());
    };
    test::TestSectionSet sdtSections(0x11, {test::sdt(true, 4, 1, {{17, false, true, 4, false,
                                                                     test::descriptor(0x4B, test::Bytes{})}})});
    SdtTable sdt(sdtSections, nullptr);
    // The tables of this test are stack objects, so the coordinator must not take ownership of the
    // pointers it is given.
    coordinator.onSDT(&sdt);
    EXPECT_EQ(events, (Events{"row SDT.EmptyDescriptor not stored items 1"}));
    EXPECT_NE(coordinator.store()->getActualSdt(), nullptr);

    // A satellite network listing the stream with its delivery system: nothing to report.
    const test::Bytes satellite =
        test::descriptor(0x43, test::Bytes{0x01, 0x17, 0x49, 0x50, 0x01, 0x92, 0x81, 0x02, 0x75, 0x00, 0x03});
    test::TestSectionSet nitSections(0x10, {test::nit(true, 0x0001, {}, {{4, 1, satellite}})});
    NitTable nit(nitSections, nullptr, nullptr);
    coordinator.onNIT(&nit);
    test::TestSectionSet batSections(0x11, {test::bat(0x1001, {}, {})});
    BatTable bat(batSections, nullptr);
    coordinator.onBAT(&bat);
    const test::Bytes tdtSection = test::tdt(test::utcTime(2024, 3, 1, 12, 0, 0));
    TdtTotTable tdt(tdtSection, nullptr, 0x14);
    coordinator.onTimeTable(&tdt);
    EXPECT_NE(coordinator.store()->getActualNit(), nullptr);
    EXPECT_NE(coordinator.store()->findBat(0x1001), nullptr);
    EXPECT_NE(coordinator.store()->getTdt(), nullptr);
    // SDT, NIT, BAT and TDT count one each.
    EXPECT_EQ(items(), 4);
    // None of it reaches the PSI consumers.
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(CoordinatorFixture, AitIsOnlyCounted)
{
    // An AIT has no rule but that of its lengths, and is not stored: a sound one is only counted.
    test::TestSectionSet set(0x0A00, {test::ait(0x0010, 1)});
    AitTable ait(set, nullptr);
    coordinator.onAIT(&ait);
    // A null table is accepted and must not count: the total stays at 1.
    coordinator.onAIT(nullptr);
    EXPECT_EQ(items(), 1);
    EXPECT_TRUE(events.empty());
}

TEST_F(CoordinatorFixture, ScanStartInputAndScanEndReachEveryPart)
{
    coordinator.reset();
    // One clear for each report. An assertion and not an expectation, because the lines below
    // index into the list.
    ASSERT_EQ(events.size(), 30u);
    EXPECT_EQ(events.front(), "clear 1");
    EXPECT_EQ(events[1], "clear 2");
    EXPECT_EQ(events[2], "clear 4");
    EXPECT_EQ(events.back(), "clear 31");

    events.clear();
    coordinator.onInput("/captures/mux.ts");
    // Just six of the 30 reports are told the stream name, in the order 1, 2, 4, 3, 5, 23; then
    // come the export and the three consumers. A report that starts to need the name must be added
    // here.
    EXPECT_EQ(events, (Events{"name 1 /captures/mux.ts", "name 2 /captures/mux.ts", "name 4 /captures/mux.ts",
                              "name 3 /captures/mux.ts", "name 5 /captures/mux.ts", "name 23 /captures/mux.ts",
                              "export name /captures/mux.ts", "registry:onInput /captures/mux.ts",
                              "extractor:onInput /captures/mux.ts", "tracker:onInput /captures/mux.ts"}));

    // The input ends (a scan that ended none claims no absence of findings).
    coordinator.onEnd();
    // Drops everything onEnd logged, so the count below covers finish() alone.
    events.clear();
    coordinator.finish();
    ASSERT_EQ(events.size(), 31u);  // the placeholder row, then the 30 saves
    // The placeholder has to come before the saves, otherwise the stored lists would lack it.
    EXPECT_EQ(events[0], "row No SI Violations detected");
    EXPECT_EQ(events[1], "save 1");
    EXPECT_EQ(events.back(), "save 31");
    // Saving the VIOLATIONS view leaves no event, so it is checked on the view and is not one of
    // the 31.
    EXPECT_EQ(violations()->saves, 1);
}

TEST_F(CoordinatorFixture, EndOfInputRunsItsStepsInOrder)
{
    auto pat = patOf({{0, 0x10}, {1, 0x200}, {2, 0x300}});
    auto pmt = pmtOf(1, 0);
    // What the SI cache read: both programs listed, program 1's PMT taken on the PID listed.
    ProgramsRead read;
    read.list(std::vector<ListedProgram>{{1, 0x200, 0}, {2, 0x300, 0}}, 0);
    read.pmtTaken(1, 0x200, 0);
    // The lambda holds a copy, so each call returns the same snapshot: program 1 taken on 0x200,
    // program 2 listed on 0x300 but never taken. That gap causes the PAT.ProgramMissing row.
    coordinator.setProgramsRead([read] { return read; });
    coordinator.onPAT(pat.get());
    coordinator.onPMT(pmt.get());
    events.clear();

    coordinator.onEnd();
    // The missing-program check comes first, then the consumers end, and only then are the
    // component lists asked for, each just before the update that uses it. Teletext is listed
    // twice, once for report 8 and once for report 26, which takes VBI as its second list. The
    // export writers run after the last update.
    const Events expected = {
        "row PAT.ProgramMissing",
        "registry:onEnd", "extractor:onEnd", "tracker:onEnd",
        // Every update but SECTIONLIST, REPETITION and the CRID lists gets the PID usage map; the
        // network lists get the (empty) network list, the CRID lists their (empty) CRID list.
        "update 1 usage stats", "update 2", "update 4", "update 3 usage", "update 5 usage programs",
        "registry:listA", "update 6 usage components",
        "registry:listB", "update 8 usage components",
        "registry:listB", "registry:listC", "update 26 usage components second",
        "registry:listD", "update 7 usage components",
        "registry:listJ", "update 14 usage components",
        "registry:listF", "update 10 usage components",
        "registry:listE", "update 9 usage components",
        "registry:listG", "update 11 usage components",
        "registry:listI", "update 13 usage components",
        "registry:listH", "update 12 usage components",
        "update 24 usage networks 0", "update 25 usage networks 0", "update 23 usage",
        "update 15 usage networks 0", "update 16 usage networks 0", "update 17 usage networks 0",
        "update 18 usage networks 0", "update 19 usage networks 0", "update 20 usage networks 0",
        "update 21 usage networks 0", "update 22 usage networks 0",
        "update 28 crids", "update 29 crids", "update 30 crids", "update 31 usage networks 0",
        "write Pids", "write Networks", "write Programs", "write Services", "write Bouquets",
        "write ProgramCrids", "write SeriesCrids", "write RecommendationCrids",
    };
    EXPECT_EQ(events, expected);
    // The next input starts with an empty store.
    EXPECT_EQ(coordinator.store()->getPat(), nullptr);
    EXPECT_EQ(coordinator.store()->findPmt(1), nullptr);
}

// "No SI Violations detected" and "No SI Dynamic updates detected" say that the rules of a scan
// found nothing: a scan says so only once an input ended and every table it read reached its
// rules. A Stop that kept EIT tables of any input of the scan from the listeners (EitLeftOut's
// notHandedOn), or the PMT of a program from being asked for, kept their rules from running, and a
// scan that ended no input ran none.
TEST_F(CoordinatorFixture, NoFindingIsClaimedAbsentWhenAStopKeptTablesFromTheirRules)
{
    // One flag answers both questions. It is read at call time, so the loop can change it between
    // inputs without registering the source again.
    class KeptEit final : public EitLeftOutSource {
    public:
        EitLeftOut eitLeftOut() override
        {
            EitLeftOut out;
            out.notHandedOn = kept;
            return out;
        }
        bool eitMayBeMissing(uint16_t, uint16_t) override { return kept; }
        bool kept = false;
    };
    enum Kept { kNothing, kEit, kPmt };
    struct Case {
        const char* name;
        std::vector<Kept> inputs;  // one per input: what a Stop kept from the rules
        bool claimed;
    };
    const Case cases[] = {
        {"one input, every table handed on", {kNothing}, true},
        {"two inputs, every table handed on", {kNothing, kNothing}, true},
        {"EIT kept from the rules", {kEit}, false},
        {"EIT kept in the first of two inputs", {kEit, kNothing}, false},
        {"EIT kept in the second of two inputs", {kNothing, kEit}, false},
        {"a PMT not asked for", {kPmt}, false},
        {"a PMT not asked for in the first of two inputs", {kPmt, kNothing}, false},
        {"no input ended", {}, false},
    };
    KeptEit eit;
    bool pmtKept = false;
    coordinator.setEitLeftOut(&eit);
    // Captures the flag by reference, so each query builds a fresh ProgramsRead from the current
    // value.
    coordinator.setProgramsRead([&pmtKept] {
        ProgramsRead programs;
        if (pmtKept)
            programs.pmtNotAsked(1);
        return programs;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one coordinator and one set of views. The second case expects exactly
        // one placeholder in each list, so the one left by the first case must be gone by then.
        coordinator.reset();
        // With no inputs the loop body is skipped and finish() follows reset() directly, which is
        // the "no input ended" case.
        for (Kept kept : c.inputs) {
            // For {kEit, kNothing} the flag is true at the first onEnd and false at the second.
            // The claim must still be withheld, so the coordinator has to remember the first
            // input's answer until finish().
            eit.kept = kept == kEit;
            pmtKept = kept == kPmt;
            coordinator.onInput("/captures/mux.ts");
            coordinator.onEnd();
        }
        coordinator.finish();
        // Counts matching rows instead of testing for one, so a placeholder added twice fails as
        // well.
        const auto placeholders = [this](const char* list, const char* text) {
            const std::vector<test::RecordedRow>& rows = views.list(list)->rows;
            return std::count_if(rows.begin(), rows.end(), [text](const test::RecordedRow& row) {
                return !row.cells.empty() && row.cells[0] == text;
            });
        };
        EXPECT_EQ(placeholders("DYNAMICCHANGES", "No SI Dynamic updates detected"), c.claimed ? 1 : 0);
        EXPECT_EQ(placeholders("VIOLATIONS", "No SI Violations detected"), c.claimed ? 1 : 0);
    }
    // The source and the flag are locals of this test while the coordinator belongs to the fixture
    // and outlives them, so both hooks are taken out before the test returns.
    coordinator.setEitLeftOut(nullptr);
    coordinator.setProgramsRead({});
}

// The network list of the input, with the EIT events collected while it ran, reaches the network
// reports and the end-of-input checks.
TEST_F(CoordinatorFixture, NetworkListOfTheInputReachesTheReportsAndTheChecks)
{
    // The NIT lists transport stream 1 of original network 0x20FA, the same pair the SDT carries,
    // so the tables describe one stream with services 1 and 2. The EIT gives an event to service 1
    // only, which leaves service 2 without the present/following data its SDT entry signals.
    auto nit = model::nitTable(true, 0x3001, {}, {{1, 0x20FA}});
    auto sdt = model::sdtTable(true, 1, 0x20FA, {{1}, {2}});  // both signal EIT present/following
    auto eit = model::eitTable(0x4E, 0x20FA, 1, 1, {{7, test::utcTime(2024, 1, 1, 10, 0, 0), test::bcdDuration(1, 0, 0)}});
    coordinator.onSDT(sdt.get());
    coordinator.onNIT(nit.get());
    coordinator.onEIT(eit.get());
    // Leaves only what onEnd produces, so the counts below cannot include rows raised while the
    // tables came in.
    events.clear();
    coordinator.onEnd();
    EXPECT_EQ(std::count(events.begin(), events.end(), "update 15 usage networks 1"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "row EITpf.Error"), 1);  // service 2's
    // The collected events are dropped with the rest of the input, so they cannot leak into the
    // next one.
    EXPECT_EQ(coordinator.store()->eventTableStore()->countServices(), 0u);
}

// A capture whose PAT lists programs 1 and 2 and whose PMT of program 2 never came.
TEST(SIReportCoordinatorEndToEnd, ProgramWithoutPmtIsReportedAtTheEndOfTheInput)
{
    test::RecordingViewManager views;
    ListViewSet set(&views);
    ScanProgress progress;
    auto log = newViolationLog(&progress, &set);
    auto sink = newViolationSink(log.get(), &progress);
    // Consumers, statistics, reports and export are all null here, so the whole path from reset()
    // to finish() has to work without them.
    SIReportCoordinator coordinator(log.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &progress,
                                    nullptr, nullptr, sink.get(), nullptr, nullptr);
    progress.reset(1);
    coordinator.reset();

    // Input 1: PAT (programs 1 and 2, and the network PID), PMT of program 1, as the SI cache
    // read them.
    ProgramsRead read;
    read.list(std::vector<ListedProgram>{{1, 0x100, 0}, {2, 0x200, 0}}, 0);
    read.pmtTaken(1, 0x100, 0);
    // This snapshot also answers for the second input, where it still shows program 2 without a
    // PMT. No second row is expected there, since the PAT that listed the program went away with
    // the first input.
    coordinator.setProgramsRead([read] { return read; });
    coordinator.onInput("first.ts");
    auto pat = patOf({{0, 0x10}, {1, 0x100}, {2, 0x200}}, 0x0815);
    coordinator.onPAT(pat.get());
    auto pmt = pmtOf(1, 0);
    coordinator.onPMT(pmt.get());
    coordinator.onEnd();

    // Input 2: only a PMT; nothing of the first input's PAT is left to complain about.
    coordinator.onInput("second.ts");
    // The same table object is handed in again. It counts as a further item but adds no finding.
    coordinator.onPMT(pmt.get());
    coordinator.onEnd();
    progress.complete();
    coordinator.finish();

    const auto& rows = views.list("VIOLATIONS")->rows;
    // One finding, and no "No SI Violations detected" beside it.
    ASSERT_EQ(rows.size(), 1u);
    // The message takes 0x0815 from the PAT's transport stream id and 0x0200 from its entry for
    // program 2.
    EXPECT_EQ(rows[0].cells, (std::vector<std::string>{
                                 "PAT.ProgramMissing",
                                 "PAT 0x0815 (ver0) has PMT map (0x0200) for program 2 but PMT was not sent"}));
    EXPECT_EQ(rows[0].priority, 1);
    // The placeholder row in DYNAMICCHANGES is not counted as a violation.
    EXPECT_EQ(progress.state().violations, 1);
    // The PAT and the PMT of the first input plus the PMT of the second: 3.
    EXPECT_EQ(progress.state().itemsScanned, 3);
    // Each list decides on its own placeholder: a finding in VIOLATIONS does not stop this one
    // from stating that no updates were found.
    ASSERT_EQ(views.list("DYNAMICCHANGES")->rows.size(), 1u);
    EXPECT_EQ(views.list("DYNAMICCHANGES")->rows[0].cells[0], "No SI Dynamic updates detected");
}

}  // namespace
}  // namespace orv
