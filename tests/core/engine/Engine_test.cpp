/*
 * Checks the engine's caller interface without a real capture: what each operation answers, which
 * settings, folders and table exclusions it changes, and which views the engine asks for when it
 * is made. Most tests build a fresh engine over recording views, call an operation and read the
 * result back through the engine's own accessors. The table of operations is instead run in slot
 * order on two long-lived engines, one with a view manager and one without, so state left by one
 * operation is there for the next. One engine, made by newOrvane, lives as long as the process.
 */
#include "engine/app/Engine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "FakeViews.h"
#include "TempFolder.h"
#include "engine/core/engine/DebugTrace.h"
#include "engine/core/engine/ScanEventListener.h"

namespace orv {
namespace {

using test::RecordingViewManager;

// What an operation answered; operations without a result answer kNoResult.
constexpr long kNoResult = 1000;

// One operation with the answers expected from both engines. The answers are widened to long so
// that results of different integer types share one table; the brace form long{...} in the rows
// would not compile for a result that long might not hold.
struct OperationCase {
    // Must equal the row's position in the list; the test compares the two, so a row that is
    // inserted, dropped or moved shows up at once.
    int slot;
    const char* name;
    std::function<long(Orvane&)> call;
    long withComponents;     // an engine built with a view manager
    // Not simply -1 throughout: setHiddenPIDs, for instance, still answers 0 on an engine whose
    // settings() is null, while setRawDescriptors answers -1. A 0 therefore does not prove that a
    // setting was stored.
    long withoutComponents;  // an engine built without one
};

// Builds the rows in slot order. The lambdas that need the folder capture a copy of the string,
// because they are called after this function has returned.
std::vector<OperationCase> operationCases(const std::string& folder)
{
    // Static, so that the doScan row can use it without a capture and its address stays valid
    // after the return. Both engines scan with this same listener.
    static ScanEventListener listener;
    // Static for the same reason: setPidFilter is handed its address when the row runs, long after
    // this function has ended.
    static const uint16_t program = 0x12;
    // The order matters, as rows run one after another on the same engine. Slot 9 fails to add a
    // missing file, so slot 10 still counts 0 and slot 38 scans without an input. Slot 44 releases
    // the engine, and slots 45 to 50 must still answer afterwards.
    return {
        {0, "reserved0", [](Orvane& e) { return long{e.reserved0()}; }, -1, -1},
        {1, "reserved1", [](Orvane& e) { return long{e.reserved1()}; }, -1, -1},
        {2, "reserved2", [](Orvane& e) { return long{e.reserved2()}; }, -1, -1},
        {3, "reserved3", [](Orvane& e) { return long{e.reserved3()}; }, -1, -1},
        {4, "reserved4", [](Orvane& e) { return long{e.reserved4()}; }, -1, -1},
        {5, "reserved5", [](Orvane& e) { return long{e.reserved5()}; }, -1, -1},
        {6, "reserved6", [](Orvane& e) { return long{e.reserved6()}; }, -1, -1},
        {7, "resetSearch", [](Orvane& e) { return long{e.resetSearch()}; }, 0, -1},
        {8, "reserved8", [](Orvane& e) { return long{e.reserved8()}; }, 0, 0},
        {9, "addInputFile", [folder](Orvane& e) { return long{e.addInputFile((folder + "/missing.ts").c_str())}; }, -1, -1},
        {10, "getInputFileCount", [](Orvane& e) { return long{e.getInputFileCount()}; }, 0, 0},
        {11, "enableTable", [](Orvane& e) { return long{e.enableTable("BAT")}; }, -1, -1},
        {12, "setCrossCarried", [](Orvane& e) { return long{e.setCrossCarried(1)}; }, 0, -1},
        {13, "setHiddenPIDs", [](Orvane& e) { return long{e.setHiddenPIDs(1)}; }, 0, 0},
        {14, "setScannerFlag", [](Orvane& e) { return long{e.setScannerFlag(1)}; }, 0, -1},
        {15, "setRawDescriptors", [](Orvane& e) { return long{e.setRawDescriptors(1)}; }, 0, -1},
        {16, "setProfileSI", [](Orvane& e) { return long{e.setProfileSI(1)}; }, -1, -1},
        {17, "disableTable", [](Orvane& e) { return long{e.disableTable("BAT")}; }, -1, -1},
        {18, "reserved18", [](Orvane& e) { return long{e.reserved18(0)}; }, 0, 0},
        {19, "setScanSubsDVB", [](Orvane& e) { return long{e.setScanSubsDVB(1)}; }, 0, 0},
        {20, "setScanTeletext", [](Orvane& e) { return long{e.setScanTeletext(1)}; }, 0, 0},
        {21, "setScanVBI", [](Orvane& e) { return long{e.setScanVBI(1)}; }, 0, 0},
        {22, "reserved22", [](Orvane& e) { return long{e.reserved22()}; }, 0, 0},
        {23, "setScanSSU", [](Orvane& e) { return long{e.setScanSSU(1)}; }, 0, 0},
        {24, "setScanMHEG5", [](Orvane& e) { return long{e.setScanMHEG5(1)}; }, 0, 0},
        {25, "setScanEITSch", [](Orvane& e) { return long{e.setScanEITSch(1)}; }, 0, 0},
        {26, "setBroadcastRecordLists", [](Orvane& e) { return long{e.setBroadcastRecordLists(1)}; }, 0, 0},
        {27, "reserved27", [](Orvane& e) { return long{e.reserved27()}; }, 0, 0},
        {28, "setAudioCodec", [](Orvane& e) { return long{e.setAudioCodec(1)}; }, 0, 0},
        {29, "reserved29", [](Orvane& e) { return long{e.reserved29()}; }, -1, -1},
        {30, "reserved30", [](Orvane& e) { return long{e.reserved30()}; }, -1, -1},
        {31, "setServiceFilter", [](Orvane& e) { return long{e.setServiceFilter(0x1234)}; }, 0, -1},
        {32, "reserved32", [](Orvane& e) { return long{e.reserved32()}; }, -1, -1},
        {33, "reserved33", [](Orvane& e) { return long{e.reserved33()}; }, -1, -1},
        {34, "setSIFolder", [folder](Orvane& e) { return long{e.setSIFolder(folder.c_str())}; }, 0, -1},
        {35, "setReportFolder", [folder](Orvane& e) { return long{e.setReportFolder(folder.c_str())}; }, 0, -1},
        {36, "setHtmlFolder", [folder](Orvane& e) { return long{e.setHtmlFolder(folder.c_str())}; }, 0, -1},
        {37, "setDemultiplexedFolder", [folder](Orvane& e) { return long{e.setDemultiplexedFolder(folder.c_str())}; }, 0, -1},
        // Without an input the scan runs with nothing registered and completes at once; without
        // an input file list the input cannot be registered.
        {38, "doScan", [](Orvane& e) { return long{e.doScan(&listener)}; }, 1, -1},
        {39, "abort", [](Orvane& e) { return long{e.abort()}; }, -1, -1},
        {40, "getBuildNumber", [](Orvane& e) { return long{e.getBuildNumber()}; }, 4, 4},
        {41, "getDVBDatabaseVersion",
         [](Orvane& e) { return long{std::strcmp(e.getDVBDatabaseVersion(), "5th February 2015") == 0}; }, 1, 1},
        {42, "getViolationsDBSize", [](Orvane& e) { return long{e.getViolationsDBSize()}; }, 534, 534},
        {43, "setDebugCount", [](Orvane& e) { e.setDebugCount(7); return kNoResult; }, kNoResult, kNoResult},
        {44, "release", [](Orvane& e) { e.release(); return kNoResult; }, kNoResult, kNoResult},
        {45, "setAppCarouselOption", [](Orvane& e) { return long{e.setAppCarouselOption(1)}; }, 0, 0},
        {46, "setMetadataCarouselOption", [](Orvane& e) { return long{e.setMetadataCarouselOption(1)}; }, 0, 0},
        {47, "reserved47", [](Orvane& e) { return long{e.reserved47()}; }, -1, -1},
        {48, "reserved48", [](Orvane& e) { return long{e.reserved48()}; }, -1, -1},
        {49, "setPidFilter", [](Orvane& e) { return long{e.setPidFilter(&program, 1)}; }, 0, -1},
        {50, "reserved50", [](Orvane& e) { return long{e.reserved50()}; }, -1, -1},
    };
}

// Runs every row on both engines before going on to the next, so each engine sees the full
// sequence 0 to 50. A failure in a late row can come from state that an earlier row left behind.
TEST(EngineOperations, EveryOperationAnswersAsSpecifiedWithAndWithoutComponents)
{
    test::TempFolder folder;
    const auto cases = operationCases(folder.path());
    // Slots 0 to 50 make 51 rows. A new operation needs a new row and a new count here.
    ASSERT_EQ(cases.size(), 51u);

    RecordingViewManager views;
    EngineOptions plentyOfSpace;
    // Answers 2^40 for whatever path is asked, so the expected results do not depend on how full
    // the test machine's drive is.
    plentyOfSpace.freeSpaceQuery = [](const std::string&) { return std::optional<uint64_t>(uint64_t{1} << 40); };
    Engine built(&views, plentyOfSpace);
    Engine bare(nullptr);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const OperationCase& c = cases[i];
        SCOPED_TRACE(c.name);
        // Not fatal, so one misplaced row still lets the others be checked, each under its own
        // name in the trace.
        EXPECT_EQ(c.slot, static_cast<int>(i));
        EXPECT_EQ(c.call(built), c.withComponents);
        EXPECT_EQ(c.call(bare), c.withoutComponents);
    }
}

// A null pointer or a second argument of 0 is refused with -1 and must leave the filter as it was;
// only the last call, with both present, takes effect.
TEST(EngineOperations, PidFilterIsRefusedWithoutAPidOrWhenSwitchedOff)
{
    RecordingViewManager views;
    Engine engine(&views);
    const uint16_t program = 7;
    EXPECT_EQ(engine.setPidFilter(nullptr, 1), -1);
    EXPECT_EQ(engine.setPidFilter(&program, 0), -1);
    EXPECT_FALSE(engine.settings()->isPidFilter(7));
    // PID 0 is looked at too, since a null pointer wrongly taken as a value of zero would show up
    // here and not at PID 7.
    EXPECT_FALSE(engine.settings()->isPidFilter(0));
    EXPECT_EQ(engine.setPidFilter(&program, 1), 0);
    EXPECT_TRUE(engine.settings()->isPidFilter(7));
}

// Pairs each setter with the getter that reads the same setting, so a setter wired to the wrong
// setting fails under its own name. The setters' results are dropped here because the table of
// operations already checks them.
TEST(EngineOperations, SwitchOperationsReachTheSettings)
{
    RecordingViewManager views;
    Engine engine(&views);
    // Refers to settings reached through the engine, so it must not be used beyond the engine's
    // life. The lambdas below capture both by reference and stay inside this test.
    EngineSettings& s = *engine.settings();
    struct Case {
        const char* name;
        std::function<void(uint8_t)> set;
        std::function<uint8_t()> get;
    };
    const Case cases[] = {
        {"setHiddenPIDs", [&](uint8_t v) { engine.setHiddenPIDs(v); }, [&] { return s.getHiddenPIDs(); }},
        {"setRawDescriptors", [&](uint8_t v) { engine.setRawDescriptors(v); }, [&] { return s.getRawDescriptors(); }},
        {"setScanSubsDVB", [&](uint8_t v) { engine.setScanSubsDVB(v); }, [&] { return s.getScanSubsDVB(); }},
        {"setScanTeletext", [&](uint8_t v) { engine.setScanTeletext(v); }, [&] { return s.getScanTeletext(); }},
        {"setScanVBI", [&](uint8_t v) { engine.setScanVBI(v); }, [&] { return s.getScanVBI(); }},
        {"setScanSSU", [&](uint8_t v) { engine.setScanSSU(v); }, [&] { return s.getScanSSU(); }},
        {"setScanMHEG5", [&](uint8_t v) { engine.setScanMHEG5(v); }, [&] { return s.getScanMHEG5(); }},
        {"setScanEITSch", [&](uint8_t v) { engine.setScanEITSch(v); }, [&] { return s.getScanEITSchedule(); }},
        {"setBroadcastRecordLists", [&](uint8_t v) { engine.setBroadcastRecordLists(v); },
         [&] { return s.getBroadcastRecordLists(); }},
        {"setAudioCodec", [&](uint8_t v) { engine.setAudioCodec(v); }, [&] { return s.getAudioCodec(); }},
        {"setAppCarouselOption", [&](uint8_t v) { engine.setAppCarouselOption(v); },
         [&] { return s.getAppCarouselOption(); }},
        {"setMetadataCarouselOption", [&](uint8_t v) { engine.setMetadataCarouselOption(v); },
         [&] { return s.getMetadataCarouselOption(); }},
    };
    // Each switch goes 0, 1, 0: the first read proves the default and the last that it can be
    // turned off again. A switch that starts at 1, as cross-carried does, would fail the first
    // check and cannot join this list.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.get(), 0);
        c.set(1);
        EXPECT_EQ(c.get(), 1);
        c.set(0);
        EXPECT_EQ(c.get(), 0);
    }
}

