// The two section dumpers on the filter road: one file per table_id in the folder, the counts and
// lists the result lists read, 32-bit counts, an empty folder, a slow disk, and a bounded number
// of files open however many table_ids a PID shows.

#include "DumperKit.h"
#include "core/engine/TempFolder.h"
#include "engine/core/common/OpenFileBudget.h"
#include "engine/core/filters/SectionAccessor.h"
#include "engine/handlers/sections/PrivateSectionDumpers.h"
#include "engine/handlers/sections/SectionDumpText.h"
#include "engine/handlers/sections/SectionWorker.h"
#include "engine/model/violations/ViolationSink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace orv::test {
namespace {

constexpr uint16_t kDumpPid = 0x0300;

// Stands in for the real sink: countItem() is overridden to raise a counter instead of running the
// base's own code, and both base arguments are null, so the test sees how often a dumper reports
// an item.
class CountingSink final : public ViolationSink {
public:
    CountingSink() : ViolationSink(nullptr, nullptr) {}
    void countItem() override { ++items; }
    std::atomic<int> items{0};
};

// Builds the text a dump file should hold: the header once, then one block per section in the
// order given. Comparing a whole file with it catches a lost, repeated or reordered section, and a
// header written twice.
std::string expectedFile(uint8_t tableId, const std::vector<Bytes>& sections, uint16_t pid)
{
    std::string text;
    appendDumpHeader(text, tableId);
    for (const Bytes& s : sections) {
        SectionAccessor accessor;
        accessor.set(s.data(), uint32_t(s.size()), 1, pid);
        appendSectionText(text, accessor);
    }
    return text;
}

TEST(PrivateTableDumper, WritesOneFilePerTableIdAndListsTheTableIds)
{
    TempFolder folder;
    DumperPipeline road;
    CountingSink sink;
    PrivateTableDumper dumper(folder.path(), &sink, &road.facility);
    dumper.setPid(kDumpPid);
    // The dumper only has to keep this number: it is read back unchanged after the stop.
    dumper.setAuxiliaryValue(0x0500);
    ASSERT_EQ(dumper.start(), 0);
    EXPECT_EQ(sink.items.load(), 1) << "a started table dumper counts one scanned item";

    const std::vector<Bytes> ecm80 = {sectionOfSize(0x80, 0x0001, 40), sectionOfSize(0x80, 0x0002, 60)};
    const std::vector<Bytes> ecm81 = {privateShortSection(0x81, 25)};
    // The second 0x80 section comes after a 0x81 one, so the dumper has to return to the first
    // file and add to it.
    road.routeSections(kDumpPid, {ecm80[0], ecm81[0], ecm80[1]});
    road.drain();
    ASSERT_EQ(dumper.stop(), 0);

    EXPECT_EQ(filesIn(folder.path()), (std::set<std::string>{"Table0x80.txt", "Table0x81.txt"}));
    EXPECT_EQ(fileText(folder.path() + "/Table0x80.txt"), expectedFile(0x80, ecm80, kDumpPid));
    EXPECT_EQ(fileText(folder.path() + "/Table0x81.txt"), expectedFile(0x81, ecm81, kDumpPid));
    EXPECT_EQ(dumper.getSectionCount(), 3u);
    uint8_t ids[16] = {};
    ASSERT_EQ(dumper.listTableIds(ids, 16), 2);
    EXPECT_EQ(ids[0], 0x80);
    EXPECT_EQ(ids[1], 0x81);
    // The result is the number of ids handed out, limited by the room passed in: two table_ids
    // were seen, but with room for one it is 1.
    ASSERT_EQ(dumper.listTableIds(ids, 1), 1);
    EXPECT_EQ(ids[0], 0x80);
    EXPECT_EQ(dumper.getAuxiliaryValue(), 0x0500);
}

TEST(PrivateSectionDumper, ListsTheTableIdsWithTheExtensionOfTheirLastSectionAndCountsNoItem)
{
    TempFolder folder;
    DumperPipeline road;
    PrivateSectionDumper dumper(folder.path(), &road.facility);
    // Until setPid() is called the dumper reports 0x1FFF, the null packet PID of MPEG transport
    // streams.
    EXPECT_EQ(dumper.getPid(), 0x1FFF);
    dumper.setPid(kDumpPid);
    ASSERT_EQ(dumper.start(), 0);
    EXPECT_FALSE(dumper.hasTables());
    // Three sections but two table_ids: 0x90 comes with extension 0x0100 and then 0x0101, and the
    // later one must be listed.
    road.routeSections(kDumpPid, {sectionOfSize(0x02, 0x0011, 30), sectionOfSize(0x90, 0x0100, 30),
                                  sectionOfSize(0x90, 0x0101, 30)});
    road.drain();
    dumper.stop();
    EXPECT_TRUE(dumper.hasTables());
    EXPECT_EQ(dumper.getSectionCount(), 3u);
    uint8_t ids[16] = {};
    uint16_t extensions[16] = {};
    ASSERT_EQ(dumper.listTableIds(ids, 16), 2);
    // The two lists run in parallel: the extension at an index belongs to the table_id at the same
    // index.
    ASSERT_EQ(dumper.listTableIdExtensions(extensions, 16), 2);
    EXPECT_EQ(ids[0], 0x02);
    EXPECT_EQ(extensions[0], 0x0011);
    EXPECT_EQ(ids[1], 0x90);
    EXPECT_EQ(extensions[1], 0x0101);
    // The table_id in a file name is hexadecimal without padding: 0x02 gives Table0x2.txt.
    EXPECT_EQ(filesIn(folder.path()), (std::set<std::string>{"Table0x2.txt", "Table0x90.txt"}));
}

// Counts are 32-bit: an EMM PID passes 65535 sections in a long capture. Without a folder nothing
// is written, whatever comes.
TEST(PrivateTableDumper, AnEmptyFolderCountsSeventyThousandSectionsAndWritesNothing)
{
    TempFolder folder;
    DumperPipeline road;
    PrivateTableDumper dumper("", nullptr, &road.facility);
    dumper.setPid(kDumpPid);
    ASSERT_EQ(dumper.start(), 0);
    TsBuilder ts;
    const Bytes section = privateShortSection(0x82, 20);
    std::vector<Bytes> batch(1000, section);
    // 70 batches of 1000 sections make 70000; a 16-bit count would have wrapped to 4464.
    for (int i = 0; i < 70; ++i)
        ts.sections(kDumpPid, batch, true);
    road.route(ts);
    road.drain();
    dumper.stop();
    EXPECT_EQ(dumper.getSectionCount(), 70000u);
    EXPECT_TRUE(filesIn(folder.path()).empty());
}

// A disk slower than the input holds the input back: every section is written, in order, and the
// files are those of a fast run.
TEST(PrivateTableDumper, ASlowDiskGetsEverySectionAndTheSameFilesAsAFastOne)
{
    std::vector<Bytes> sections;
    // The table_ids 0x80, 0x81 and 0x82 take turns, 100 sections each. The extension is the
    // section's number, so no two sections are alike even though the last argument wraps to 0 at
    // 256.
    for (int i = 0; i < 300; ++i)
        sections.push_back(sectionOfSize(uint8_t(0x80 + i % 3), uint16_t(i), 1000, 0, uint8_t(i)));
    // Each run has its own pipeline, dumper and folder but the same sections, so the delay is the
    // only thing that can make the files differ.
    auto run = [&](std::chrono::microseconds delay, const std::string& out) {
        DumperPipeline road;
        PrivateTableDumper dumper(out, nullptr, &road.facility);
        std::atomic<int> written{0};
        // The sleep in the observer plays the slow disk: it is called once per section, so at 1000
        // microseconds a run spends at least 0.3 s in it.
        dumper.setWriteObserver([&](uint8_t) {
            ++written;
            std::this_thread::sleep_for(delay);
        });
        dumper.setPid(kDumpPid);
        EXPECT_EQ(dumper.start(), 0);
        road.routeSections(kDumpPid, sections);
        road.drain();
        // The observer refers to locals of this run, so the dumper is stopped before they go out
        // of scope, and the counts are read after that.
        dumper.stop();
        EXPECT_EQ(written.load(), 300);
        EXPECT_EQ(dumper.getSectionCount(), 300u);
    };
    TempFolder fast;
    TempFolder slow;
    run(std::chrono::microseconds(0), fast.path());
    run(std::chrono::microseconds(1000), slow.path());
    for (const char* name : {"Table0x80.txt", "Table0x81.txt", "Table0x82.txt"})
        EXPECT_EQ(fileText(slow.path() + "/" + name), fileText(fast.path() + "/" + name)) << name;
}

// Bit-flipped table_ids: 255 files on one PID (0xFF is stuffing, never a section) against a budget
// of 16 open at once.
TEST(PrivateSectionDumper, EveryTableIdGetsItsFileWithABoundedNumberOpen)
{
    TempFolder folder;
    DumperPipeline road;
    // Declared before the dumper, which is given its address, so that it outlives the dumper.
    OpenFileBudget budget(16);
    PrivateSectionDumper dumper(folder.path(), &road.facility, nullptr, &budget);
    dumper.setPid(kDumpPid);
    ASSERT_EQ(dumper.start(), 0);
    std::vector<Bytes> sections;
    // The second round reaches a table_id again only after 254 others. With at most 16 files open,
    // its file cannot have stayed open all that time, yet it must keep the section of the first
    // round. The payload size, 10 and then 11, tells the rounds apart.
    for (int round = 0; round < 2; ++round)
        for (int tableId = 0; tableId < 255; ++tableId)
            sections.push_back(privateShortSection(uint8_t(tableId), 10 + round));
    road.routeSections(kDumpPid, sections);
    road.drain();
    dumper.stop();
    EXPECT_LE(budget.peakOpen(), 16u);
    // Once stopped, the dumper has given back every file it took from the budget.
    EXPECT_EQ(budget.openCount(), 0u);
    EXPECT_EQ(filesIn(folder.path()).size(), 255u);
    // The hexadecimal digits in the name are lower case. The file must hold one header and both
    // rounds' sections, in order.
    const std::string text = fileText(folder.path() + "/Table0x7f.txt");
    EXPECT_EQ(text, expectedFile(0x7F, {privateShortSection(0x7F, 10), privateShortSection(0x7F, 11)}, kDumpPid));
    EXPECT_EQ(dumper.getSectionCount(), 510u);
}

TEST(SectionWorker, StopHandsOnWhatTheFilterStillHoldsAndRefusesASecondStart)
{
    DumperPipeline road;
    SectionWorker worker(&road.facility);
    std::vector<uint16_t> seen;
    worker.setCallback([&](const SectionAccessor& s) {
        // The extension serves as the section's number. The pause makes 200 sections take at least
        // 40 ms, so that some can still be waiting when stop() is called.
        seen.push_back(s.getTableIdExtension());
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    });
    // Stopping a worker that was never started is refused with -1.
    EXPECT_EQ(worker.stop(), -1);
    ASSERT_EQ(worker.start(kDumpPid), 0);
    // The refused second start must leave the running one alone: all 200 sections still arrive
    // below.
    EXPECT_EQ(worker.start(kDumpPid), -1);
    std::vector<Bytes> sections;
    for (int i = 0; i < 200; ++i)
        sections.push_back(sectionOfSize(0x80, uint16_t(i), 20));
    road.routeSections(kDumpPid, sections);
    road.drain();
    ASSERT_EQ(worker.stop(), 0);
    // The vector is filled by the callback, so it is read only after stop() has returned.
    ASSERT_EQ(seen.size(), 200u);
    for (size_t i = 0; i < seen.size(); ++i)
        ASSERT_EQ(seen[i], i);
    EXPECT_FALSE(road.manager.hasChannel(kDumpPid)) << "the stopped worker's filter still listens";
    // Without a facility there is nothing to get a filter from, so start() reports -1.
    SectionWorker orphan(nullptr);
    EXPECT_EQ(orphan.start(kDumpPid), -1);
}

}  // namespace
}  // namespace orv::test
