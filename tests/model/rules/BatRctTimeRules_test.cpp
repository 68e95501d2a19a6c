/*
 * Runs the rules for BAT, RCT, TDT and TOT over hand-made tables and compares the findings they
 * log with expected rows. The helpers at the top write the sections byte by byte. Each case first
 * puts earlier tables into the store, then has the factory make a rule for a new table, runs it
 * and takes the recorded findings. The order matters, because the version rules compare the new
 * table with what the store already holds.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string_view>

#include "engine/si/tables/NitTable.h"
#include "engine/si/tables/RctTable.h"
#include "engine/si/tables/TdtTotTable.h"
#include "model/rules/FindingRows.h"
#include "model/rules/RuleFixture.h"

namespace orv::test {
namespace bat_rct_time_rules {

// --- BAT

std::unique_ptr<BatTable> makeBat(uint16_t bouquetId, uint8_t version, const char* name = "B")
{
    // The name is there to vary the contents: "B" and "C" under one version give two BATs that
    // differ although their version_number does not.
    SectionHeader header;
    header.version = version;
    TestSectionSet sections(0x11, {bat(bouquetId, networkNameDescriptor(name), {}, header)});
    return std::make_unique<BatTable>(sections, nullptr);
}

// --- RCT (TS 102 323)

struct PromotionalText {
    std::string_view language;
    std::string_view text;
};

// With its defaults a link has type 0, scheme 2 and term 2, a combination for which the table test
// expects no finding.
struct Link {
    uint8_t linkType = 0;
    uint8_t scheme = 2;  // how_related_classification_scheme_id
    uint16_t termId = 2;
    std::vector<PromotionalText> texts{};
};

Bytes linkInfo(const Link& link)
{
    Bytes info;
    // Four fields share the first three bytes: 4 bits of link type, 2 reserved bits, 6 of scheme
    // and 12 of term. Type 4, scheme 2, term 65 gives 4C 20 41. The scheme must stay below 64 and
    // the term below 4096, or their bits run into the field before them.
    put8(info, uint32_t(link.linkType) << 4 | 0x0C | (link.scheme >> 4));
    put8(info, uint32_t(link.scheme & 0x0F) << 4 | (link.termId >> 8));
    put8(info, link.termId & 0xFF);
    put8(info, 0x00);  // group_id, precedence
    // Only type 0 gets a media URI here; for the other types the item count follows at once.
    if (link.linkType == 0) {
        put8(info, 4);  // media_uri_length
        putBytes(info, Bytes{'c', 'r', 'i', 'd'});
    }
    // The upper two bits are reserved and set, which leaves six for the count, so at most 63
    // texts.
    put8(info, 0xC0 | static_cast<uint32_t>(link.texts.size()));  // number_items
    for (const PromotionalText& item : link.texts) {
        putBytes(info, Bytes(item.language.begin(), item.language.end()));
        // The length has one byte, so a text may have up to 255 bytes; the 201 characters of the
        // last test still fit.
        put8(info, static_cast<uint32_t>(item.text.size()));
        putBytes(info, Bytes(item.text.begin(), item.text.end()));
    }
    put16(info, 0xF000);  // default_icon_flag 1, icon_id 7, no descriptors
    Bytes out;
    // The length covers the bytes after this field and has 12 bits below the four set ones. It is
    // known only once info is complete, which is why info is built first.
    put16(out, 0xF000 | static_cast<uint32_t>(info.size()));
    putBytes(out, info);
    return out;
}

// image_icon_descriptor part `number` of icon `iconId`, of parts 0 to `last`.
Bytes iconPart(uint8_t iconId, uint8_t number, uint8_t last)
{
    // Part number and last number share a byte, and the icon id takes the low three bits of the
    // next, so ids go up to 7. Part 1 of icon 1 with last part 2 gives 00 12 F9 and then its data.
    Bytes body{0x00, static_cast<uint8_t>(number << 4 | last), static_cast<uint8_t>(0xF8 | iconId)};
    // Only part 0 says how the icon is carried and of what type it is; the later parts hold just a
    // data length and the data.
    if (number == 0)
        putBytes(body, Bytes{0x3F, 0x03, 'p', 'n', 'g', 0x01, 0x00});  // mode 0, no position, type, 1 data byte
    else
        putBytes(body, Bytes{0x01, 0x00});
    return descriptor(0x7F, body);
}

std::unique_ptr<RctTable> makeRct(const std::vector<Link>& links, const Bytes& descriptors = {})
{
    Bytes body;
    put16(body, 0);  // year_offset
    put8(body, static_cast<uint32_t>(links.size()));
    for (const Link& link : links)
        putBytes(body, linkInfo(link));
    putLoop(body, descriptors);
    SectionHeader header;
    header.tableId = 0x76;
    // Service id 9 and version 4 come back in the findings as "RCT service 9 (ver4)", the prefix
    // the table test expects.
    header.tableIdExtension = 9;
    header.version = 4;
    TestSectionSet sections(0x300, {longSection(header, body)});
    return std::make_unique<RctTable>(nullptr, sections, 9, nullptr);
}

// --- TDT and TOT

// local_time_offset_descriptor entry for GBR: offset +01:00 until time_of_change, then
// next_time_offset (BCD hhmm).
Bytes offsetEntry(uint64_t timeOfChange, uint16_t nextOffsetBcd)
{
    // An entry has 13 bytes: 3 country, 1 region and polarity, 2 current offset, 5 time of change,
    // 2 next offset. Several entries can follow each other in one descriptor.
    Bytes entry{'G', 'B', 'R', 0x02};  // country_region_id 0, polarity 0
    put16(entry, 0x0100);
    put8(entry, static_cast<uint32_t>(timeOfChange >> 32));
    put32(entry, static_cast<uint32_t>(timeOfChange));
    put16(entry, nextOffsetBcd);
    return entry;
}

std::unique_ptr<TdtTotTable> makeTot(uint64_t utc, const std::vector<Bytes>& entries)
{
    Bytes body;
    for (const Bytes& e : entries)
        putBytes(body, e);
    // Without entries the TOT gets no offset descriptor at all, rather than an empty one.
    return std::make_unique<TdtTotTable>(tot(utc, entries.empty() ? Bytes{} : descriptor(0x58, body)), nullptr, 0x14);
}

std::unique_ptr<TdtTotTable> makeTdt(uint64_t utc)
{
    return std::make_unique<TdtTotTable>(tdt(utc), nullptr, 0x14);
}

// One row of the table test. Both functions are called only when the row's turn comes, storeBefore
// first, so the rule is made when the earlier tables are already stored.
struct TableCase {
    const char* name;
    std::function<void(SITableStore&)> storeBefore;
    std::function<SIRulePtr(SIRuleFactory&)> rule;
    std::vector<FindingRow> rows;
};

using BatRctTimeRules = RuleFixture;

TEST_F(BatRctTimeRules, EveryFindingOfTheTable)
{
    ProfileScope profile(ReceiverProfile::kProfileAll);
    const std::string rct = "RCT service 9 (ver4)";
    const uint64_t noon = utcTime(2024, 3, 31, 12, 0, 0);
    const uint64_t noonAndASecond = utcTime(2024, 3, 31, 12, 0, 1);
    std::unique_ptr<TableObject> kept;  // the table the case's rule checks
    // The rule works on a raw pointer, so something has to own the table while it runs. The
    // pointer is read before the move, as table is empty afterwards, and it keeps the concrete
    // type the factory call needs. Storing a new table frees that of the case before, whose rule
    // has finished by then.
    auto keep = [&](auto table) {
        auto* raw = table.get();
        kept = std::move(table);
        return raw;
    };
    auto nothing = [](SITableStore&) {};
    const std::vector<TableCase> cases = {
        {"first BAT of a bouquet", nothing, [&](SIRuleFactory& f) { return f.newBATRule(keep(makeBat(0x1001, 1))); },
         {}},
        {"next version of the bouquet, whatever its contents",
         [](SITableStore& s) { s.storeBat(makeBat(0x1001, 1).get()); },
         [&](SIRuleFactory& f) { return f.newBATRule(keep(makeBat(0x1001, 2))); },
         {{'D', "BAT.VersionChange", 3, "BAT 0x1001 update to version 2"}}},
        {"the same version of the bouquet again", [](SITableStore& s) { s.storeBat(makeBat(0x1001, 1).get()); },
         [&](SIRuleFactory& f) { return f.newBATRule(keep(makeBat(0x1001, 1))); }, {}},
        {"other contents under the same version",
         [](SITableStore& s) { s.storeBat(makeBat(0x1001, 1).get()); },
         [&](SIRuleFactory& f) { return f.newBATRule(keep(makeBat(0x1001, 1, "C"))); },
         {{'V', "BAT.VersionChange", 0,
           "BAT 0x1001 changed its content without a new version_number (still version 1): a receiver keeps the "
           "content it had"}}},
        {"BAT of another bouquet", [](SITableStore& s) { s.storeBat(makeBat(0x1001, 1).get()); },
         [&](SIRuleFactory& f) { return f.newBATRule(keep(makeBat(0x1002, 2))); }, {}},
        {"trailer links of the 2007 scheme", nothing,
         [&](SIRuleFactory& f) {
             // Terms 2 and 5 both pass under scheme 2, with link type 0 as well as type 3.
             return f.newRCTRule(keep(makeRct({{0, 2, 2, {{"eng", "Watch"}}}, {3, 2, 5}})));
         },
         {}},
        {"reserved link type, terms out of scope or not trailers, another scheme",
         nothing,
         [&](SIRuleFactory& f) {
             // Four links give five findings, in link order. The first is wrong twice, by its type
             // 4 and by its term 65. The last has an acceptable term, so only its type 15 is
             // reported. The third is reported for its scheme 1 alone, although its term is 2.
             return f.newRCTRule(keep(makeRct({{4, 2, 65}, {1, 2, 3}, {2, 1, 2}, {15, 2, 2}})));
         },
         {{'V', "RCT.LinkError", 0, rct + " link_type (4) reserved"},
          {'V', "RCT.LinkError", 0, rct + " has HowRelatedCS:2007 link that is out of scope (65)"},
          {'V', "RCT.LinkError", 0, rct + " has HowRelatedCS:2007 link that is not trailer or group trailer link (3)"},
          {'V', "RCT.LinkError", 0, rct + " has link with unexpected HowRelatedCS scheme for DVB receiver (1)"},
          {'V', "RCT.LinkError", 0, rct + " link_type (15) reserved"}}},
        {"promotional text language codes", nothing,
         [&](SIRuleFactory& f) {
             // Only "EN1" is reported, for its digit. There is one finding for the link's three
             // texts, so "eng" and "fre" pass.
             return f.newRCTRule(keep(makeRct({{0, 2, 2, {{"eng", "One"}, {"EN1", "Two"}, {"fre", "Trois"}}}})));
         },
         {{'V', "RCT.DescriptorError", 0, rct + " promo text lang_code invalid"}}},
        {"image icons: 0 and 1 of 2 is missing a part, 0 of 0 and 0 to 2 of 2 are whole",
         nothing,
         [&](SIRuleFactory& f) {
             // Icon 1 lacks part 2, and icon 5 has part 1 but no part 0. Icon 3 arrives as 2, 0, 1
             // and is still whole, so the parts are judged as a set and not by their order.
             return f.newRCTRule(keep(makeRct(
                 {}, concat({iconPart(1, 0, 2), iconPart(1, 1, 2), iconPart(2, 0, 0), iconPart(3, 2, 2),
                             iconPart(3, 0, 2), iconPart(3, 1, 2), iconPart(5, 1, 1)}))));
         },
         {{'V', "RCT.DescriptorError", 0, rct + " Extension Descriptor(0x00) image icon (1) not decodable missing parts"},
          {'V', "RCT.DescriptorError", 0,
           rct + " Extension Descriptor(0x00) image icon (5) not decodable missing parts"}}},
        {"first TDT", nothing, [&](SIRuleFactory& f) { return f.newTimeTableRule(keep(makeTdt(noon))); }, {}},
        {"next TDT", [&](SITableStore& s) { s.storeTimeTable(makeTdt(noon).get()); },
         [&](SIRuleFactory& f) { return f.newTimeTableRule(keep(makeTdt(noonAndASecond))); },
         {{'D', "TDT.VersionChange", 3, "TDT changed time or zone"}}},
        {"next TOT; a TDT before it is another kind", [&](SITableStore& s) {
             // The stored TDT has to be passed over: the new TOT is compared with the earlier TOT,
             // and a single TOT finding results.
             s.storeTimeTable(makeTdt(noon).get());
             s.storeTimeTable(makeTot(noon, {}).get());
         },
         [&](SIRuleFactory& f) { return f.newTimeTableRule(keep(makeTot(noonAndASecond, {}))); },
         {{'D', "TOT.VersionChange", 3, "TOT changed time or zone"}}},
        {"offsets due at their time of change, not a second before",
         nothing,
         [&](SIRuleFactory& f) {
             // The TOT's own time is noon. The offset that changes at noon exactly is due, the one
             // a second later is not, and the one from 2000 has been due for long. The finding
             // shows the next offset, 0x0130 as 01:30, not the current 01:00.
             return f.newTimeTableRule(keep(makeTot(
                 noon, {offsetEntry(noon, 0x0130), offsetEntry(noonAndASecond, 0x0200),
                        // Long past. (A field of MJD 0 is 2038-04-23, after the 16-bit MJD wraps.)
                        offsetEntry(utcTime(2000, 1, 1, 0, 0, 0), 0x0000)})));
         },
         {{'V', "TOT.TimeOffsetCurrent", 3, "TOT time offset (01:30) apply now if receiver for country GBR"},
          {'V', "TOT.TimeOffsetCurrent", 3, "TOT time offset (00:00) apply now if receiver for country GBR"}}},
    };
    // One recorder serves all cases, so take() has to hand over the findings of the current case
    // only; otherwise rows of earlier cases would show up again.
    FindingRecorder recorder(views);
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case with an empty store. A BAT left over from the case before would turn a
        // first table into a version change.
        store->clear();
        c.storeBefore(*store);
        runRule(c.rule(*factory), log.get());
        EXPECT_EQ(recorder.take(), c.rows);
    }
}

TEST_F(BatRctTimeRules, PromotionalTextsGoThroughTheTextValidator)
{
    ProfileScope profile(ReceiverProfile::kProfileAll);
    FindingRecorder recorder(views);
    // One character over the limit is the smallest length that must be reported, and the finding
    // quotes it as 201.
    const std::string tooLong(201, 'x');  // a promotional text holds at most 200 characters
    // Held in a variable up to the end of the test, because the rule is given only a raw pointer
    // to it.
    auto rct = makeRct({{0, 2, 2, {{"eng", tooLong}}}});
    runRule(factory->newRCTRule(rct.get()), log.get());
    EXPECT_EQ(recorder.takeAll(),
              (std::vector<FindingRow>{{'V', "RCT.DescriptorError", 0,
                                        "RCT service 9 (ver4) Descriptor(0x00) promotional message text length (201) "
                                        "exceeds STB profiles"}}));
}

}  // namespace bat_rct_time_rules
}  // namespace orv::test