TEST(EngineOperations, FolderOperationsStoreTheNormalisedFolder)
{
    RecordingViewManager views;
    Engine engine(&views);
    EXPECT_EQ(engine.setSIFolder("C:\\out\\si\\"), 0);
    EXPECT_EQ(engine.setReportFolder("C:\\out\\report"), 0);
    EXPECT_EQ(engine.setHtmlFolder("C:/out/html/"), 0);
    EXPECT_EQ(engine.setDemultiplexedFolder("C:\\out\\demultiplexed\\"), 0);
    EXPECT_EQ(engine.outputFolders()->getSIFolder(), "C:/out/si");
    EXPECT_EQ(engine.outputFolders()->getReportFolder(), "C:/out/report");
    EXPECT_EQ(engine.outputFolders()->getHtmlFolder(), "C:/out/html");
    EXPECT_EQ(engine.outputFolders()->getDemultiplexedFolder(), "C:/out/demultiplexed");
}

// The engine is a local object destroyed at the end of the test, so release must not delete it; it
// has to keep its settings and go on taking calls.
TEST(EngineOperations, ReleaseWithoutAScanLeavesTheEngineUsable)
{
    RecordingViewManager views;
    Engine engine(&views);
    engine.release();
    EXPECT_FALSE(engine.isScanning());
    EXPECT_EQ(engine.setScanVBI(1), 0);
    EXPECT_EQ(engine.settings()->getScanVBI(), 1);
}

