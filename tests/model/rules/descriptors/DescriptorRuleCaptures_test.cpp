// Every developers' capture scanned through the whole engine with the SI report coordinator as
// its table listener, so that every table rule and descriptor rule runs on real signalling (under
// the sanitizers in the sanitizer build). Alongside, the rule of every descriptor of every table
// runs on its own: each of its rows must read back as a descriptor rule's row. Facts a broadcast
// engineer can confirm in the captures are pinned.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/endtoend/ScanTiming.h"
#include "engine/app/Engine.h"
#include "engine/core/engine/ListViewSet.h"
#include "engine/core/engine/ScanEventListener.h"
#include "engine/core/engine/ScanProgress.h"
#include "engine/model/SIReportCoordinator.h"
#include "engine/model/violations/ViolationLog.h"
#include "engine/model/violations/ViolationSink.h"
#include "engine/si/tables/CatTable.h"
#include "model/RecordingViews.h"
#include "model/rules/descriptors/DescriptorRuleWalk.h"
#include "model/rules/descriptors/RuleRowFormats.h"
#include "support/CaptureNames.h"
#include "support/TsBuilder.h"

namespace orv::test {
namespace {

// Hands every table first to the walk of its descriptor rules, then to the coordinator, which
// runs the table's own rule before it stores the table: both see the same stored tables.
class RulesListener final : public SITableListener {
public:
    RulesListener(SIReportCoordinator& coordinator, ViolationLog& walkLog)
        : coordinator_(coordinator), factory_(coordinator.store(), nullptr), walk(factory_, walkLog)
    {
    }

    int reset() override { return coordinator_.reset(); }
    int onInput(const char* name) override { return coordinator_.onInput(name); }
    int onEnd() override { return coordinator_.onEnd(); }
    int onPAT(PatTable* pat) override { return coordinator_.onPAT(pat); }
    int onCAT(CatTable* cat) override { return coordinator_.onCAT(cat); }
    int onPMT(PmtTable* pmt) override { return walked(pmt, [&] { return coordinator_.onPMT(pmt); }); }
    int onSDT(SdtTable* sdt) override { return walked(sdt, [&] { return coordinator_.onSDT(sdt); }); }
    int onNIT(NitTable* nit) override { return walked(nit, [&] { return coordinator_.onNIT(nit); }); }
    int onBAT(BatTable* bat) override { return walked(bat, [&] { return coordinator_.onBAT(bat); }); }
    int onRCT(RctTable* rct) override { return walked(rct, [&] { return coordinator_.onRCT(rct); }); }
    int onEIT(EitTable* eit) override { return walked(eit, [&] { return coordinator_.onEIT(eit); }); }
    int onTimeTable(TdtTotTable* table) override { return walked(table, [&] { return coordinator_.onTimeTable(table); }); }
    int onAIT(AitTable* ait) override { return coordinator_.onAIT(ait); }
    int finish() override { return coordinator_.finish(); }
    int release() override { return 0; }

private:
    template <class Table, class Then>
    int walked(Table* table, Then&& then)
    {
        if (table != nullptr)
            walk.walk(*table);
        return then();
    }

