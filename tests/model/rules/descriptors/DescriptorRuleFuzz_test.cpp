// Every descriptor rule over random and truncated descriptors, under every specifier the dispatch
// tells apart and every receiver profile: each check ends, writes only rows of its own formats (or
// of the text checks it runs) and, under the sanitizers, reads nothing past the descriptor. Fixed
// seed, bounded number of descriptors.

#include <random>

#include "engine/si/tables/SdtTable.h"
#include "engine/si/tables/TdtTotTable.h"
#include "model/rules/descriptors/DescriptorRuleFixture.h"
#include "model/rules/descriptors/DescriptorRuleWalk.h"

namespace orv::test {
namespace {

constexpr uint32_t kSpecifiers[] = {0, 2, 0x28, 0x233A, 0x1234, 0x3200, 0x46534154, 0x46524549};
constexpr Where kPlaces[] = {kPmtFirstLoop, kPmtStreamLoop, kCatLoop, kSdtService, kNitFirstLoop,
                             kNitSecondLoop, kBat, kEitActual, kEitOther, kTot};

class Bodies {
public:
    explicit Bodies(uint32_t seed) : random_(seed) {}

    // A descriptor of `tag` (with the extension tag first for 0x7F) whose body is random, often
    // short; one in four is cut before its declared end.
    Bytes next(uint8_t tag, int extensionTag)
    {
        const size_t length = pick(4) == 0 ? pick(200) : pick(24);
        Bytes bytes{tag, static_cast<uint8_t>(length)};
        for (size_t i = 0; i < length; ++i)
            bytes.push_back(static_cast<uint8_t>(pick(256)));
        if (extensionTag >= 0 && length > 0)
            bytes[2] = static_cast<uint8_t>(extensionTag);
        if (pick(4) == 0)
            bytes.resize(pick(bytes.size() + 1));
        return bytes;
    }

    size_t pick(size_t below) { return below == 0 ? 0 : random_() % below; }

private:
    std::mt19937 random_;
};

using DescriptorRuleFuzz = DescriptorRuleTest;

TEST_F(DescriptorRuleFuzz, EveryTagUnderEverySpecifier)
{
    // Tables the rules compare with: a CAT, an actual NIT with a service list, the PMT of service 7.
    storeCat(concat({caDescriptor(0x0B00, 0x0100), caDescriptor(0x1801, 0x0101)}));
    storeNit(true, 0x3001, {{0x0004, 0x0001, desc(0x41, {0x00, 0x11, 0x01})}});
    storePmt(7, {{0x02, 0x100, desc(0x52, {0x01})}, {0x06, 0x101, desc(0x52, {0x02})}});
    Bodies bodies(20240601);
    size_t checked = 0;
    for (unsigned tag = 0; tag <= 0xFF; ++tag) {
        std::vector<int> extensions{-1};
        if (tag == 0x7F)
            for (int extension = 0; extension <= 0x14; ++extension)
                extensions.push_back(extension);
        for (int extension : extensions)
            for (uint32_t specifier : kSpecifiers)
                for (int i = 0; i < 6; ++i) {
                    const Where& where = kPlaces[bodies.pick(std::size(kPlaces))];
                    check(bodies.next(static_cast<uint8_t>(tag), extension), where, specifier);
                    ++checked;
                }
    }
    EXPECT_GT(checked, 12000u);
}

// Whole loops of random descriptors, scoped by random specifiers, walked in the tables of every
// kind under each receiver profile (which decides which private descriptors a loop yields).
TEST_F(DescriptorRuleFuzz, LoopsUnderEveryReceiverProfile)
{
    const uint8_t tags[] = {0x02, 0x05, 0x09, 0x0A, 0x0F, 0x40, 0x41, 0x44, 0x48, 0x4A, 0x4D, 0x4E, 0x50, 0x54,
                            0x55, 0x56, 0x58, 0x59, 0x5A, 0x5D, 0x5E, 0x62, 0x64, 0x66, 0x6A, 0x76, 0x7C, 0x7E,
                            0x7F, 0x80, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0xD0};
    Bodies bodies(7);
    auto randomLoop = [&] {
        Bytes loop;
        for (int n = 0; n < 12; ++n) {
            if (bodies.pick(3) == 0)
                loop = concat({loop, specifierDescriptor(kSpecifiers[bodies.pick(std::size(kSpecifiers))])});
            const uint8_t tag = tags[bodies.pick(std::size(tags))];
            Bytes one = bodies.next(tag, tag == 0x7F ? static_cast<int>(bodies.pick(0x14)) : -1);
            one.resize(std::max<size_t>(one.size(), 2));
            one[1] = static_cast<uint8_t>(one.size() - 2);
            loop = concat({loop, one});
        }
        return loop;
    };
    const RowFormatSet formats = RowFormatSet::allDescriptorRules();
    size_t rules = 0;
    for (uint32_t profileValue : {0u, 3u, 7u, 11u}) {
        ProfileScope profile(profileValue);
        for (int round = 0; round < 4; ++round) {
            DescriptorRuleWalk walk(*factory, *log);
            auto pmt = makePmt(randomLoop(), {{0x06, 0x200, randomLoop()}, {0x1B, 0x201, randomLoop()}});
            walk.walk(*pmt);
            TestSectionSet nitSections(0x10, {nit(true, 0x3001, randomLoop(), {{4, 1, randomLoop()}})});
            NitTable nitTable(nitSections, nullptr, nullptr);
            walk.walk(nitTable);
            TestSectionSet batSections(0x11, {bat(0x1001, randomLoop(), {{4, 1, randomLoop()}})});
            BatTable batTable(batSections, nullptr);
            walk.walk(batTable);
            TestSectionSet sdtSections(0x11, {sdt(true, 4, 1, {{17, false, true, 4, false, randomLoop()}})});
            SdtTable sdtTable(sdtSections, nullptr);
            walk.walk(sdtTable);
            const Bytes totSection = tot(utcTime(2024, 3, 1, 12, 0, 0), randomLoop());
            TdtTotTable totTable(totSection, nullptr, 0x14);
            walk.walk(totTable);
            for (uint32_t made : walk.rulesMade)
                rules += made;
        }
    }
    auto& rows = views.list("VIOLATIONS")->rows;
    for (const RecordedRow& row : rows)
        EXPECT_NE(formats.match(row), nullptr) << row.cells[0] << "|" << row.cells[1];
    EXPECT_FALSE(rows.empty());
    EXPECT_GT(rules, 500u);
}

}  // namespace
}  // namespace orv::test