TEST(EngineCreation, AsksForEveryViewByNameInOrderAndLeavesLaterComponentsAbsent)
{
    // One engine per process, never freed: it and its views stay reachable here. It opens its debug
    // trace in the current folder, which is one of the test's own while the engine is made.
    static RecordingViewManager views;
    // Static so that the lambda below can set it without a capture; it keeps the result until the
    // check further down, when the folder it was seen in is gone from scope.
    static bool traced = false;
    // The initialiser runs once, even if the test is repeated in one process, so newOrvane is
    // called a single time and the recorded calls do not double.
    static Orvane* const created = [] {
        const test::TempFolder here;
        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(here.path());
        Orvane* engine = newOrvane(&views);
        // A relative name, so it has to be looked up before the previous folder is restored. The
        // restore in turn comes before the return, while the temporary folder still exists, so the
        // process is not left in a folder that is being removed.
        traced = std::filesystem::exists("orvdebug.txt");
        std::filesystem::current_path(previous);
        return engine;
    }();
    ASSERT_NE(created, nullptr);

    // The first 33 questions are those of ListViewSet, 32 lists and one histogram that is asked
    // for between PCR and PROGLIST; the SI tree comes last. The comparison is exact, so an extra,
    // missing, repeated or reordered question fails.
    const std::vector<std::string> expected = {
        "list:VIOLATIONS", "list:DYNAMICCHANGES", "list:PIDLIST", "list:SECTIONLIST", "list:REPETITION",
        "list:PCR", "histogram:PCRHIST", "list:PROGLIST", "list:SUBTITLES", "list:TELETEXT", "list:VBI",
        "list:EMMECM", "list:METADATA", "list:SOFTWAREUPDATE", "list:MHEG5", "list:EITPFLIST",
        "list:AUDIOLIST", "list:GUIDEPLUSLIST", "list:HBBTVLIST", "list:STREAMSTATS", "list:MULTIPLEXES",
        "list:BOUQUETS", "list:TARGETREGIONS", "list:NETWORKCHANGES", "list:SERVICESACTUALTS",
        "list:SERVICESOTHERTS", "list:SERVICESLINKAGE", "list:SERVICESSIMULCAST", "list:CRIDS",
        "list:SERIESCRID", "list:RECOMMENDCRID", "list:EVENTLINKAGE", "list:EITSCHLIST", "tree:SITABLES"};
    EXPECT_EQ(views.calls, expected);

    EXPECT_TRUE(traced) << "the debug trace opens in the current folder";

    // The cast is unchecked and holds only as long as newOrvane makes an Engine; the accessors
    // below are reached through that type.
    auto& engine = static_cast<Engine&>(*created);
    EXPECT_EQ(engine.siTreeView(), &views.tree);
    EXPECT_EQ(engine.listViewSet()->getPcrHistogram(), &views.histogram);
    EXPECT_NE(engine.settings(), nullptr);
    EXPECT_NE(engine.scanProgress(), nullptr);
    EXPECT_NE(engine.scanInputs(), nullptr);
    EXPECT_NE(engine.outputFolders(), nullptr);
    EXPECT_TRUE(engine.hasPlatform());
    EXPECT_TRUE(engine.hasInputFileList());
    EXPECT_TRUE(engine.hasStreamHandlerFactory());
    EXPECT_NE(engine.programExtractor(), nullptr);
    EXPECT_NE(engine.hiddenPidTracker(), nullptr);
    EXPECT_TRUE(engine.hasListReportManager());
    EXPECT_TRUE(engine.hasCoordinator());
    EXPECT_TRUE(engine.hasSITreeReport());
    EXPECT_TRUE(engine.hasScanner());
    EXPECT_EQ(engine.scanItemCount(), 2);

    // Without an input the scan runs with nothing registered: tuning finds no file and the scan
    // completes at once with its one final event.
    ScanEventListener listener;
    EXPECT_EQ(created->setScannerFlag(1), 0);
    EXPECT_EQ(created->setServiceFilter(0x10), 0);
    EXPECT_EQ(created->doScan(&listener), 1);
    // Read straight after doScan with no waiting, so the final event must already be queued when
    // doScan returns.
    ASSERT_EQ(listener.pendingCount(), 1);
    OrvaneScanEvent* event = listener.pollEvent();
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->isFinished(), 1);
    EXPECT_EQ(event->getCompleteReason(), OrvaneScanCompleteReason::Completed);
    // The scan is over by now, and with nothing to stop abort answers -1.
    EXPECT_EQ(created->abort(), -1);
}

