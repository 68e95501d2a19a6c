/*
 * Runs the EIT rule over the stored sections of one service and compares every finding with a
 * table of cases. It covers a missing present or following section, a following event marked as
 * running, free_CA against the CA identifier and the SDT, and reused component tags. Each case
 * clears the service store, optionally stores an SDT, wraps its section bytes in a section source,
 * builds the EIT table from that and runs the rule. The rows are then taken from the recorder, and
 * the error count of the repetition monitor is compared with the number of EITpf.Error rows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "engine/si/tables/EitTable.h"
#include "engine/model/timing/TableRepetitionMonitor.h"
#include "engine/si/tables/SdtTable.h"
#include "model/rules/FindingRows.h"
#include "model/rules/RuleFixture.h"

namespace orv::test {
namespace eit_rule {

// The three identifiers are used for the sections, the SDT and the table alike; if they differed,
// the free_CA comparison would not find the service.
constexpr uint16_t kService = 5;
constexpr uint16_t kTransport = 0x1004;
constexpr uint16_t kNetwork = 0x233A;

// The stored sections of one service as the EIT collector keeps them (held at the end of the input
// after heldAtEndMs of stream, when given).
class ServiceSections final : public EitSectionSource {
public:
    explicit ServiceSections(std::vector<Bytes> sections, std::optional<uint64_t> heldAtEndMs = {})
        : sections_(std::move(sections)), heldAtEndMs_(heldAtEndMs)
    {
    }
    uint16_t getPid() const override { return 0x12; }
    std::optional<uint64_t> heldAtEndMs() const override { return heldAtEndMs_; }
    uint8_t getLastKind() const override { return 0; }
    // Kind 0 visits table ids below 0x50 and any other kind those from 0x50 up. The spans handed
    // to the visitor point into sections_, so they are valid only while this object lives.
    void forEachSection(uint8_t kind, const std::function<void(const StoredEitSection&)>& visit) const override
    {
        // The 8 bytes common to long sections, then transport_stream_id (2), original_network_id
        // (2), segment_last_section_number (1) and last_table_id (1).
        constexpr size_t kHeader = 14;  // up to and including last_table_id
        for (const Bytes& s : sections_) {
            if ((s[0] >= 0x50) != (kind != 0))
                continue;
            // The version is the five bits above current_next_indicator: for version 9 the byte is
            // 0xD3, shifted 0x69, masked 9. The span drops the header and the 4 CRC bytes, so a
            // section needs at least 18 bytes or the unsigned length would wrap; one without
            // events has exactly 18 and gives an empty span.
            visit({s[0], s[6], static_cast<uint8_t>((s[5] >> 1) & 0x1F),
                   std::span<const uint8_t>(s).subspan(kHeader, s.size() - kHeader - 4)});
        }
    }

private:
    std::vector<Bytes> sections_;
    std::optional<uint64_t> heldAtEndMs_;
};

const Bytes kCaIdentifier = descriptor(0x53, Bytes{0x01, 0x00});

// Calls differ in the component tag alone, the third byte of the body, so a reuse finding can
// depend on nothing else.
Bytes component(uint8_t tag)
{
    return descriptor(0x50, Bytes{0xF1, 0x03, tag, 'e', 'n', 'g'});
}

// Start time and duration are the same for all events, since the cases vary other fields. The
// running status follows DVB: 1 not running, 2 starts in a few seconds, 3 pausing, 4 running.
EitEvent event(uint16_t id, uint8_t runningStatus = 4, bool freeCa = false, Bytes descriptors = {})
{
    return {id, utcTime(2024, 3, 1, 12, 0, 0), bcdDuration(0, 30, 0), runningStatus, freeCa, std::move(descriptors)};
}

// One section of the service's table (0x4E present/following, 0x50 schedule), version 1 unless
// told.
Bytes section(uint8_t tableId, uint8_t number, std::vector<EitEvent> events, uint8_t version = 1)
{
    SectionHeader header;
    header.version = version;
    header.sectionNumber = number;
    // Announces sections 0 (present) and 1 (following) even when a case supplies just one of them.
    header.lastSectionNumber = 1;
    return eit(tableId, kService, kTransport, kNetwork, events, header);
}

struct EitCase {
    const char* name;
    uint8_t kind;  // 0 present/following, 1 schedule
    std::vector<Bytes> sections;
    // Three states: empty stores no SDT and so leaves nothing to compare with, false lists the
    // service as clear, true as scrambled.
    std::optional<bool> sdtFreeCa;  // the SDT stored for the transport stream lists the service so
    std::vector<FindingRow> rows;
    std::optional<uint64_t> heldAtEndMs = {};  // handed on held when the input ended, after this
};

using EITRules = RuleFixture;

TEST_F(EITRules, EveryFindingOfTheTable)
{
    ProfileScope profile(ReceiverProfile::kProfileAll);
    const std::string pf = "EITpf service 5 (ver1) event ";
    // The wait for the missing section ends at 2000 ms: held after 1999 ms gives
    // EITpf.ShortCapture, with the time cut down to 1.9 s rather than rounded to 2.0, and 2000 ms
    // gives EITpf.Error. With no time given it is EITpf.NotSeen. The reuse message counts every
    // occurrence of the tag, the first included: tags 1, 2, 1 give "2 times" and 3, 3, 3 give "3
    // times".
    const std::vector<EitCase> cases = {
        {"present section only", 0, {section(0x4E, 0, {event(811)})}, {},
         {{'V', "EITpf.Error", 0, pf + "811 EITpf error as following section does not exist"}}, 5000},
        {"following section only", 0, {section(0x4E, 1, {event(812, 1)})}, {},
         {{'V', "EITpf.Error", 0, pf + "812 EITpf error as present section does not exist"}}, 5000},
        {"no section at all", 0, {}, {}, {}},
        {"an empty present section is named by its version", 0, {section(0x4E, 0, {}, 9)}, {},
         {{'V', "EITpf.Error", 0, "EITpf service 5 (ver9) event 0 EITpf error as following section does not exist"}},
         5000},
        {"held at the end of the input before the following section was due", 0, {section(0x4E, 0, {event(811)})}, {},
         {{'V', "EITpf.ShortCapture", 1,
           pf + "811 EITpf following section not seen for the 1.9 s of the capture after the present section"}},
         1999},
        {"held at the end of the input once the following section was due", 0, {section(0x4E, 0, {event(811)})}, {},
         {{'V', "EITpf.Error", 0, pf + "811 EITpf error as following section does not exist"}}, 2000},
        {"held at the end of a capture whose length the stream does not give", 0,
         {section(0x4E, 1, {event(812, 1)})}, {},
         {{'V', "EITpf.NotSeen", 1,
           pf + "812 EITpf present section not seen after the following section (length unknown)"}}},
        {"both sections, one of them empty", 0, {section(0x4E, 0, {event(811)}), section(0x4E, 1, {})}, {}, {}},
        {"following event running", 0, {section(0x4E, 0, {event(811)}), section(0x4E, 1, {event(812, 4)})}, {},
         {{'V', "EITpf.RunningError", 0, pf + "812 (following) is invalid as running or pausing state (4)\n"}}},
        {"following event pausing", 0, {section(0x4E, 0, {event(811)}), section(0x4E, 1, {event(812, 3)})}, {},
         {{'V', "EITpf.RunningError", 0, pf + "812 (following) is invalid as running or pausing state (3)\n"}}},
        {"following event starts in a few seconds", 0,
         {section(0x4E, 0, {event(811)}), section(0x4E, 1, {event(812, 2)})}, {}, {}},
        {"schedule: no present/following check, the running check with its table name", 1,
         {section(0x50, 1, {event(900, 4)})}, {},
         {{'V', "EITsch.RunningError", 0,
           "EITsch service 5 (ver1) event 900 (following) is invalid as running or pausing state (4)\n"}}},
        {"clear event with a CA identifier; scrambled event on a clear service", 0,
         {section(0x4E, 0, {event(811, 4, false, kCaIdentifier)}), section(0x4E, 1, {event(812, 1, true)})}, false,
         {{'V', "EITpf.freeCA", 3, pf + "811 free_CA=0 but CA Identifier Descriptor (0x53) present\n"},
          {'V', "EITpf.freeCA", 0, pf + "812 freeCA=1 but SDT service not scrambled (freeCA=0)\n"}}},
        {"scrambled event on a scrambled service", 0,
         {section(0x4E, 0, {event(811, 4, true, kCaIdentifier)}), section(0x4E, 1, {event(812, 1, true)})}, true, {}},
        {"component tag reused", 0,
         {section(0x4E, 0, {event(811, 4, false, concat({component(1), component(2), component(1)}))}),
          section(0x4E, 1, {event(812, 1, false, concat({component(3), component(3), component(3)}))})},
         {},
         {{'V', "EITpf.DescriptorError", 0, pf + "811 Descriptor(0x50) stream tag(1) reused 2 times"},
          {'V', "EITpf.DescriptorError", 0, pf + "812 Descriptor(0x50) stream tag(3) reused 3 times"}}},
    };
    FindingRecorder recorder(views);
    std::unique_ptr<TableRepetitionMonitor> monitor = newTableRepetitionMonitor(nullptr, nullptr);
    ASSERT_NE(monitor, nullptr);
    // A factory of its own, tied to the monitor, so that the errors the rule reports can be read
    // back as a count.
    SIRuleFactory counting(store.get(), monitor.get());
    for (const EitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // An SDT left from the case before would otherwise decide the free_CA findings of this
        // one.
        store->clear();
        // Asks whether a value is present, not whether it is true: a stored false must still put
        // an SDT for a clear service into the store.
        if (c.sdtFreeCa) {
            TestSectionSet sdtSections(0x11, {sdt(true, kTransport, kNetwork, {{kService, false, true, 4, *c.sdtFreeCa}})});
            SdtTable sdtTable(sdtSections, nullptr);
            store->storeSdt(&sdtTable);
        }
        // Declared before the table built from it, and therefore destroyed after it.
        ServiceSections sections(c.sections, c.heldAtEndMs);
        auto table = newEitTable(sections, kNetwork, kTransport, kService, c.kind);
        ASSERT_NE(table, nullptr);
        // One monitor serves all cases and its count keeps growing, so each case looks at the
        // difference.
        const uint32_t errorsBefore = monitor->getEitPfErrorCount();
        runRule(counting.newEITRule(table.get()), log.get());
        EXPECT_EQ(recorder.take(), c.rows);
        // Each missing present/following section is counted once more for the stream health report;
        // one not due yet when the input ended is not.
        const auto pfErrors = std::count_if(c.rows.begin(), c.rows.end(),
                                            [](const FindingRow& row) { return row.ruleId == "EITpf.Error"; });
        EXPECT_EQ(monitor->getEitPfErrorCount() - errorsBefore, static_cast<uint32_t>(pfErrors));
    }
}

}  // namespace eit_rule
}  // namespace orv::test
