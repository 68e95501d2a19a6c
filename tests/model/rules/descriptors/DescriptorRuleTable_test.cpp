// Which descriptors get a rule: every tag, extension tag and private tag the dispatch names has
// its rule, the others none, and every rule's rows are listed with it.

#include <set>

#include "model/rules/descriptors/DescriptorRuleFixture.h"

namespace orv::test {
namespace {

using DescriptorRuleTable = DescriptorRuleTest;

// Whether the factory makes a rule for a descriptor with a 4-byte body.
bool hasRule(DescriptorRuleTest& t, uint8_t tag, int extensionTag, uint32_t specifier)
{
    Bytes bytes{tag, 0x04, 0x00, 0x00, 0x00, 0x00};
    if (extensionTag >= 0)
        bytes[2] = static_cast<uint8_t>(extensionTag);
    auto location = newRuleLocation(0x02, 1, 0);
    DescriptorAccessor* accessor = t.parser->parse(bytes, 0, specifier);
    RawDescriptorAccessor raw;
    if (accessor == nullptr) {
        raw.aim(bytes, specifier);
        accessor = &raw;
    }
    return t.factory->newDescriptorRule(location.get(), specifier, accessor) != nullptr;
}

TEST_F(DescriptorRuleTable, TagsWithAndWithoutRules)
{
    const std::set<unsigned> withRule{
        0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10,
        0x11, 0x12, 0x13, 0x14, 0x1B, 0x1C, 0x25, 0x26, 0x28, 0x2A, 0x40, 0x41, 0x43, 0x44, 0x45, 0x46, 0x47,
        0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x50, 0x52, 0x53, 0x54, 0x55, 0x56, 0x58, 0x59, 0x5A,
        0x5B, 0x5C, 0x5D, 0x5E, 0x5F, 0x60, 0x62, 0x64, 0x66, 0x69, 0x6A, 0x6B, 0x6F, 0x70, 0x73, 0x74, 0x76,
        0x7B, 0x7C, 0x7E};
    for (unsigned tag = 0; tag < 0x7F; ++tag)
        EXPECT_EQ(hasRule(*this, static_cast<uint8_t>(tag), -1, 0), withRule.count(tag) == 1) << "tag " << tag;

    const std::set<int> extensionsWithRule{0x00, 0x04, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x13};
    for (int extension = 0; extension <= 0xFF; ++extension)
        EXPECT_EQ(hasRule(*this, 0x7F, extension, 0), extensionsWithRule.count(extension) == 1) << "extension " << extension;

    // The UK DTT profile's own descriptors; elsewhere only the logical channel descriptor.
    for (uint8_t tag = 0x83; tag <= 0x89; ++tag) {
        EXPECT_TRUE(hasRule(*this, tag, -1, 0x233A)) << int(tag);
        EXPECT_EQ(hasRule(*this, tag, -1, 0), tag == 0x83) << int(tag);
        EXPECT_EQ(hasRule(*this, tag, -1, 0x3200), tag == 0x83) << int(tag);
        EXPECT_FALSE(hasRule(*this, tag, -1, 0x46534154)) << int(tag);
    }
}

TEST_F(DescriptorRuleTable, EveryRuleListsItsRows)
{
    std::set<DescriptorKind> kinds;
    for (const DescriptorRuleRow& row : kDescriptorRuleTable) {
        EXPECT_TRUE(kinds.insert(row.kind).second) << "two rows for one kind";
        EXPECT_NE(row.make, nullptr);
        for (const RuleFormat& format : row.formats) {
            EXPECT_NE(std::string(format.ruleId).find('.'), std::string::npos) << format.message;
            EXPECT_TRUE(format.severity == 0 || format.severity == 3) << format.message;
        }
    }
    // 25 ISO/IEC 13818-1 kinds (0x0F and 0x5F share one), 41 DVB, 7 extension, 7 user-private.
    EXPECT_EQ(kinds.size(), 80u);
    EXPECT_EQ(kTagRuleTable.size(), 3u);
}

}  // namespace
}  // namespace orv::test
