// At the end of an input the searcher hands the EIT schedule of every service the input kept to
// the table listeners; Stop is heard between two of them. A listener aborts the scan as it is
// handed the k-th schedule: no schedule follows, and the input still ends (onEnd) and the scan
// returns. Judged by what was handed on after the abort, never by a time.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IgnoringTableListener.h"
#include "ScanFile.h"
#include "ScanTiming.h"
#include "engine/si/tables/EitTable.h"
#include "support/SectionBuilder.h"
#include "support/TsBuilder.h"

namespace orv::test {
namespace {

constexpr uint16_t kServices = 64;

// Counts the schedules handed on, and aborts the engine's scan as it is handed the abortAt-th.
class AbortingListener final : public IgnoringTableListener {
public:
    explicit AbortingListener(int abortAt) : abortAt_(abortAt) {}
    void setEngine(Engine* engine) { engine_ = engine; }

    int onEIT(EitTable* eit) override
    {
        if (eit == nullptr || !eit->isSchedule())
            return 0;
        ++schedules;
        if (aborted)
            ++afterAbort;
        if (schedules == abortAt_ && engine_ != nullptr)
            aborted = engine_->abort() == 0;
        return 0;
    }
    int onEnd() override { return ++ends, 0; }

    int schedules = 0;
    int afterAbort = 0;
    int ends = 0;
    bool aborted = false;

private:
    int abortAt_;
    Engine* engine_ = nullptr;
};

// One schedule section with one event for each of kServices services.
void writeScheduleStream(const std::string& path)
{
    TsBuilder ts;
    ts.section(0x0000, pat(1, {}));
    for (uint16_t service = 1; service <= kServices; ++service) {
        const EitEvent event{1, utcTime(2024, 3, 4, 10, 0, 0), bcdDuration(1, 0, 0)};
        ts.section(0x0012, eit(0x50, service, 1, 2, {event}));
    }
    ts.writeFile(path);
}

TEST(EitDeliveryAbort, StopIsHeardBetweenTwoSchedulesHandedOnAtTheEndOfTheInput)
{
    TempFile file("eit-schedules.ts");
    writeScheduleStream(file.path());
    const std::string& path = file.path();
    FastScanTiming fast;
    struct Case {
        const char* name;
        int abortAt;  // 0: no abort
        int schedules;
    };
    const Case cases[] = {
        {"no abort", 0, kServices},
        {"abort at the first", 1, 1},
        {"abort at the eighth", 8, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AbortingListener listener(c.abortAt);
        ListeningEngine built(listener);
        listener.setEngine(&built.engine);
        built.engine.setScanEITSch(1);
        EXPECT_EQ(built.scan(path), 1);
        built.engine.disableTable("EITSCH");
        EXPECT_EQ(listener.aborted, c.abortAt != 0);
        EXPECT_EQ(listener.schedules, c.schedules);
        EXPECT_EQ(listener.afterAbort, 0);
        EXPECT_EQ(listener.ends, 1);
    }
}

}  // namespace
}  // namespace orv::test
