#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

#include "engine/app/Engine.h"
#include "engine/core/engine/ScanEventListener.h"
#include "engine/core/scan/SITableListener.h"
#include "engine/si/tables/CatTable.h"
#include "engine/si/tables/EitTable.h"
#include "engine/si/tables/NitTable.h"
#include "engine/si/tables/PatTable.h"
#include "engine/si/tables/RctTable.h"
#include "engine/si/tables/SdtTable.h"
#include "engine/si/tables/TdtTotTable.h"
#include "model/rules/FindingRows.h"
#include "model/rules/RuleFixture.h"
#include "core/endtoend/ScanTiming.h"
#include "reports/CaptureSections.h"
#include "support/CaptureNames.h"
#include "support/TsBuilder.h"

namespace orv::test {
namespace table_rule_captures {

// Stands where the SI report coordinator stands in a scan and does what it does with each table
// for the rules: runs the table's rule, then stores the table; the store is emptied when the
// input ends. Counts the deliveries of each kind.
class RuleRunner final : public SITableListener {
public:
    RuleRunner(SIRuleFactory& factory, SITableStore& store, ViolationLog& log)
        : factory_(factory), store_(store), log_(log) {}

    int reset() override { return 0; }
    int onInput(const char* name) override { return store_.onInput(name); }
    int onEnd() override
    {
        store_.clear();
        return 0;
    }
    int onPAT(PatTable* pat) override { return run(factory_.newPATRule(pat), "PAT", [&] { store_.storePat(pat); }); }
    int onCAT(CatTable* cat) override { return run(nullptr, "CAT", [&] { store_.storeCat(cat); }); }
    int onPMT(PmtTable* pmt) override { return run(factory_.newPMTRule(pmt), "PMT", [&] { store_.storePmt(pmt); }); }
    int onSDT(SdtTable* sdt) override { return run(factory_.newSDTRule(sdt), "SDT", [&] { store_.storeSdt(sdt); }); }
    int onNIT(NitTable* nit) override { return run(factory_.newNITRule(nit), "NIT", [&] { store_.storeNit(nit); }); }
    int onBAT(BatTable* bat) override { return run(factory_.newBATRule(bat), "BAT", [&] { store_.storeBat(bat); }); }
    int onRCT(RctTable* rct) override { return run(factory_.newRCTRule(rct), "RCT", [&] { store_.storeRct(rct); }); }
    int onEIT(EitTable* eit) override { return run(factory_.newEITRule(eit), "EIT", [&] { store_.storeEit(eit); }); }
    int onTimeTable(TdtTotTable* table) override
    {
        const char* kind = table->getTableId() == TdtTotTable::kTableIdTdt ? "TDT" : "TOT";
        return run(factory_.newTimeTableRule(table), kind, [&] { store_.storeTimeTable(table); });
    }
    int onAIT(AitTable*) override { return 0; }
    int finish() override { return 0; }
    int release() override { return 0; }

    std::map<std::string, int> deliveries;

private:
    template <class Store>
    int run(SIRulePtr rule, const char* kind, Store&& keep)
    {
        ++deliveries[kind];
        runRule(std::move(rule), &log_);
        keep();
        return 0;
    }

    SIRuleFactory& factory_;
    SITableStore& store_;
    ViolationLog& log_;
};

struct TableRuleCaptures : RuleFixture {
    // Scans the capture with cross-carried SI and EIT schedules on; the rows of both lists in
    // the order written, every one of them parsed back.
    std::vector<FindingRow> scan(const std::string& file)
    {
        return scanPath(capturePath(file));
    }

    std::vector<FindingRow> scanPath(const std::string& path)
    {
        FindingRecorder recorder(views);
        {
            FastScanTiming fast;
            RecordingViewManager engineViews;
            EngineOptions options;
            options.freeSpaceQuery = [](const std::string&) { return std::optional<uint64_t>(uint64_t{1} << 40); };
            options.tableListeners[0] = &runner;
            Engine engine(&engineViews, options);
            engine.setCrossCarried(1);
            engine.enableTable("EITSCH");
            EXPECT_EQ(engine.addInputFile(path.c_str()), 0);
            ScanEventListener events;
            EXPECT_EQ(engine.doScan(&events), 1);
        }
        std::vector<FindingRow> rows = recorder.takeAll();
        expectRowsParseBack(rows);
        return rows;
    }

    static int count(const std::vector<FindingRow>& rows, const std::string& ruleId)
    {
        return static_cast<int>(
            std::count_if(rows.begin(), rows.end(), [&](const FindingRow& row) { return row.ruleId == ruleId; }));
    }