    SIReportCoordinator& coordinator_;
    SIRuleFactory factory_;

public:
    DescriptorRuleWalk walk;
};

struct CaptureScan {
    int result = 0;
    std::vector<RecordedRow> violations;       // the coordinator's list
    std::vector<RecordedRow> descriptorRows;   // the descriptor rules' rows, walked on their own
    std::array<uint32_t, 256> rulesMade{};
    std::array<uint32_t, 256> descriptorsMet{};
    std::array<uint32_t, 256> extensionRulesMade{};
};

// The engine takes inputs by their extension: a capture of another extension is scanned through
// a link named as an M2TS file.
CaptureScan scanCapture(const std::filesystem::path& file)
{
    std::optional<TempFile> link;
    std::string path = file.string();
    if (file.extension() == ".mts") {
        link.emplace(file.filename().string() + ".m2ts");
        std::filesystem::create_symlink(std::filesystem::absolute(file), link->path());
        path = link->path();
    }

    RecordingViewManager views;
    ListViewSet set(&views);
    ScanProgress progress;
    auto log = newViolationLog(&progress, &set);
    auto sink = newViolationSink(log.get(), &progress);
    SIReportCoordinator coordinator(log.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &progress,
                                    nullptr, nullptr, sink.get(), nullptr, nullptr);
    RecordingViewManager walkViews;
    ListViewSet walkSet(&walkViews);
    auto walkLog = newViolationLog(nullptr, &walkSet);
    RulesListener listener(coordinator, *walkLog);

    CaptureScan scan;
    {
        FastScanTiming fast;
        RecordingViewManager engineViews;
        EngineOptions options;
        options.freeSpaceQuery = [](const std::string&) { return std::optional<uint64_t>(uint64_t{1} << 40); };
        options.tableListeners[0] = &listener;
        Engine engine(&engineViews, options);
        if (engine.addInputFile(path.c_str()) != 0)
            return scan;
        ScanEventListener events;
        scan.result = engine.doScan(&events);
    }
    scan.violations = views.list("VIOLATIONS")->rows;
    scan.descriptorRows = walkViews.list("VIOLATIONS")->rows;
    scan.rulesMade = listener.walk.rulesMade;
    scan.descriptorsMet = listener.walk.descriptorsMet;
    scan.extensionRulesMade = listener.walk.extensionRulesMade;
    return scan;
}

std::vector<std::string> rowsContaining(const std::vector<RecordedRow>& rows, const std::string& part)
{
    std::vector<std::string> found;
    for (const RecordedRow& row : rows)
        if (row.cells.size() == 2 && row.cells[1].find(part) != std::string::npos)
            found.push_back(row.cells[0] + "|" + row.cells[1]);
    return found;
}

const std::filesystem::path kStreams = streamsDir();

class DescriptorRuleCaptures : public testing::Test {
protected:
    // One scan per capture for the whole suite.
    static const CaptureScan& scanOf(const std::string& file)
    {
        static std::map<std::string, CaptureScan> scans;
        auto found = scans.find(file);
        if (found == scans.end())
            found = scans.emplace(file, scanCapture(kStreams / file)).first;
        return found->second;
    }

    void SetUp() override
    {
        if (!std::filesystem::is_directory(kStreams))
            GTEST_SKIP() << "no captures at " << kStreams;
    }
};

TEST_F(DescriptorRuleCaptures, EveryCaptureScansAndEveryDescriptorRuleRowReadsBack)
{
    const RowFormatSet formats = RowFormatSet::allDescriptorRules();
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(kStreams)) {
        const std::string extension = entry.path().extension().string();
        if (extension == ".ts" || extension == ".mts")
            files.push_back(entry.path().filename().string());
    }
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 45u);
    size_t rulesMade = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const CaptureScan& scan = scanOf(file);
        EXPECT_EQ(scan.result, 1);
        for (const RecordedRow& row : scan.descriptorRows)
            EXPECT_NE(formats.match(row), nullptr) << row.cells[0] << "|" << row.cells[1];
        for (uint32_t made : scan.rulesMade)
            rulesMade += made;
    }
    EXPECT_GT(rulesMade, 900u);
}

