#pragma once

// What the descriptor rule tests share: one descriptor checked through the rule factory's
// dispatch at a location of a given table kind and loop, under a given private_data_specifier,
// with the tables the rule compares with stored first; the rows come back as "id|message", and
// each must read back as a row of the rule's own table (or of the text checks it runs).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/model/rules/DescriptorRuleDispatch.h"
#include "engine/model/rules/DescriptorRuleTable.h"
#include "engine/model/rules/RuleLocation.h"
#include "engine/si/descriptors/DescriptorAccessor.h"
#include "engine/si/descriptors/DescriptorParser.h"
#include "engine/si/tables/CatTable.h"
#include "engine/si/tables/NitTable.h"
#include "model/rules/RuleFixture.h"
#include "model/rules/descriptors/RuleRowFormats.h"

namespace orv::test {

// The place a descriptor stands: the table (table_id, id, version), the loop, the service and
// the location's flag (set by the EIT rule for an EIT of the actual transport stream).
struct Where {
    uint8_t tableId = 0x02;
    uint16_t id = 1;
    uint8_t version = 0;
    int32_t loop = 0;
    uint16_t serviceId = 0;
    uint8_t flag = 0;
};

inline constexpr Where kPmtFirstLoop{};                              // "PMT program 1 (ver0) 1st Loop"
inline constexpr Where kPmtStreamLoop{0x02, 1, 0, 1};                // "PMT program 1 (ver0) 2nd Loop"
inline constexpr Where kCatLoop{0x01, 0xFFFF, 3};                    // "CAT 0xFFFF (ver3)"
inline constexpr Where kSdtService{0x42, 0x0004, 2, 0, 17};          // "SDT 0x0004 (ver2) service 17"
inline constexpr Where kNitFirstLoop{0x40, 0x3001, 5, 0};            // "NIT 0x3001 (ver5) 1st Loop"
inline constexpr Where kNitSecondLoop{0x40, 0x3001, 5, 1};           // "NIT 0x3001 (ver5) 2nd Loop"
inline constexpr Where kBat{0x4A, 0x1001, 1};                        // "BAT 0x1001 (ver1)"
inline constexpr Where kEitActual{0x4E, 7, 4, 0, 7, 1};              // "EITpf service 7 (ver4) event 0"
inline constexpr Where kEitOther{0x4F, 7, 4, 0, 7, 0};               // the same, other transport stream
inline constexpr Where kTot{0x73, 0, 0};                             // "TOT"

// The location texts of those places.
inline const std::string kNitFirst = "NIT 0x3001 (ver5) 1st Loop";
inline const std::string kNitSecond = "NIT 0x3001 (ver5) 2nd Loop";
inline const std::string kSdt = "SDT 0x0004 (ver2) service 17";
inline const std::string kEit = "EITpf service 7 (ver4) event 0";
inline const std::string kPmtFirst = "PMT program 1 (ver0) 1st Loop";
inline const std::string kPmtSecond = "PMT program 1 (ver0) 2nd Loop";

// A descriptor of `tag` with the body given byte by byte.
inline Bytes desc(uint8_t tag, std::initializer_list<uint8_t> body) { return descriptor(tag, Bytes(body)); }

inline Bytes text(std::string_view characters) { return Bytes(characters.begin(), characters.end()); }

struct DescriptorRuleTest;

// One case of a rule's table: the descriptor, the rows it gives, where it stands, the specifier in
// force and the tables stored before it is checked.
struct RuleCase {
    const char* what;
    Bytes descriptor;
    std::vector<std::string> rows;
    Where where = kPmtFirstLoop;
    uint32_t specifier = 0;
    std::function<void(DescriptorRuleTest&)> given = nullptr;
};

struct DescriptorRuleTest : RuleFixture {
    DescriptorRuleTest() : parser(newDescriptorParser()), formats(RowFormatSet::allDescriptorRules()) {}

    // The rows the descriptor's rule reports, each checked against the rule's row formats.
    std::vector<std::string> check(const Bytes& bytes, const Where& where = kPmtFirstLoop, uint32_t specifier = 0)
    {
        auto location = newRuleLocation(where.tableId, where.id, where.version);
        location->setLoop(where.loop);
        location->setServiceId(where.serviceId);
        location->setFlag(where.flag);
        DescriptorAccessor* accessor = parser->parse(bytes, 0, specifier);
        RawDescriptorAccessor raw;
        if (accessor == nullptr) {
            raw.aim(bytes, specifier);
            accessor = &raw;
        }
        SIRulePtr rule = factory->newDescriptorRule(location.get(), specifier, accessor);
        RowFormatSet own;
        own.add(formatsOf(*accessor));
        own.add(kTextCheckFormats);
        runRule(std::move(rule), log.get());
        std::vector<std::string> rows;
        auto& recorded = views.list("VIOLATIONS")->rows;
        for (const RecordedRow& row : recorded) {
            EXPECT_NE(own.match(row), nullptr) << "not a row of this rule: " << row.cells[0] << "|" << row.cells[1];
            rows.push_back(row.cells[0] + "|" + row.cells[1]);
        }
        recorded.clear();
        return rows;
    }

    // Each case with an emptied store and its own stored tables.
    void expectRows(const std::vector<RuleCase>& cases)
    {
        for (const RuleCase& c : cases) {
            store->clear();
            if (c.given)
                c.given(*this);
            EXPECT_EQ(check(c.descriptor, c.where, c.specifier), c.rows) << c.what;
        }
    }

    // The rows the rule chosen for the descriptor may give.
    static RuleFormats formatsOf(const DescriptorAccessor& accessor)
    {
        using Rule = DescriptorRuleChoice::Rule;
        const DescriptorRuleChoice choice =
            chooseDescriptorRule(accessor.getTag(), extensionTagOf(accessor), accessor.getSpecifierInForce());
        if (choice.rule == Rule::UndefinedPrivate)
            return UndefinedPrivateDescriptorRule::kFormats;
        for (const DescriptorRuleRow& row : kDescriptorRuleTable)
            if (choice.rule == Rule::Typed && row.kind == choice.kind)
                return row.formats;
        for (const TagRuleRow& row : kTagRuleTable)
            if ((choice.rule == Rule::ByTag || choice.rule == Rule::Reserved) && row.tag == accessor.getTag())
                return row.formats;
        return {};
    }

    void storeCat(const Bytes& descriptors)
    {
        TestSectionSet sections(0x01, {cat(descriptors)});
        CatTable table(sections, nullptr);
        store->storeCat(&table);
    }
    void storeNit(bool actual, uint16_t networkId, const std::vector<TransportStreamEntry>& streams)
    {
        TestSectionSet sections(0x10, {nit(actual, networkId, Bytes{}, streams)});
        NitTable table(sections, nullptr, nullptr);
        store->storeNit(&table);
    }
    void storePmt(uint16_t programNumber, const std::vector<PmtStream>& streams)
    {
        auto table = makePmt(Bytes{}, streams, programNumber);
        store->storePmt(table.get());
    }

    std::unique_ptr<DescriptorParser> parser;
    RowFormatSet formats;
};

}  // namespace orv::test
