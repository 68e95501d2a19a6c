// The engine's EIT switches through the real SI database, on a capture with EIT schedules:
// "EITSCH" (upper case) and setScanEITSch(1) switch schedule collection on, so schedules reach the
// listeners before the input ends; "eitsch" changes only the table flag; a service filter keeps the
// EITs of other services from every listener (and still releases them: run under ASan).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "RecordingTableListener.h"
#include "ScanFile.h"
#include "ScanTiming.h"

namespace orv::test {
namespace {

struct EitCalls {
    size_t schedules = 0;  // schedule tables holding events (the walk also hands out empty ones)
    size_t presentFollowing = 0;
    std::vector<std::string> services;  // "onid/tsid/sid" of every EIT
    bool schedulesBeforeEnd = true;
};

EitCalls scanWith(const std::string& path, const std::function<void(Orvane&)>& configure)
{
    RecordingTableListener listener;
    ListeningEngine built(listener);
    configure(built.engine);
    {
        FastScanTiming fast;
        EXPECT_EQ(built.scan(path), 1);
    }
    EitCalls out;
    bool ended = false;
    for (const std::string& call : listener.calls()) {
        ended = ended || call == "end";
        if (call.rfind("EIT", 0) != 0)
            continue;
        const bool schedule = call.find(" schedule ") != std::string::npos;
        const bool withEvents = call.find(" events 0") == std::string::npos;
        if (schedule && withEvents)
            ++out.schedules;
        else if (!schedule)
            ++out.presentFollowing;
        if (schedule && ended)
            out.schedulesBeforeEnd = false;
        const size_t at = call.find(" service ");
        out.services.push_back(call.substr(at + 9, call.find(' ', at + 9) - at - 9));
    }
    return out;
}

TEST(EitSwitches, ScheduleCollectionAndTheServiceFilterThroughTheSIDatabase)
{
    const std::string path = capturePath("test-184.ts");
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no capture at " << path;

    const EitCalls standard = scanWith(path, [](Orvane& e) { e.disableTable("EITSCH"); });
    EXPECT_EQ(standard.schedules, 0u) << "schedules stay off until the caller enables them";
    ASSERT_GT(standard.presentFollowing, 0u);

    for (const char* how : {"enableTable(EITSCH)", "setScanEITSch(1)"}) {
        SCOPED_TRACE(how);
        const EitCalls on = scanWith(path, [how](Orvane& e) {
            if (std::string(how) == "setScanEITSch(1)")
                e.setScanEITSch(1);
            else
                e.enableTable("EITSCH");
        });
        EXPECT_GT(on.schedules, 0u);
        EXPECT_TRUE(on.schedulesBeforeEnd);
    }

    // The lower-case name changes the table flag only: collection stays as it was (the receiver
    // profile is the process's, so it is set first). Collection off, table allowed: none.
    const EitCalls flagOnly = scanWith(path, [](Orvane& e) {
        e.disableTable("EITSCH");
        e.enableTable("eitsch");
    });
    EXPECT_EQ(flagOnly.schedules, 0u);

    // One service: only its EITs reach the listeners, schedules included.
    const std::string first = standard.services.front();
    const uint16_t serviceId = static_cast<uint16_t>(std::stoi(first.substr(first.rfind('/') + 1)));
    const EitCalls filtered = scanWith(path, [serviceId](Orvane& e) {
        e.setScanEITSch(1);
        e.setServiceFilter(serviceId);
    });
    ASSERT_FALSE(filtered.services.empty());
    for (const std::string& service : filtered.services)
        EXPECT_EQ(service.substr(service.rfind('/') + 1), std::to_string(serviceId));
    EXPECT_TRUE(std::any_of(standard.services.begin(), standard.services.end(),
                            [&](const std::string& s) { return s.substr(s.rfind('/') + 1) != std::to_string(serviceId); }))
        << "the capture carries EITs of other services too";
}

}  // namespace
}  // namespace orv::test
