// Stop heard in the work at the end of an input. A generated stream of 64 SDTs of other transport
// streams, 20 services each, gives that work a service in every list and export; a list view
// aborts the scan as it is handed its 100th row of the services of other transport streams. Past
// the abort each list does at most its share of items more: with none, not one row of services
// more; with ten, ten rows; the list it cuts short says so in its last row (neither the violations
// nor the dynamic changes list says it found nothing), and each list after it, with a share of its
// own, is written as in the scan not aborted, or, where its own share ends its walk over the
// services, says in its one row that it leaves out the rest. No SI export is left cut short: each is written
// whole or not at all. With the engine's own shares the end of such an input is done whole, as
// after an abort during the read of a broadcast: every list and file as in the scan that was not
// aborted.
// Judged by the rows and files the scan left, never by a time. The EIT tables held to the end of
// an input stop at an abort too.

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "WholeRoad.h"
#include "support/SectionBuilder.h"
#include "support/TsBuilder.h"

namespace orv::test::endofinput {
namespace {

constexpr uint16_t kTransportStreams = 64;
constexpr uint16_t kServicesEach = 20;
constexpr size_t kAbortAtRow = 100;
const char* const kAbortingList = "SERVICESOTHERTS";

// The lists updated after the services of other transport streams, in their order, and whether
// each walks the services (to find none here).
struct LaterList {
    const char* name;
    bool walksServices;
};
const LaterList kLaterLists[] = {{"SERVICESLINKAGE", true}, {"SERVICESSIMULCAST", true}, {"CRIDS", false},
                                 {"SERIESCRID", false},     {"RECOMMENDCRID", false},    {"EVENTLINKAGE", true}};

void writeStream(const std::string& path)
{
    TsBuilder ts;
    ts.section(0x0000, pat(1, {{1, 0x0020}}));
    ts.section(0x0020, pmt(1, 0x1FFF, {}, {}));
    for (uint16_t stream = 0; stream < kTransportStreams; ++stream) {
        std::vector<SdtService> services;
        for (uint16_t service = 1; service <= kServicesEach; ++service)
            services.push_back({service, false, false, 4, false,
                                serviceDescriptor(0x01, "Provider", "Service " + std::to_string(service))});
        ts.section(0x0011, sdt(false, uint16_t(0x100 + stream), 0x0002, services));
    }
    ts.writeFile(path);
}

struct Scanned {
    int result = 0;
    bool aborted = false;
    std::map<std::string, size_t> rowsAfterAbort;  // by list
    ListLines lists;
    FolderBytes files;  // below the demultiplexed folder, the output folder's path as "OUT"
};

// One scan whose view of the aborting list aborts it at its abortAt-th row (0: never).
Scanned scan(const std::string& input, size_t abortAt, std::optional<uint64_t> itemsAfterAbort)
{
    EngineOptions options;
    options.itemsAfterAbort = itemsAfterAbort;
    options.listItemsAfterAbort = itemsAfterAbort;
    WholeRoad road({}, options);
    std::atomic<bool> aborted{false};
    std::mutex mutex;
    std::map<std::string, size_t> rowsAfterAbort;
    size_t rows = 0;
    for (const std::string& name : everyListName()) {
        RecordingListView* view = road.listView(name);
        if (view == nullptr)
            continue;
        view->onAdd = [&, name](const RecordedRow&) {
            std::lock_guard lock(mutex);
            if (aborted.load())
                ++rowsAfterAbort[name];
            if (abortAt != 0 && name == kAbortingList && ++rows == abortAt)
                aborted = road.engine().abort() == 0;
        };
    }
    Scanned s;
    s.result = road.scan(input);
    s.aborted = aborted.load();
    s.rowsAfterAbort = rowsAfterAbort;
    s.lists = road.lists();
    for (auto [path, bytes] : road.outputs()) {
        if (path.rfind("demultiplexed/", 0) != 0)
            continue;
        for (size_t at = bytes.find(road.folder()); at != std::string::npos; at = bytes.find(road.folder(), at))
            bytes.replace(at, road.folder().size(), "OUT");
        s.files[path] = bytes;
    }
    return s;
}

TEST(EndOfInputAbort, PastTheAbortTheEndOfTheInputDoesOnlyItsAllowance)
{
    TempFolder folder;
    const std::string input = folder.path() + "/sdt-other.ts";
    writeStream(input);
    const Scanned whole = scan(input, 0, std::nullopt);
    ASSERT_EQ(whole.result, 1);
    ASSERT_EQ(whole.lists.at(kAbortingList).size(), size_t(kTransportStreams) * kServicesEach);
    ASSERT_TRUE(whole.files.count("demultiplexed/sdt-other.ts/SI/Services.xml"));

    struct Case {
        const char* name;
        std::optional<uint64_t> itemsAfterAbort;
        uint64_t rowsAfterAbort;
    };
    const Case cases[] = {
        {"no item after the abort", 0, 0},
        {"ten items after the abort", 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Scanned s = scan(input, kAbortAtRow, c.itemsAfterAbort);
        EXPECT_EQ(s.result, 1);
        ASSERT_TRUE(s.aborted);
        // One row for each service the share let the walk come to, in the list it aborted, and one
        // that says the rest was not listed; one row in each list after it; no other: neither the
        // violations list nor the changes list says there were none, since the end of the input
        // that was cut short may have had some to find.
        std::map<std::string, size_t> after;
        after[kAbortingList] = c.rowsAfterAbort + 1;
        for (const LaterList& later : kLaterLists)
            after[later.name] = 1;
        EXPECT_EQ(s.rowsAfterAbort, after);
        EXPECT_EQ(s.lists.count("DYNAMICCHANGES") ? s.lists.at("DYNAMICCHANGES").size() : 0u, 0u);
        EXPECT_TRUE(rowsWith(s.lists.count("VIOLATIONS") ? s.lists.at("VIOLATIONS") : std::vector<std::string>{},
                             "No SI Violations detected")
                        .empty());
        const std::vector<std::string>& cut = s.lists.at(kAbortingList);
        ASSERT_EQ(cut.size(), kAbortAtRow + c.rowsAfterAbort + 1);
        EXPECT_EQ(std::vector<std::string>(cut.begin(), cut.end() - 1),
                  std::vector<std::string>(whole.lists.at(kAbortingList).begin(),
                                           whole.lists.at(kAbortingList).begin() +
                                               static_cast<std::ptrdiff_t>(kAbortAtRow + c.rowsAfterAbort)));
        EXPECT_EQ(cut.back().rfind("Rest not listed: the scan was stopped while this list was filled|", 0), 0u)
            << cut.back();
        // A list whose walk over the services its share cut short says that it leaves out the rest
        // (not that it found none); the others read as in the scan not aborted.
        for (const LaterList& later : kLaterLists) {
            ASSERT_TRUE(whole.lists.count(later.name)) << later.name;
            const std::vector<std::string> expected =
                later.walksServices
                    ? std::vector<std::string>{"Rest not listed: the scan was stopped while this list was filled||| p0 i0 k0"}
                    : whole.lists.at(later.name);
            EXPECT_EQ(s.lists.count(later.name) ? s.lists.at(later.name) : std::vector<std::string>{}, expected)
                << later.name;
        }
        // No export is left cut short: each one written is the whole scan's, and the services'
        // (1,280 of them) is past the share.
        for (const auto& [path, bytes] : s.files) {
            ASSERT_TRUE(whole.files.count(path)) << path;
            EXPECT_TRUE(bytes == whole.files.at(path)) << path;
        }
        EXPECT_FALSE(s.files.count("demultiplexed/sdt-other.ts/SI/Services.xml"));
    }

    // The engine's own allowance covers the end of this input whole.
    const Scanned s = scan(input, kAbortAtRow, std::nullopt);
    EXPECT_EQ(s.result, 1);
    ASSERT_TRUE(s.aborted);
    EXPECT_TRUE(s.lists == whole.lists) << "the lists differ from the scan not aborted";
    EXPECT_TRUE(s.files == whole.files) << "the files differ from the scan not aborted";
}

// An SDT of 64 services that promise EIT present/following, and of each service only the present
// section: every table is held to the end of the input and handed on there, one after another into
// the SI tree. The desktop program's tree aborts the scan as it is handed the eighth: no EIT table
// follows it, and the services whose table was not handed on are not said to lack their EIT, also
// when no EIT schedule is scanned (whose stopped walk would otherwise say so for every service).
TEST(EndOfInputAbort, HeldEitTablesStopAtTheAbortAndAreNotCalledAbsent)
{
    constexpr uint16_t kServices = 64;
    constexpr size_t kAbortAtTable = 8;
    TsBuilder ts;
    ts.section(0x0000, pat(7, {{1, 0x0020}}));
    ts.section(0x0020, pmt(1, 0x1FFF, {}, {}));
    std::vector<SdtService> services;
    for (uint16_t service = 1; service <= kServices; ++service)
        services.push_back({service, false, true});
    ts.section(0x0011, sdt(true, 7, 2, services));
    for (uint16_t service = 1; service <= kServices; ++service) {
        SectionHeader header;
        header.lastSectionNumber = 1;
        ts.section(0x0012, eit(0x4E, service, 7, 2, {{service, utcTime(2024, 3, 4, 10, 0, 0), bcdDuration(1, 0, 0)}},
                               header));
    }
    struct Case {
        const char* name;
        size_t abortAt;  // 0: no abort
        bool schedules;  // EIT schedules scanned (their walk is stopped too)
        size_t tables;
    };
    const Case cases[] = {
        {"no abort", 0, true, kServices},
        {"abort at the eighth", kAbortAtTable, true, kAbortAtTable},
        {"abort at the eighth, no EIT schedule scanned", kAbortAtTable, false, kAbortAtTable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WholeRoad road;
        if (!c.schedules)
            road.afterSwitches = [](Engine& engine) {
                engine.setScanEITSch(0);
                engine.disableTable("EITSCH");
            };
        const std::string input = road.folder() + "/held.ts";
        ts.writeFile(input);
        size_t tables = 0;
        bool aborted = false;
        road.treeView().onStart = [&](const std::string& tag) {
            if (tag != "EITpf" || ++tables != c.abortAt)
                return;
            aborted = road.engine().abort() == 0;
        };
        EXPECT_EQ(road.scan(input), 1);
        EXPECT_EQ(aborted, c.abortAt != 0);
        // The tree hears of both documents (the file's and the desktop's) from one writer: the
        // desktop's sees each table once.
        EXPECT_EQ(tables, c.tables);
        ListLines lists = road.lists();
        EXPECT_EQ(rowsWith(lists["VIOLATIONS"], "EITpf information").size(), 0u)
            << ::testing::PrintToString(rowsWith(lists["VIOLATIONS"], "EITpf information"));
        // Nor does the EIT list mark their rows as lacking it.
        EXPECT_EQ(lists["EITPFLIST"].size(), size_t(kServices));
        for (const std::string& row : lists["EITPFLIST"])
            EXPECT_EQ(row.find("| p1 "), std::string::npos) << row;
    }
}

}  // namespace
}  // namespace orv::test::endofinput