    RuleRunner runner{*factory, *store, *log};
};

TEST_F(TableRuleCaptures, FrenchTerrestrialSiOnly)
{
    ORV_SKIP_WITHOUT_CAPTURE("test-184.ts");
    ProfileScope profile(ReceiverProfile::kProfileAll);
    const std::vector<FindingRow> rows = scan("test-184.ts");
    EXPECT_GT(runner.deliveries["NIT"], 0);
    EXPECT_GT(runner.deliveries["SDT"], 1);
    EXPECT_GT(runner.deliveries["EIT"], 10);
    EXPECT_GT(runner.deliveries["TOT"], 0);
    // The NIT actual lists the multiplex it is carried in, and every present/following table of
    // a minute of French DTT has both its sections but one: the capture begins with service 777's
    // following section of version 3 (transport stream 3, table_id 0x4F), and its next section
    // is the present section of version 6. Version 3 is shown as it came, never with version 6's
    // present event; the capture carries no PCR, so whether version 3 ran long enough for its
    // present section to be due is not known: that is said, and no section is called missing.
    EXPECT_EQ(count(rows, "NIT.CurrentTransportMissing"), 0);
    EXPECT_EQ(count(rows, "EITpf.Error"), 0);
    std::vector<std::string> notSeen;
    for (const FindingRow& row : rows)
        if (row.ruleId == "EITpf.NotSeen")
            notSeen.push_back(row.text);
    EXPECT_EQ(notSeen, (std::vector<std::string>{"EITpf service 777 (ver3) event 46075 EITpf present section not "
                                                 "seen after the following section (length unknown)"}));
    // The regional variants of France 3 share channel 3.
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const FindingRow& row) {
        return row.text.find("assigns LCN (3) to multiple services") != std::string::npos;
    }));
}

TEST_F(TableRuleCaptures, ItalianTerrestrialFullMultiplex)
{
    ORV_SKIP_WITHOUT_CAPTURE("test-108.ts");
    ProfileScope profile(ReceiverProfile::kProfileAll);
    const std::vector<FindingRow> rows = scan("test-108.ts");
    EXPECT_GT(runner.deliveries["NIT"], 0);
    EXPECT_GT(runner.deliveries["EIT"], 0);
    EXPECT_EQ(count(rows, "NIT.CurrentTransportMissing"), 0);
    EXPECT_EQ(count(rows, "NIT.NoMultiplexes"), 0);
}

// PAT versions 18, 19 and 20 of transport stream 1: program 2 leaves in 19 and comes back in 20,
// both PMTs stay on their PIDs; SDT versions 10 to 14.
TEST_F(TableRuleCaptures, TestBedVersions)
{
    ORV_SKIP_WITHOUT_CAPTURE("test-103.ts");
    ProfileScope profile(ReceiverProfile::kProfileAll);
    const std::vector<FindingRow> rows = scan("test-103.ts");
    std::vector<std::string> pat;
    std::vector<std::string> sdtVersions;
    for (const FindingRow& row : rows) {
        if (row.ruleId.rfind("PAT.", 0) == 0 && row.list == 'D')
            pat.push_back(row.ruleId + "|" + row.text);
        if (row.ruleId == "SDT.VersionChange")
            sdtVersions.push_back(row.text);
    }
    // Which SDT version the store holds when the PAT changes decides the activity note.
    EXPECT_EQ(pat, (std::vector<std::string>{"PAT.VersionChange|PAT 0x0001 update to version 19",
                                             "PAT.ProgramRemoval|PAT 0x0001 (ver19) Program 2 stopped running (active SI)",
                                             "PAT.VersionChange|PAT 0x0001 update to version 20",
                                             "PAT.ProgramAddition|PAT 0x0001 (ver20) Program 2 started running (not active SI)"}));
    EXPECT_EQ(count(rows, "PAT.PidChange"), 0);
    EXPECT_EQ(sdtVersions, (std::vector<std::string>{"SDT 0x0001 update to version 11", "SDT 0x0001 update to version 12",
                                                     "SDT 0x0001 update to version 13",
                                                     "SDT 0x0001 update to version 14"}));
}

// 181 TDT and 91 TOT sections each; the SI cache delivers a time table again only when its time
// went backwards or its offsets changed, and each delivery after the first is one change row.
TEST_F(TableRuleCaptures, TimeTablesChangeOncePerDelivery)
{
    for (int n = 1; n <= 6; ++n) {
        const std::string file = "test-182." + std::to_string(n) + ".ts";
        SCOPED_TRACE(file);
        ORV_SKIP_WITHOUT_CAPTURE(file);
        runner.deliveries.clear();
        const std::vector<FindingRow> rows = scan(file);
        const int tdts = runner.deliveries["TDT"];
        const int tots = runner.deliveries["TOT"];
        EXPECT_GE(tdts, 1);
        EXPECT_GE(tots, 1);
        EXPECT_LT(tdts, 181);
        EXPECT_LT(tots, 91);
        EXPECT_EQ(count(rows, "TDT.VersionChange"), tdts - 1);
        EXPECT_EQ(count(rows, "TOT.VersionChange"), tots - 1);
    }
}