// The first line passes whole and the second, 3000 characters long, stops at 2045 with no newline
// or mark added. The expected output is 21 + 2045 = 2066 characters.
TEST(DebugTrace, PrintedLinesAreCutTo2045Characters)
{
    testing::internal::CaptureStdout();
    debugPrint("orvane: Input : %s\n", "a.ts");
    debugPrint("%s", std::string(3000, 'x').c_str());
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "orvane: Input : a.ts\n" + std::string(2045, 'x'));
}

// Settings and views are null here, so code that reaches them through an engine has to check for
// null when the engine may have been made without a view manager.
TEST(EngineCreation, WithoutAViewManagerNothingIsBuiltOrAsked)
{
    Engine engine(nullptr);
    EXPECT_EQ(engine.settings(), nullptr);
    EXPECT_EQ(engine.listViewSet(), nullptr);
    EXPECT_EQ(engine.siTreeView(), nullptr);
}

// The manager records the view it handed out under each name, and each getter must return that
// very object. This catches two getters or two names that have been swapped, which a null check
// would not.
TEST(ListViewSet, EachGetterHandsBackTheViewOfItsName)
{
    RecordingViewManager views;
    ListViewSet set(&views);
    struct Case {
        const char* name;
        // A pointer to a const member function, so the loop can call a different getter for each
        // row on the same set.
        SIListView* (ListViewSet::*get)() const;
    };
    const Case cases[] = {
        {"VIOLATIONS", &ListViewSet::getViolations}, {"DYNAMICCHANGES", &ListViewSet::getDynamicChanges},
        {"PIDLIST", &ListViewSet::getPidList}, {"SECTIONLIST", &ListViewSet::getSectionList},
        {"REPETITION", &ListViewSet::getRepetition}, {"PCR", &ListViewSet::getPcr},
        {"PROGLIST", &ListViewSet::getProgList}, {"SUBTITLES", &ListViewSet::getSubtitles},
        {"TELETEXT", &ListViewSet::getTeletext}, {"VBI", &ListViewSet::getVbi},
        {"EMMECM", &ListViewSet::getEmmEcm}, {"METADATA", &ListViewSet::getMetadata},
        {"SOFTWAREUPDATE", &ListViewSet::getSoftwareUpdate}, {"MHEG5", &ListViewSet::getMheg5},
        {"EITPFLIST", &ListViewSet::getEitPfList}, {"EITSCHLIST", &ListViewSet::getEitSchList},
        {"AUDIOLIST", &ListViewSet::getAudioList}, {"HBBTVLIST", &ListViewSet::getHbbtvList},
        {"GUIDEPLUSLIST", &ListViewSet::getGuidePlusList}, {"STREAMSTATS", &ListViewSet::getStreamStats},
        {"MULTIPLEXES", &ListViewSet::getMultiplexes}, {"BOUQUETS", &ListViewSet::getBouquets},
        {"TARGETREGIONS", &ListViewSet::getTargetRegions}, {"NETWORKCHANGES", &ListViewSet::getNetworkChanges},
        {"SERVICESACTUALTS", &ListViewSet::getServicesActualTs},
        {"SERVICESOTHERTS", &ListViewSet::getServicesOtherTs},
        {"SERVICESLINKAGE", &ListViewSet::getServicesLinkage},
        {"SERVICESSIMULCAST", &ListViewSet::getServicesSimulcast}, {"CRIDS", &ListViewSet::getCrids},
        {"SERIESCRID", &ListViewSet::getSeriesCrid}, {"RECOMMENDCRID", &ListViewSet::getRecommendCrid},
        {"EVENTLINKAGE", &ListViewSet::getEventLinkage},
    };
    // Ties the table to the number of lists: a list added to ListViewSet without a row here stops
    // the test.
    ASSERT_EQ(std::size(cases), std::size_t{ListViewSet::ListCount});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to come before the lookup below: operator[] would add an empty entry for an unknown
        // name, and a getter returning null would then match it and pass.
        ASSERT_TRUE(views.lists.count(c.name));
        EXPECT_EQ((set.*c.get)(), views.lists[c.name].get());
    }
    EXPECT_EQ(set.getPcrHistogram(), &views.histogram);
}

