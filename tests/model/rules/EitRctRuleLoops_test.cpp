/*
 * Runs the EIT and RCT rules over hand-built sections and checks the rows their descriptor loops
 * give. For the EIT, a small section source cuts one complete section into the pieces a section
 * store would hand out, and the table is built from that source; the RCT is parsed from a section
 * set. Both inputs carry the same empty descriptor, so the expected rows differ only in the table,
 * service, version and event they name.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/si/tables/EitTable.h"
#include "engine/si/tables/RctTable.h"
#include "model/rules/RuleFixture.h"

namespace orv {
namespace {

using test::Bytes;

// NVOD_reference: its rule checks nothing, so its only row is the loop check's.
const Bytes kEmpty = test::descriptor(0x4B, Bytes{});

// The stored sections of one service: present/following (kind 0).
class OneServiceSections final : public EitSectionSource {
public:
    explicit OneServiceSections(Bytes section) : section_(std::move(section)) {}
    uint16_t getPid() const override { return 0x12; }
    uint8_t getLastKind() const override { return 0; }
    void forEachSection(uint8_t kind, const std::function<void(const StoredEitSection&)>& visit) const override
    {
        // 8 bytes of common section header, 2 each for transport_stream_id and
        // original_network_id, 1 each for segment_last_section_number and last_table_id.
        constexpr size_t kHeader = 14;  // up to and including last_table_id
        if (kind != 0)
            return;
        // Byte 5 holds two reserved bits, the version and current_next_indicator: 0xC7 gives (0xC7
        // >> 1) & 0x1F = 3. The body leaves out the 4 CRC bytes, so the section must have at least
        // 18 bytes or the length wraps. The span points into section_ and is valid only while this
        // object lives.
        visit({section_[0], section_[6], static_cast<uint8_t>((section_[5] >> 1) & 0x1F),
               std::span<const uint8_t>(section_).subspan(kHeader, section_.size() - kHeader - 4)});
    }

private:
    Bytes section_;
};

// The loop checks seen from the EIT and RCT; the table rules' own findings are tested with each rule.
using EitRctRuleLoops = test::RuleFixture;

TEST_F(EitRctRuleLoops, EventLoopsCarryServiceEventAndVersion)
{
    test::SectionHeader header;
    header.version = 3;
    // Only event 812 has a descriptor, so the single row expected also shows that 811 gives none.
    const Bytes section = test::eit(0x4E, 5, 0x1004, 0x233A,
                                    {{811, test::utcTime(2024, 3, 1, 12, 0, 0), test::bcdDuration(0, 30, 0)},
                                     {812, test::utcTime(2024, 3, 1, 12, 30, 0), test::bcdDuration(0, 30, 0), 1,
                                      false, kEmpty}},
                                    header);
    OneServiceSections sections(section);
    auto eit = newEitTable(sections, 0x233A, 0x1004, 5, 0);
    ASSERT_NE(eit, nullptr);
    runRule(factory->newEITRule(eit.get()), log.get());
    EXPECT_EQ(takeRowsOf(".EmptyDescriptor"), (std::vector<std::string>{"EITpf.EmptyDescriptor|EITpf service 5 (ver3) event 812 "
                                                    "Descriptor(0x4B) empty descriptor present"}));
    EXPECT_EQ(factory->newEITRule(nullptr), nullptr);
}

TEST_F(EitRctRuleLoops, RctLoops)
{
    Bytes body;
    test::put16(body, 0x07D0);  // year_offset
    test::put8(body, 0);        // link_count
    // With no links, the table's own descriptor loop follows link_count.
    test::putLoop(body, kEmpty);
    test::SectionHeader header;
    header.tableId = 0x76;
    header.tableIdExtension = 9;
    header.version = 4;
    test::TestSectionSet set(0x300, {test::longSection(header, body)});
    RctTable rct(nullptr, set, 9, nullptr);
    runRule(factory->newRCTRule(&rct), log.get());
    EXPECT_EQ(takeRowsOf(".EmptyDescriptor"), (std::vector<std::string>{
                              "RCT.EmptyDescriptor|RCT service 9 (ver4) Descriptor(0x4B) empty descriptor present"}));
}

}  // namespace
}  // namespace orv
