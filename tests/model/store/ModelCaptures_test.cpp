// The PID usage map and the program list of real captures, scanned through the whole engine.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/endtoend/ScanFile.h"
#include "engine/model/store/SITableStore.h"

namespace orv {
namespace {

// Keeps the tables of a scan in a store, as the coordinator does, and builds the model of the
// input when it ends.
class ModelListener final : public SITableListener {
public:
    int reset() override { return 0; }
    int onInput(const char*) override { return 0; }
    int onEnd() override
    {
        usage = store.buildPidUsage();
        programs = store.buildProgramList();
        store.clear();
        return 0;
    }
    int onPAT(PatTable* t) override { return store.storePat(t), 0; }
    int onCAT(CatTable* t) override { return store.storeCat(t), 0; }
    int onPMT(PmtTable* t) override { return store.storePmt(t), 0; }
    int onSDT(SdtTable* t) override { return store.storeSdt(t), 0; }
    int onNIT(NitTable* t) override { return store.storeNit(t), 0; }
    int onBAT(BatTable* t) override { return store.storeBat(t), 0; }
    int onRCT(RctTable*) override { return 0; }
    int onEIT(EitTable*) override { return 0; }
    int onTimeTable(TdtTotTable* t) override { return store.storeTimeTable(t), 0; }
    int onAIT(AitTable*) override { return 0; }
    int finish() override { return 0; }
    int release() override { return 0; }

    SITableStore store{nullptr};
    std::unique_ptr<PidUsageMap> usage;
    std::unique_ptr<ProgramList> programs;
};

// Scans a capture; false (the test skips) when the developers' captures are not there.
bool scanModel(const std::string& file, ModelListener& listener)
{
    const std::string path = test::capturePath(file);
    if (!std::filesystem::exists(path))
        return false;
    EXPECT_EQ(test::scanFile(path, listener), 1);
    EXPECT_NE(listener.usage, nullptr);
    EXPECT_NE(listener.programs, nullptr);
    return listener.usage != nullptr && listener.programs != nullptr;
}

std::vector<std::string> programNames(const ProgramList& programs)
{
    std::vector<std::string> names;
    for (const auto& program : programs)
        names.emplace_back(program->getName());
    return names;
}

// The first record of the PID (the PIDs asked here have one), or null.
const PidUsageRecord* usageOf(const PidUsageMap& map, uint16_t pid)
{
    const auto records = map.recordsOf(pid);
    return records.empty() ? nullptr : records.front().get();
}

// Rai's DVB-T multiplex: eight services named as the SDT names them, a component per PMT stream,
// the teletext PIDs named as such; no PMT lists the VBI PID 0x0243.
TEST(ModelCaptures, RaiMultiplexProgramsAndTeletext)
{
    ModelListener listener;
    if (!scanModel("test-108.ts", listener))
        GTEST_SKIP() << "no developers' captures";
    EXPECT_EQ(programNames(*listener.programs),
              (std::vector<std::string>{"Rai 1", "Rai 2", "Rai 3 TGR Emilia Romagna", "Rai Radio1", "Rai Radio2",
                                        "Rai Radio3", "Test HEVC main10", "Rai News 24"}));
    // Rai 1: nine streams of its PMT and the PCR entry on its video PID.
    const ProgramEntry& rai1 = *listener.programs->front();
    ASSERT_EQ(rai1.getComponentCount(), 11u);
    EXPECT_STREQ(rai1.getComponent(0)->getName(), "Program 3401 MPEG-2 Video Stream");
    EXPECT_STREQ(rai1.getComponent(10)->getName(), "PCR PID");
    EXPECT_TRUE(rai1.getComponent(10)->pcrSharesStream());

    const PidUsageMap& usage = *listener.usage;
    const std::pair<uint16_t, const char*> teletext[] = {
        {0x0240, "Program 3401 Teletext (3 lang)"},
        {0x0241, "Program 3402 Teletext (3 lang)"},
        {0x0242, "Program 3403 Teletext (ITA)"},
        {0x0257, "Program 3411 Teletext (3 lang)"},
    };
    for (const auto& [pid, label] : teletext) {
        ASSERT_NE(usageOf(usage, pid), nullptr) << pid;
        EXPECT_EQ(usageOf(usage, pid)->label, label);
    }
    EXPECT_FALSE(usage.containsKey(0x0243));
    // The carousel and AIT PIDs that seven programs list are one shared record each.
    ASSERT_NE(usageOf(usage, 0x0BB9), nullptr);
    EXPECT_EQ(usageOf(usage, 0x0BB9)->label, "Shared (7) MHP Carousel (0x003D)");
    EXPECT_EQ(usageOf(usage, 0x0BB9)->referenceCount, 7u);
    EXPECT_EQ(usageOf(usage, 0x01F4)->label, "Program 3410 H.265 HEVC Video Stream");
}

// Astra's Canal+ multiplex: an EMM record per CA descriptor of the CAT; the scrambled programs list
// seven ECM PIDs each (8810 two: the capture's maker gave its PMT CA descriptors of its own), none
// shared.
// 8803, 8808, 8809 and 8810 sent their PMT only before the single PAT.
TEST(ModelCaptures, CanalPlusEmmAndEcmRecords)
{
    ModelListener listener;
    if (!scanModel("test-011.ts", listener))
        GTEST_SKIP() << "no developers' captures";
    std::map<uint16_t, int> ecmsPerProgram;
    int emms = 0;
    for (const uint16_t pid : listener.usage->pids()) {
        for (const std::unique_ptr<PidUsageRecord>& record : listener.usage->recordsOf(pid)) {
            if (record->label.rfind("EMM ", 0) == 0)
                ++emms;
            if (record->label.find(" ECM ") != std::string::npos) {
                EXPECT_EQ(record->label.rfind("Program " + std::to_string(record->firstProgramNumber) + " ECM ", 0),
                          0u)
                    << record->label;
                EXPECT_EQ(record->referenceCount, 1u);
                ++ecmsPerProgram[record->firstProgramNumber];
            }
        }
    }
    EXPECT_EQ(emms, 14);
    EXPECT_EQ(ecmsPerProgram, (std::map<uint16_t, int>{
                                  {8801, 7}, {8803, 7}, {8804, 7}, {8805, 7}, {8806, 7}, {8808, 7}, {8809, 7}, {8810, 2}}));
    EXPECT_EQ(usageOf(*listener.usage, 0x1B58)->label, "EMM TV/Com (0x1234)");
}

// An HEVC service whose PMT declares AAC and SCTE-35 PIDs that carry no packet: the map lists them.
TEST(ModelCaptures, DeclaredPidsWithoutPacketsAreListed)
{
    ModelListener listener;
    if (!scanModel("test-137.ts", listener))
        GTEST_SKIP() << "no developers' captures";
    ASSERT_NE(usageOf(*listener.usage, 0x007A), nullptr);
    EXPECT_EQ(usageOf(*listener.usage, 0x007A)->label, "Program 3012 AAC Audio Stream ADTS (eng)");
    ASSERT_NE(usageOf(*listener.usage, 0x0081), nullptr);
    EXPECT_EQ(usageOf(*listener.usage, 0x0081)->label, "Program 3012 User Private Stream");
    EXPECT_EQ(usageOf(*listener.usage, 0x0079)->label, "Program 3012 H.265 HEVC Video Stream");
    EXPECT_EQ(usageOf(*listener.usage, 0x0079)->isPcr, 1);
}

}  // namespace
}  // namespace orv