// The manager is given an empty set of known names. A null answer must neither stop the remaining
// questions nor lead to a second try, hence still 32 lists + 1 histogram = 33.
TEST(ListViewSet, AManagerThatKnowsNoNameYieldsOnlyNullsAfter33Questions)
{
    RecordingViewManager views(std::set<std::string>{});
    ListViewSet set(&views);
    EXPECT_EQ(views.calls.size(), 33u);
    for (std::size_t i = 0; i < ListViewSet::ListCount; ++i)
        EXPECT_EQ(set.list(static_cast<ListViewSet::List>(i)), nullptr);
    EXPECT_EQ(set.getPcrHistogram(), nullptr);
}

// Which table_ids are excluded, as a set.
std::set<int> disabledTables(const EngineSettings& s)
{
    // Returned as a sorted set, so tests can compare the whole state and also notice a table that
    // was excluded by mistake. The counter is an int because a uint8_t would wrap from 255 to 0
    // and never reach 256.
    std::set<int> out;
    for (int id = 0; id < 256; ++id)
        if (s.isTableDisabled(static_cast<uint8_t>(id)))
            out.insert(id);
    return out;
}

// The exclusion of 0x50 is made by the engine, not by the settings, which exclude nothing when
// built on their own.
TEST(TableSwitches, ANewEngineExcludesOnlyTheEitSchedule)
{
    RecordingViewManager views;
    Engine engine(&views);
    EXPECT_EQ(disabledTables(*engine.settings()), (std::set<int>{0x50}));
}

