/*
 * Checks that a descriptor's tag, extension tag and private data specifier lead to the right rule,
 * and that a typed rule meets an accessor of its own type. The first tests call the pure functions
 * chooseDescriptorRule and extensionTagOf with plain values, and compare the typed choices with
 * the parser's own kind lookup. The fixture tests then build whole PMTs and compare the violation
 * rows, which shows how the specifier in force changes the outcome along a loop. The last test
 * makes a small rule by hand and offers it matching and non-matching accessors. The dispatch and
 * the parser table have to agree, so a change to one usually needs the same change in the other.
 */
#include "engine/model/rules/DescriptorRuleDispatch.h"

#include <gtest/gtest.h>

#include "engine/model/rules/DescriptorRule.h"
#include "engine/model/rules/RuleLocation.h"
#include "engine/si/descriptors/DescriptorParser.h"
#include "engine/si/descriptors/private/LogicalChannelDescriptor.h"
#include "engine/si/descriptors/DescriptorDispatch.h"
#include "engine/si/descriptors/DescriptorDispatchTable.h"
#include "model/rules/RuleFixture.h"

namespace orv {
namespace {

using Rule = DescriptorRuleChoice::Rule;
using K = DescriptorKind;

// The four ASCII letters read as one big-endian number: 0x46 F, 0x53 S, 0x41 A, 0x54 T.
constexpr uint32_t kFsat = 0x46534154;
constexpr uint32_t kFrei = 0x46524549;

struct ChoiceCase {
    const char* what;
    uint8_t tag;
    // -1 means that there is no extension tag, the same value extensionTagOf returns for a
    // descriptor too short to hold one.
    int extensionTag;
    // 0 means that no specifier is in force, as for the rows called unscoped.
    uint32_t specifier;
    // An empty pair of braces in the table is the default choice, expected where none of the named
    // rules applies, such as stuffing 0x42.
    DescriptorRuleChoice expected;
};

TEST(DescriptorRuleDispatch, ChoiceByTagExtensionAndSpecifier)
{
    // The rows are independent, since a choice depends on its three inputs alone. Tag 0x83 shows
    // why the specifier counts: it is a typed LogicalChannel under 0x233A, 0x28 and 0, but gets
    // the default choice under FSAT or specifier 2.
    const ChoiceCase cases[] = {
        {"reserved tag 0x00", 0x00, -1, 0, {Rule::Reserved, K::None}},
        {"reserved tag 0x01", 0x01, -1, 0, {Rule::Reserved, K::None}},
        {"video stream", 0x02, -1, 0, {Rule::Typed, K::VideoStream}},
        {"private data specifier", 0x5F, -1, 0, {Rule::Typed, K::PrivateDataIndicator}},
        {"private data indicator", 0x0F, -1, 0, {Rule::Typed, K::PrivateDataIndicator}},
        {"service", 0x48, -1, 0, {Rule::Typed, K::Service}},
        {"stuffing 0x42", 0x42, -1, 0, {}},
        {"NVOD reference checks nothing", 0x4B, -1, 0, {Rule::Unchecked, K::NVODReference}},
        {"related content has no type: its rule goes by tag", 0x74, -1, 0, {Rule::ByTag, K::None}},
        {"tag 0x15 has no rule kind of its own", 0x15, -1, 0, {Rule::Typed, K::DeferredAssociationTags}},
        {"forbidden 0xFF", 0xFF, -1, 0x233A, {}},
        {"extension target region name", 0x7F, 0x0A, 0, {Rule::Typed, K::TargetRegionName}},
        {"extension URI linkage checks nothing", 0x7F, 0x13, 0, {Rule::Unchecked, K::URILinkage}},
        {"two-byte extension descriptor", 0x7F, -1, 0, {}},
        {"undefined extension 0x12", 0x7F, 0x12, 0, {}},
        {"extension 0x01", 0x7F, 0x01, 0, {}},
        // Own rules of the UK DTT profile.
        {"LCN under 0x233A", 0x83, -1, 0x233A, {Rule::Typed, K::LogicalChannel}},
        {"preferred name list under 0x233A", 0x84, -1, 0x233A, {Rule::Typed, K::PreferredNameList}},
        {"guidance under 0x233A", 0x89, -1, 0x233A, {Rule::Typed, K::Guidance}},
        {"other private tag under 0x233A", 0x80, -1, 0x233A, {Rule::UndefinedPrivate, K::None}},
        {"0xD0 under 0x233A", 0xD0, -1, 0x233A, {Rule::UndefinedPrivate, K::None}},
        // Unscoped private descriptors.
        {"unscoped LCN", 0x83, -1, 0, {Rule::Typed, K::LogicalChannel}},
        {"unscoped 0x84", 0x84, -1, 0, {}},
        {"unscoped 0x80", 0x80, -1, 0, {}},
        // Profiles that define the LCN only.
        {"LCN under 0x28", 0x83, -1, 0x28, {Rule::Typed, K::LogicalChannel}},
        {"0x84 under 0x28", 0x84, -1, 0x28, {}},
        {"0x90 under 0x22F1", 0x90, -1, 0x22F1, {Rule::UndefinedPrivate, K::None}},
        {"0x90 under an unknown specifier", 0x90, -1, 0x12345678, {}},
        // The parser leaves these raw: no typed rule may see them.
        {"LCN under FSAT", 0x83, -1, kFsat, {}},
        {"0x87 under FREI", 0x87, -1, kFrei, {}},
        {"0x80 under FSAT", 0x80, -1, kFsat, {}},
        {"LCN under specifier 2", 0x83, -1, 2, {}},
        {"LCN under specifier 4", 0x83, -1, 4, {}},
    };
    for (const ChoiceCase& c : cases)
        EXPECT_EQ(chooseDescriptorRule(c.tag, c.extensionTag, c.specifier), c.expected) << c.what;
}

// Wherever a typed rule is chosen, the parser gives the same descriptor an accessor of that kind.
TEST(DescriptorRuleDispatch, TypedChoicesFollowTheParserTable)
{
    // The counter is wider than a tag on purpose: a uint8_t would wrap from 0xFF to 0x00 and the
    // loop would never end.
    for (unsigned tag = 0; tag <= 0xFF; ++tag)
        for (uint32_t specifier : {0u, 2u, 3u, 4u, 0x28u, 0x233Au, static_cast<uint32_t>(kFsat), static_cast<uint32_t>(kFrei)})
            for (int extension : {-1, 0x00, 0x08, 0x0A, 0x13, 0x12}) {
                // An extension tag has a meaning under 0x7F alone, so the other 255 tags run once
                // per specifier. That makes 255 * 8 + 6 * 8 = 2088 choices.
                if (tag != 0x7F && extension != -1)
                    continue;
                DescriptorRuleChoice choice = chooseDescriptorRule(static_cast<uint8_t>(tag), extension, specifier);
                // The other rules are left out because their kind need not match the parser's:
                // related content 0x74, for one, goes by tag and carries K::None. A typed rule
                // reads its accessor as one concrete type, so there the two must agree.
                if (choice.rule == Rule::Typed) {
                    EXPECT_EQ(choice.kind, lookupDescriptorKind(static_cast<uint8_t>(tag), extension, specifier))
                        << tag << "/" << specifier;
                }
            }
}

TEST(DescriptorRuleDispatch, ExtensionTagNeedsThreeBytes)
{
    // Tag, length 1, extension tag. The array stays the same in the first two calls, so the length
    // argument alone decides whether the third byte may be read.
    const uint8_t bytes[] = {0x7F, 0x01, 0x0A};
    EXPECT_EQ(extensionTagOf(bytes, 2), -1);
    EXPECT_EQ(extensionTagOf(bytes, 3), 0x0A);
    EXPECT_EQ(extensionTagOf(nullptr, 3), -1);
}

using DescriptorRuleFactory = test::RuleFixture;

TEST_F(DescriptorRuleFactory, UndefinedPrivateDescriptorRowAndItsAbsenceUnderFsat)
{
    // A named object, so it lives to the end of the test and both PMTs are checked under the same
    // profile; a temporary would be gone at the semicolon.
    test::ProfileScope profile(11);
    // The specifier has to come first, because it scopes the descriptors that follow it.
    auto pmt = test::makePmt(test::concat({test::specifierDescriptor(0x233A), test::descriptor(0x80, test::Bytes{1})}));
    EXPECT_EQ(checkPmt(*pmt), (std::vector<std::string>{
                                  "PMT.DescriptorError|PMT program 1 (ver0) 1st Loop Descriptor(0x80) private "
                                  "descriptor (0x80) is not defined by STB profile"}));

    // The same 0x80 descriptor with another specifier: the dispatch gives it the default choice
    // here instead of UndefinedPrivate, so no row may appear.
    auto fsat = test::makePmt(test::concat({test::specifierDescriptor(kFsat), test::descriptor(0x80, test::Bytes{1})}));
    EXPECT_TRUE(checkPmt(*fsat).empty());
}

TEST_F(DescriptorRuleFactory, SpecifierIsNotCarriedIntoTheNextLoop)
{
    test::ProfileScope profile(11);
    const test::Bytes undefined = test::descriptor(0x80, test::Bytes{1});
    // The stream loop's 0x80 stands under no specifier: no profile row, only the scoping row.
    auto pmt = test::makePmt(test::concat({undefined, test::specifierDescriptor(0x233A), undefined}),
                             {{0x06, 0x200, undefined}});
    // The first row belongs to the 0x80 ahead of the specifier, the second to the 0x80 behind it.
    // Had 0x233A leaked into the stream loop, the third row would be a "not defined by STB
    // profile" row instead.
    EXPECT_EQ(checkPmt(*pmt),
              (std::vector<std::string>{
                  "PMT.DescriptorError|PMT program 1 (ver0) 1st Loop Descriptor(0x80) private descriptor not scoped by "
                  "specifier",
                  "PMT.DescriptorError|PMT program 1 (ver0) 1st Loop Descriptor(0x80) private descriptor (0x80) is not "
                  "defined by STB profile",
                  "PMT.DescriptorError|PMT program 1 (ver0) 2nd Loop Descriptor(0x80) private descriptor not scoped by "
                  "specifier",
              }));
}

// Callers must expect a null rule from the factory when the descriptor, loop or table is missing.
TEST_F(DescriptorRuleFactory, MissingInputsGiveNoRule)
{
    auto location = newRuleLocation(0x02, 1, 0);
    EXPECT_EQ(factory->newDescriptorRule(location.get(), 0, nullptr), nullptr);
    EXPECT_EQ(factory->newDescriptorLoopRule(location.get(), nullptr), nullptr);
    EXPECT_EQ(factory->newDescriptorLoopRule(nullptr, nullptr), nullptr);
    EXPECT_EQ(factory->newPATRule(nullptr), nullptr);
    EXPECT_EQ(factory->newPMTRule(nullptr), nullptr);
    EXPECT_EQ(factory->newCATRule(nullptr), nullptr);
    // The fixture's own factory does give an end-of-scan rule, so the null here comes from what
    // this factory was built without.
    SIRuleFactory withoutStore(nullptr, nullptr);
    EXPECT_EQ(withoutStore.newEndOfScanRule(), nullptr);
    EXPECT_NE(factory->newEndOfScanRule(), nullptr);
}

// Private descriptors under every specifier the dispatch distinguishes, in both loops of a PMT,
// checked under every receiver profile: the walk and the rules never misread an accessor.
TEST_F(DescriptorRuleFactory, PrivateDescriptorsUnderEveryProfile)
{
    // Ends up with 9 specifiers, each followed by 11 private tags in two forms: 9 * (1 + 22) = 207
    // descriptors.
    test::Bytes loop;
    for (uint32_t specifier : {0u, 2u, 3u, 4u, 0x28u, 0x233Au, static_cast<uint32_t>(kFsat), static_cast<uint32_t>(kFrei), 0x12345678u}) {
        loop = test::concat({loop, test::specifierDescriptor(specifier)});
        for (uint8_t tag : {0x80, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0xD0, 0xD1, 0xFE}) {
            // Three bytes are one short of the four-byte channel entry used elsewhere in these
            // tests, so an accessor has to cope with a cut-off entry; the next line does the same
            // with no body at all.
            loop = test::concat({loop, test::descriptor(tag, test::Bytes{0x00, 0x01, 0xFC})});
            loop = test::concat({loop, test::descriptor(tag, test::Bytes{})});
        }
    }
    for (uint32_t profileValue : {0u, 3u, 7u, 11u}) {
        test::ProfileScope profile(profileValue);
        auto pmt = test::makePmt(loop, {{0x06, 0x200, loop}});
        std::vector<std::string> rows = checkPmt(*pmt);
        // Profiles 7 and 11 must report something. For 0 and 3 the test asks only that the check
        // runs to its end.
        if (profileValue == 11 || profileValue == 7) {
            EXPECT_FALSE(rows.empty()) << profileValue;
        }
    }
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

class ChannelRule : public TypedDescriptorRule<LogicalChannelDescriptor> {
public:
    using TypedDescriptorRule::TypedDescriptorRule;
    // Returns 1 only if the typed accessor really reads an entry from the bytes, so the result
    // shows that the rule got a working accessor. The log is not touched, which is why the test
    // may pass null.
    int32_t check(ViolationLog*) override { return descriptor().hasEntry() ? 1 : 0; }
};

// A typed rule is only ever made with an accessor of its own type.
TEST(TypedDescriptorRule, IsMadeOnlyWithItsOwnAccessorType)
{
    auto parser = newDescriptorParser();
    const uint8_t lcn[] = {0x83, 0x04, 0x00, 0x01, 0xFC, 0x01};
    DescriptorAccessor* typed = parser->parse(lcn, 0, 0x233A);
    ASSERT_NE(typed, nullptr);
    ASSERT_EQ(typed->getKind(), DescriptorKind::LogicalChannel);
    auto location = newRuleLocation(0x40, 1, 0);

    // The context holds bare pointers, so the location has to stay alive while the rule uses it.
    DescriptorRuleContext context{location.get(), 0x233A, typed, nullptr, nullptr};
    SIRulePtr rule = makeTypedDescriptorRule<ChannelRule>(context);
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->check(nullptr), 1);

    RawDescriptorAccessor raw;
    // Aimed at the very same bytes, tag 0x83 included: the refusal below must come from the
    // accessor's type, not from the tag.
    raw.aim(lcn, kSpecifierFsat);
    context.descriptor = &raw;
    EXPECT_EQ(makeTypedDescriptorRule<ChannelRule>(context), nullptr);
    // The matching accessor is put back so that the null location is the one remaining reason for
    // a refusal.
    context.descriptor = typed;
    context.location = nullptr;
    EXPECT_EQ(makeTypedDescriptorRule<ChannelRule>(context), nullptr);
}

}  // namespace
}  // namespace orv
