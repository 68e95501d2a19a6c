// Stop heard in every walk over the services of a table. An SDT actual of 16,384 services, every
// analysis on, is stopped as it reaches the rules (the coordinator's table hook, on the thread that
// hands the tables on: an event of the scan, not a moment of the clock). Scanned whole, every
// service entry is read a dozen times: by the SDT's rules, the store, the SI tree documents, the
// EIT requests, the model, the lists and the exports. Stopped there, the scan reads each entry once
// more, for the EIT requests (which tell the SI cache every service they did not come to ask for,
// so that none is called absent), and besides that no more entries than the shares of the work
// after the abort allow: the rules and the store stop where the end of the input's share ends, the
// model of the services and each list where theirs do, and the SI tree takes no more tables. Judged by the count of service entries read, never by a time.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "WholeRoad.h"
#include "engine/model/SIReportCoordinator.h"
#include "engine/si/tables/SdtTable.h"
#include "support/HostileStreams.h"

namespace orv::test::stopwalks {
namespace {

constexpr size_t kSections = 64;
constexpr size_t kServicesEach = 256;
constexpr uint64_t kServices = kSections * kServicesEach;
// Items of the work after an abort, as the engine is given them here.
constexpr uint64_t kAllowance = 1000;

struct Scanned {
    bool stopped = false;
    uint64_t entriesRead = 0;            // service entries of any SDT read in the scan
    uint64_t entriesReadAfterStop = 0;   // of them, from the Stop on
    ListLines lists;
    std::vector<std::string> tree;
};

Scanned scan(const std::string& input, bool stopAtTheSdt)
{
    EngineOptions options;
    options.itemsAfterAbort = kAllowance;
    options.listItemsAfterAbort = kAllowance;
    WholeRoad road({}, options);
    auto* coordinator = dynamic_cast<SIReportCoordinator*>(road.engine().scanItem(0));
    EXPECT_NE(coordinator, nullptr);
    Scanned s;
    uint64_t atStop = 0;
    if (coordinator != nullptr)
        coordinator->setTableHook([&](const char* table) {
            if (!stopAtTheSdt || s.stopped || std::string(table) != "SDT")
                return;
            atStop = SdtTable::servicesRead();
            s.stopped = road.engine().abort() == 0;
        });
    const uint64_t before = SdtTable::servicesRead();
    EXPECT_EQ(road.scan(input), 1);
    s.entriesRead = SdtTable::servicesRead() - before;
    s.entriesReadAfterStop = s.stopped ? SdtTable::servicesRead() - atStop : 0;
    s.lists = road.lists();
    s.tree = road.treeCalls();
    return s;
}

size_t rowsOf(const Scanned& s, const std::string& list)
{
    return s.lists.count(list) != 0 ? s.lists.at(list).size() : 0;
}

size_t treeElements(const Scanned& s, const std::string& name)
{
    size_t count = 0;
    for (const std::string& document : s.tree)
        for (size_t at = document.find(name); at != std::string::npos; at = document.find(name, at + 1))
            ++count;
    return count;
}

TEST(StopInWalks, AStopAsTheSdtReachesTheRulesEndsTheScanAfterABoundedCountOfServices)
{
    TempFolder folder;
    const std::string input = folder.path() + "/sdt.ts";
    {
        const std::vector<uint8_t> bytes = sdtOfManyServices(kSections, kServicesEach);
        std::ofstream out(input, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    const Scanned whole = scan(input, false);
    ASSERT_FALSE(whole.stopped);
    EXPECT_GE(whole.entriesRead, 8 * kServices) << "the walks the Stop is to cut short are not made";
    EXPECT_GT(treeElements(whole, "ServiceId"), 0u);

    const Scanned stopped = scan(input, true);
    ASSERT_TRUE(stopped.stopped);
    // The end of the input's share, the model's and the list of services' own.
    EXPECT_LE(stopped.entriesReadAfterStop, kServices + 3 * kAllowance);
    // The SI tree ends where the scan was stopped: the SDT is not written.
    EXPECT_EQ(treeElements(stopped, "ServiceId"), 0u);
    // The work after the abort was cut short: no list says it found nothing, none lists the
    // services it did not come to (the list of services says in its last row that it leaves out
    // the rest), and neither findings list says there were none.
    ASSERT_GE(rowsOf(stopped, "SERVICESACTUALTS"), 1u);
    EXPECT_LE(rowsOf(stopped, "SERVICESACTUALTS"), kAllowance + 1);
    EXPECT_EQ(stopped.lists.at("SERVICESACTUALTS").back().rfind("Rest not listed: the scan was stopped", 0), 0u);
    EXPECT_EQ(rowsOf(stopped, "DYNAMICCHANGES"), 0u);
    for (const auto& [name, rows] : stopped.lists)
        EXPECT_TRUE(rowsWith(rows, "No SI Violations detected").empty()) << name;
}

}  // namespace
}  // namespace orv::test::stopwalks