// The Rai multiplex: its ISO 639 language descriptors carry "ITA" on stream 0x028C of program
// 3403 and "Oth" on streams 0x02B6, 0x02B7 and 0x02B9 of programs 3401, 3402 and 3403, its
// teletext descriptor "ITA" on stream 0x0242 of program 3403 (the other entries are "ita" and
// "eng").
TEST_F(DescriptorRuleCaptures, RaiMultiplexLanguageCodes)
{
    const CaptureScan& scan = scanOf("test-108.ts");
    std::vector<std::string> rows = rowsContaining(scan.violations, "lang_code invalid");
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "PMT.DescriptorError|PMT program 3401 (ver3) 2nd Loop Descriptor(0x0A) lang_code invalid",
                        "PMT.DescriptorError|PMT program 3402 (ver3) 2nd Loop Descriptor(0x0A) lang_code invalid",
                        "PMT.DescriptorError|PMT program 3403 (ver2) 2nd Loop Descriptor(0x0A) lang_code invalid",
                        "PMT.DescriptorError|PMT program 3403 (ver2) 2nd Loop Descriptor(0x0A) lang_code invalid",
                        "PMT.DescriptorError|PMT program 3403 (ver2) 2nd Loop Descriptor(0x56) lang_code invalid",
                    }));
}

// The BBC test streams' TOTs: whole 13-byte local time offset entries.
TEST_F(DescriptorRuleCaptures, BbcTimeOffsetsHaveWholeEntries)
{
    for (const char* file : {"test-182.1.ts", "test-182.2.ts", "test-182.3.ts", "test-182.4.ts", "test-182.5.ts",
                             "test-182.6.ts"}) {
        SCOPED_TRACE(file);
        const CaptureScan& scan = scanOf(file);
        EXPECT_GT(scan.rulesMade[0x58], 0u);
        EXPECT_TRUE(rowsContaining(scan.violations, "local time offset descriptor length").empty());
    }
}

// France 2 carries audio description on stream 0x0083 (supplementary audio, "fra"), ABC NEWS on
// 0x096F ("eng") with HE-AAC (profile and level 0x58, no AAC_type): each descriptor of length 5
// with editorial classification 1 and a language code.
TEST_F(DescriptorRuleCaptures, AudioDescriptionAndAacDescriptorsPass)
{
    for (const char* file : {"test-026.ts", "ref-test-202.ts"}) {
        SCOPED_TRACE(file);
        const CaptureScan& scan = scanOf(file);
        EXPECT_GT(scan.extensionRulesMade[0x06], 0u);
        EXPECT_TRUE(rowsContaining(scan.violations, "Extension Descriptor(0x06)").empty());
    }
    const CaptureScan& abc = scanOf("ref-test-202.ts");
    EXPECT_EQ(abc.rulesMade[0x7C], abc.descriptorsMet[0x7C]);
    EXPECT_GT(abc.rulesMade[0x7C], 0u);
    EXPECT_TRUE(rowsContaining(abc.violations, "Descriptor(0x7C)").empty());
}

// Nine Network and ABC Melbourne: two NIT actual sections whose Free TV Australia logical channel
// descriptors (specifiers 0x00003200 and 0x00003201) list 10 and 16 services, none on channel 0.
TEST_F(DescriptorRuleCaptures, FreeTvAustraliaLogicalChannels)
{
    const CaptureScan& scan = scanOf("test-134.ts");
    EXPECT_EQ(scan.descriptorsMet[0x83], 2u);
    EXPECT_EQ(scan.rulesMade[0x83], 2u);
    EXPECT_TRUE(rowsContaining(scan.violations, "multiplex LCN descriptor has 0 services").empty());
    EXPECT_TRUE(rowsContaining(scan.violations, "undefined (zero) LCNs").empty());
    EXPECT_TRUE(rowsContaining(scan.descriptorRows, "LCN").empty());
}

// French DTT: every extended event descriptor carries "fre".
TEST_F(DescriptorRuleCaptures, FrenchEventDescriptionsHaveValidLanguageCodes)
{
    const CaptureScan& scan = scanOf("test-184.ts");
    EXPECT_GT(scan.rulesMade[0x4E], 50u);
    EXPECT_TRUE(rowsContaining(scan.violations, "Descriptor(0x4E) lang_code invalid").empty());
}

}  // namespace
}  // namespace orv::test