// Every capture: whatever the rules find, each row of theirs is one of their formats.
TEST_F(TableRuleCaptures, EveryCaptureWritesOnlyItsFormats)
{
    ORV_SKIP_WITHOUT_CAPTURES();
    ProfileScope profile(ReceiverProfile::kProfileAll);
    int scanned = 0;
    for (const auto& entry : std::filesystem::directory_iterator(streamsDir())) {
        if (entry.path().extension() != ".ts")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        scanPath(entry.path().string());  // reads every row back
        ++scanned;
    }
    EXPECT_GE(scanned, 40);
}

// An H.264 program whose PMT says PCR_PID 0x1FFF, the PAT and PMT repeated (the capture of this
// shape, test-072.ts, sends its PMT only once, right after the PAT).
TEST_F(TableRuleCaptures, VideoProgramWithoutPcr)
{
    TsBuilder ts;
    for (int i = 0; i < 4; ++i) {
        ts.section(0x0000, pat(0x0001, {{1, 0x100}}));
        ts.section(0x0100, pmt(1, 0x1FFF, {}, {{0x1B, 0x101}, {0x0F, 0x102, descriptor(0x0A, Bytes{'e', 'n', 'g', 0})}}));
        ts.nullPackets(20);
    }
    TempFile file("pcrless-video.ts");
    ts.writeFile(file.path());
    const std::vector<FindingRow> rows = scanPath(file.path());
    EXPECT_GE(runner.deliveries["PMT"], 1);
    EXPECT_EQ(count(rows, "PMT.MissingPcrAssociation"), runner.deliveries["PMT"]);
    for (const FindingRow& row : rows) {
        if (row.ruleId == "PMT.MissingPcrAssociation") {
            EXPECT_EQ(row.text, "PMT program 1 (ver0) has no PCR association");
        }
    }
}

// The sections packed one after another into the packets of one PID, from the first that starts
// in a packet (a file too short for the capture reader's sync search).
std::vector<Bytes> packedSections(const std::string& path, uint16_t pid)
{
    std::ifstream in(path, std::ios::binary);
    const Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Bytes payload;
    for (size_t p = 0; p + 188 <= data.size(); p += 188) {
        const uint8_t* packet = data.data() + p;
        if (packet[0] != 0x47 || (((packet[1] & 0x1F) << 8) | packet[2]) != pid || (packet[3] & 0x30) != 0x10)
            continue;
        size_t start = 4;
        if (payload.empty()) {
            if ((packet[1] & 0x40) == 0)
                continue;
            start += 1 + packet[4];  // pointer_field
        }
        if (start < 188)
            payload.insert(payload.end(), packet + start, packet + 188);
    }
    std::vector<Bytes> sections;
    size_t at = 0;
    while (at + 3 <= payload.size() && payload[at] != 0xFF) {
        const size_t length = 3 + (((payload[at + 1] & 0x0F) << 8) | payload[at + 2]);
        if (at + length > payload.size())
            break;
        sections.emplace_back(payload.begin() + static_cast<std::ptrdiff_t>(at),
                              payload.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    }
    return sections;
}

// The only RCT sample: two sections compiled from XML, each a whole sub-table of its own service.
TEST_F(TableRuleCaptures, CompiledRelatedContentTables)
{
    ORV_SKIP_WITHOUT_CAPTURE("test-156.pack.ts");
    ProfileScope profile(ReceiverProfile::kProfileAll);
    const std::vector<Bytes> sections = packedSections(capturePath("test-156.pack.ts"), 0xC8);
    ASSERT_EQ(sections.size(), 2u);
    FindingRecorder recorder(views);
    for (const Bytes& section : sections) {
        ASSERT_EQ(section[0], 0x76);
        ASSERT_EQ(referenceCrc32(section), 0u);
        TestSectionSet set(0xC8, {section});
        RctTable rct(nullptr, set, 1, nullptr);
        runRule(factory->newRCTRule(&rct), log.get());
    }
    const std::vector<FindingRow> rows = recorder.takeAll();
    expectRowsParseBack(rows);
    std::vector<FindingRow> links;
    for (const FindingRow& row : rows) {
        EXPECT_EQ(row.ruleId.rfind("RCT.", 0), 0u) << row;
        if (row.ruleId == "RCT.LinkError")
            links.push_back(row);
    }
    // The compiled links: term_id 0xABC under the 2007 scheme, and three of schemes 3 and 1.
    const std::string rct = "RCT service 1 (ver2) ";
    EXPECT_EQ(links, (std::vector<FindingRow>{
                         {'V', "RCT.LinkError", 0, rct + "has HowRelatedCS:2007 link that is out of scope (2748)"},
                         {'V', "RCT.LinkError", 0, rct + "has link with unexpected HowRelatedCS scheme for DVB receiver (3)"},
                         {'V', "RCT.LinkError", 0, rct + "has link with unexpected HowRelatedCS scheme for DVB receiver (1)"},
                         {'V', "RCT.LinkError", 0,
                          rct + "has link with unexpected HowRelatedCS scheme for DVB receiver (1)"}}));
}

}  // namespace table_rule_captures
}  // namespace orv::test