// Names are accepted all in capitals or all in small letters, but not mixed: "bat" excludes 0x4A
// while "Bat" falls through to 0xFF. Each expected set also holds the 0x50 a new engine starts
// with, unless the row enables it.
TEST(TableSwitches, TableNamesMapToTheirTableIdsCaseSensitively)
{
    // The name may be null, which the engine must treat like an unknown name.
    struct Case {
        const char* name;
        bool enable;
        std::set<int> disabledAfter;
    };
    const Case cases[] = {
        {"EITSCH", true, {}},
        {"eitsch", true, {}},
        {"EITSCH", false, {0x50}},
        {"BAT", false, {0x4A, 0x50}},
        {"bat", false, {0x4A, 0x50}},
        {"EITPF", false, {0x4E, 0x50}},
        {"eitpf", false, {0x4E, 0x50}},
        {"SDT", false, {0x46, 0x50}},
        // The desktop's "Include AIT" and "Include RCT" boxes send these two.
        {"AIT", false, {0x50, 0x74}},
        {"ait", false, {0x50, 0x74}},
        {"RCT", false, {0x50, 0x76}},
        {"rct", false, {0x50, 0x76}},
        // Names the engine does not know only flag 0xFF.
        {"Bat", false, {0x50, 0xFF}},
        {"Ait", false, {0x50, 0xFF}},
        {"EITSCHX", false, {0x50, 0xFF}},
        {nullptr, false, {0x50, 0xFF}},
        {"RCT", true, {0x50}},
        {nullptr, true, {0x50}},
    };
    // A fresh engine for each row keeps exclusions from adding up. Disabling "SDT" turns {0x50}
    // into {0x46, 0x50}; enabling "RCT" clears an id that was not excluded and leaves {0x50}.
    for (const Case& c : cases) {
        // The null name is replaced before it is joined on, as adding a null char pointer to a
        // std::string is undefined.
        SCOPED_TRACE(std::string(c.enable ? "enable " : "disable ") + (c.name ? c.name : "(null)"));
        RecordingViewManager views;
        Engine engine(&views);
        const int32_t result = c.enable ? engine.enableTable(c.name) : engine.disableTable(c.name);
        // The answer is -1 for known and unknown names alike, so a caller cannot tell from it
        // whether the name was recognised.
        EXPECT_EQ(result, -1);
        EXPECT_EQ(disabledTables(*engine.settings()), c.disabledAfter);
    }
}

