/*
 * Replays the EIT sections of a recorded transport stream through an EitCollector ten times, to
 * check that repeats add no memory and that the stored events read back sensibly. The sections are
 * first copied out of the capture, then parsed and added pass by pass while a listener gathers
 * what completes. The first pass sets the byte and store counts the later ones must match, and it
 * also gathers the service keys used afterwards to query present/following tables. The schedule
 * tables are walked last.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/sicache/EitCollector.h"
#include "engine/core/sicache/PendingTableListener.h"
#include "engine/core/common/ReceiverProfile.h"
#include "engine/core/sicache/SIDatabase.h"
#include "engine/si/tables/EitTable.h"
#include "engine/si/text/DvbTextDecoder.h"
#include "support/CaptureNames.h"
#include "tests/reports/CaptureSections.h"

namespace orv {
namespace {

// Takes every completion and remembers the service_ids.
class AnyServiceListener final : public PendingTableListener {
public:
    int onComplete(uint16_t, uint8_t, int32_t extension, uint8_t) override
    {
        services.insert(extension);
        return 0;
    }
    int onNewVersion(uint16_t, uint8_t, int32_t, uint8_t) override { return 0; }
    int onPat(const PatTable&) override { return 0; }
    // Nothing to free here, since the test keeps the listener on its own stack.
    void release() override {}
    std::set<int32_t> services;
};

std::string capture(const char* name)
{
    return test::capturePath(name);
}

// The French DTT capture: EIT p/f actual and other and EIT schedule actual on PID 0x12.
TEST(EitRealCapture, EventsWithNamesAndStartTimesAndFlatMemoryOverTenRepeats)
{
    const std::string path = capture("test-184.ts");
    // GTEST_SKIP returns from the test, so a machine without the capture reports a skip and not a
    // failure.
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "capture not available";
    testing::CaptureFile file(path);
    std::vector<std::vector<uint8_t>> sections;
    file.forEachSection(0x12, [&](const std::vector<uint8_t>& s) {
        sections.push_back(s);
        return true;
    });
    // Stops here on a capture with too few sections, as the equality checks below would hold
    // trivially if nothing were fed in.
    ASSERT_GT(sections.size(), 1000u);

    ReceiverProfile profile;
    profile.setEitSchedule(1);
    EitCollector collector(&profile);
    AnyServiceListener listener;
    collector.addListener(&listener);

    std::set<std::pair<uint16_t, uint16_t>> presentFollowing;  // (transport_stream_id, service_id)
    uint64_t afterFirstPass = 0;
    size_t storesAfterFirstPass = 0;
    for (int pass = 0; pass < 10; ++pass) {
        for (const std::vector<uint8_t>& s : sections) {
            RoutedSection routed = RoutedSection::parse(s, 0x12);
            collector.addSection(routed);
            // The size check comes before bytes 8 and 9 are read. They join big-endian, so 0x12
            // and 0x34 give 0x1234. The set folds repeated sections of one service into one key.
            if (pass == 0 && routed.tableId == 0x4E && s.size() >= 14)
                presentFollowing.insert({static_cast<uint16_t>(s[8] << 8 | s[9]), routed.tableIdExtension});
        }
        if (pass == 0) {
            afterFirstPass = collector.totalBytes();
            storesAfterFirstPass = collector.storeCount();
        } else {
            EXPECT_EQ(collector.totalBytes(), afterFirstPass) << "pass " << pass;
            EXPECT_EQ(collector.storeCount(), storesAfterFirstPass);
        }
    }
    EXPECT_GT(afterFirstPass, 0u);
    EXPECT_FALSE(listener.services.empty());

    // Present/following of the actual services: names and start times.
    size_t named = 0;
    for (const auto& [transportStreamId, serviceId] : presentFollowing) {
        std::unique_ptr<TableObject> table = collector.getEit(0, transportStreamId, serviceId, 1);
        auto* eit = dynamic_cast<EitTable*>(table.get());
        ASSERT_NE(eit, nullptr);
        auto* loop = eit->getEventLoop();
        while (loop->hasNext()) {
            EitEvent* event = loop->next();
            // hasNext() being true does not rule out a null event, so such entries are passed
            // over.
            if (event == nullptr)
                continue;
            const UtcTime* start = event->getStartTime();
            ASSERT_NE(start, nullptr);
            EXPECT_GE(start->getYear(), 2019);
            DvbString* name = event->getEventName();
            // Unnamed events are tolerated; one non-empty name in the whole capture satisfies the
            // check after the loop.
            if (name != nullptr && name->getText() != nullptr && name->getText()[0] != '\0')
                ++named;
        }
    }
    EXPECT_GT(named, 0u);

    // The schedules walked at the end of the input.
    EitTableWalk* walk = collector.eitTables();
    ASSERT_NE(walk, nullptr);
    size_t scheduleEvents = 0;
    while (EitTable* eit = walk->next()) {
        scheduleEvents += eit->getEventTotal();
        // Each table from the walk is released by hand once its total is read, unlike the getEit()
        // result, which a unique_ptr owns.
        eit->release();
    }
    walk->release();
    EXPECT_GT(scheduleEvents, 0u);
}

}  // namespace
}  // namespace orv