// The switch governs 0x41 and 0x46, the NIT and SDT of other streams, and leaves the schedule's
// 0x50 alone in both positions.
TEST(TableSwitches, CrossCarriedOffExcludesSdtAndNitOfOtherStreams)
{
    RecordingViewManager views;
    Engine engine(&views);
    EngineSettings& s = *engine.settings();
    EXPECT_FALSE(s.isTableDisabled(0x46));
    EXPECT_FALSE(s.isTableDisabled(0x41));

    EXPECT_EQ(engine.setCrossCarried(0), 0);
    EXPECT_EQ(disabledTables(s), (std::set<int>{0x41, 0x46, 0x50}));

    EXPECT_EQ(engine.setCrossCarried(1), 0);
    EXPECT_EQ(disabledTables(s), (std::set<int>{0x50}));

    // Switching cross-carried tables back on does not undo an explicit exclusion.
    s.disableTableId(0x46);
    EXPECT_EQ(engine.setCrossCarried(1), 0);
    // An exclusion by table_id and one by the switch have to be kept apart: 0x46 was excluded by
    // id and stays out, while 0x41 was only ever excluded by the switch and is let in again.
    EXPECT_TRUE(s.isTableDisabled(0x46));
    EXPECT_FALSE(s.isTableDisabled(0x41));
}

// Looks at the settings without an engine around them, which shows which defaults are their own.
// Cross-carried starts at 1, unlike the switches that start at 0.
TEST(TableSwitches, FreshSettingsExcludeNothingAndCarryBuildNumber4)
{
    EngineSettings s;
    EXPECT_TRUE(disabledTables(s).empty());
    EXPECT_EQ(s.getBuildNumber(), 4);
    EXPECT_EQ(s.getCrossCarried(), 1);
    // PIDs have 13 bits, so 0 to 0x1FFF is the whole range. The assertion is fatal, to stop at the
    // first wrong PID and not print up to 8192 failures.
    for (int pid = 0; pid < 0x2000; ++pid)
        ASSERT_FALSE(s.isPidFilter(static_cast<uint16_t>(pid)));
}

// The path has to be converted before the file is looked up: where a backslash is no separator,
// the name as given matches no file and would be refused with -1, like the missing file in the
// table of operations.
TEST(InputFiles, BackslashesInTheInputPathBecomeSlashes)
{
    test::TempFolder folder;
    const std::string file = folder.file("sub/in.ts", 188);
    std::string withBackslashes = file;
    for (char& c : withBackslashes)
        if (c == '/')
            c = '\\';

    RecordingViewManager views;
    Engine engine(&views);
    EXPECT_EQ(engine.addInputFile(withBackslashes.c_str()), 0);
    EXPECT_EQ(engine.getInputFileCount(), 1);
    // The stored path equals the original one with slashes, so the converted form is kept and not
    // just used for the lookup.
    EXPECT_STREQ(engine.scanInputs()->get(0), file.c_str());
    // Resetting empties the list of inputs, so the count goes from 1 back to 0.
    EXPECT_EQ(engine.resetSearch(), 0);
    EXPECT_EQ(engine.getInputFileCount(), 0);
}

} // namespace
} // namespace orv
