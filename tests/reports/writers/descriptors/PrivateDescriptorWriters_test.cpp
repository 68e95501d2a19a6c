// The "Content" of the user-private descriptors in the SI tree: the logical channel descriptor
// under every specifier but a few, the UK D-Book descriptors 0x84 to 0x89 only under 0x233A, and
// the raw bytes wherever the parser leaves a private descriptor without its typed accessor.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/reports/writers/descriptors/ContentOutline.h"

namespace orv::testing {
namespace {

// Checks how the private specifier decides whether descriptors 0x83 to 0x89 are written as named
// fields or as plain bytes. The table test compares full outlines under one chosen specifier each.
// The scope test then runs one descriptor per tag under five specifiers and looks only at which of
// the two forms comes out. Both go through contentOutline, which gets the specifier as an
// argument, so no specifier descriptor is needed in the bytes.
constexpr uint32_t kUkDtt = 0x0000233A;
constexpr uint32_t kEicta = 0x00000028;
constexpr uint32_t kFreesat = 0x46534154;  // "FSAT"
constexpr uint32_t kNone = 0;

class PrivateDescriptorWriters : public ::testing::TestWithParam<ContentCase> {};

TEST_P(PrivateDescriptorWriters, Content) {
    const ContentCase& c = GetParam();
    EXPECT_EQ(contentOutline(c.bytes, c.specifier), c.expected);
}

// The first two entries share the same bytes and differ only in specifier, which alone adds or
// drops VisibleFlag. The flag is the top bit and the LCN the low 10 bits of the last two bytes:
// 0x7C65 gives flag 0 and LCN 101.
const ContentCase kPrivateCases[] = {
    {"LogicalChannelUnderUkDttHasNoVisibleFlag",
     {0x83, 0x04, 0x10, 0x44, 0xFC, 0x01},
     "Service\n"
     "  ServiceId: 4164\n"
     "  LCN: 1\n",
     kUkDtt},
    {"LogicalChannelUnderEictaHasItsVisibleFlag",
     {0x83, 0x04, 0x10, 0x44, 0xFC, 0x01},
     "Service\n"
     "  ServiceId: 4164\n"
     "  LCN: 1\n"
     "  VisibleFlag: 1\n",
     kEicta},
    {"LogicalChannelStopsAtAnIncompleteEntry",
     {0x83, 0x06, 0x00, 0x01, 0x7C, 0x65, 0x00, 0x02},
     "Service\n"
     "  ServiceId: 1\n"
     "  LCN: 101\n"
     "  VisibleFlag: 0\n",
     kNone},
    {"PreferredNameListWithTwoNames",
     {0x84, 0x0E, 'e', 'n', 'g', 0x02, 0x01, 0x03, 'O', 'n', 'e', 0x02, 0x03, 'T', 'w', 'o'},
     "AlternateNames\n"
     "  LanguageCode: eng\n"
     "  NameCount: 2\n"
     "  Name\n"
     "    NameId: 1\n"
     "    Name: One\n"
     "  Name\n"
     "    NameId: 2\n"
     "    Name: Two\n",
     kUkDtt},
    {"PreferredNameIdentifier", {0x85, 0x01, 0x07}, "NameId: 7\n", kUkDtt},
    {"ServiceAttribute",
     {0x86, 0x03, 0x10, 0x01, 0xFE},
     "Service\n"
     "  ServiceId: 4097\n"
     "  NumericalSelectionFlag: 1\n"
     "  Visible: 0\n",
     kUkDtt},
    {"ShortServiceName", {0x87, 0x03, 'B', 'B', 'C'}, "Name: BBC\n", kUkDtt},
    {"HdSimulcastAlwaysHasItsVisibleFlag",
     {0x88, 0x04, 0x10, 0x44, 0xFC, 0x65},
     "Service\n"
     "  ServiceId: 4164\n"
     "  LCN: 101\n"
     "  VisibleFlag: 1\n",
     kUkDtt},
    {"GuidanceWithLanguageAndText",
     {0x89, 0x07, 0xFC, 'e', 'n', 'g', 'S', 'e', 'x'},
     "Guidance: Unsuitable Outside Watershed\n"
     "GuidanceType: 0\n"
     "LanguageCode: eng\n"
     "Text: Sex\n",
     kUkDtt},
    {"GuidanceWithMode",
     {0x89, 0x08, 0xFD, 0xFF, 'e', 'n', 'g', 'A', 'b', 'c'},
     "Guidance: Unsuitable Outside Watershed\n"
     "GuidanceType: 1\n"
     "GuidanceMode: 1\n"
     "LanguageCode: eng\n"
     "Text: Abc\n",
     kUkDtt},
    {"GuidanceOfAReservedType",
     {0x89, 0x01, 0x02},
     "Guidance: Reserved\n"
     "GuidanceType: 2\n",
     kUkDtt},
};

INSTANTIATE_TEST_SUITE_P(Cases, PrivateDescriptorWriters, ::testing::ValuesIn(kPrivateCases), caseName);

// The same private descriptor bytes are decoded only where the parser gives them their typed
// accessor; everywhere else their content is their bytes.
TEST(PrivateDescriptorScope, DecodedOnlyUnderTheSpecifierThatDefinesThem) {
    const std::vector<std::vector<uint8_t>> descriptors = {
        {0x83, 0x04, 0x10, 0x44, 0xFC, 0x01}, {0x84, 0x04, 'e', 'n', 'g', 0x00},
        {0x85, 0x01, 0x07},                   {0x86, 0x03, 0x10, 0x01, 0xFE},
        {0x87, 0x03, 'B', 'B', 'C'},          {0x88, 0x04, 0x10, 0x44, 0xFC, 0x65},
        {0x89, 0x01, 0x02},
    };
    struct Scope {
        uint32_t specifier;
        bool logicalChannel;  // 0x83 decoded
        bool dBook;           // 0x84 to 0x89 decoded
    };
    // kNone is the row that separates the two flags without naming a specifier: 0x83 is decoded
    // there, while 0x84 to 0x89 stay bytes.
    const Scope scopes[] = {{kUkDtt, true, true}, {kFreesat, false, false}, {kNone, true, false},
                            {kEicta, true, false}, {0x00000003, false, false}};
    for (const Scope& scope : scopes) {
        for (const std::vector<uint8_t>& descriptor : descriptors) {
            // The trace names the pair, since one assertion serves all 35 combinations. The tag is
            // widened to int because a uint8_t would be streamed as a character.
            SCOPED_TRACE(::testing::Message() << "tag 0x" << std::hex << int{descriptor[0]} << " under 0x"
                                              << scope.specifier);
            const std::string content = contentOutline(descriptor, scope.specifier);
            const bool decoded = descriptor[0] == 0x83 ? scope.logicalChannel : scope.dBook;
            // rfind with position 0 can match only at the start, so it returns 0 for raw output
            // and npos for anything else. Under kFreesat every descriptor must therefore begin
            // with "Bytes: ", making the left side false.
            EXPECT_EQ(content.rfind("Bytes: ", 0) != 0, decoded) << content;
        }
    }
}

}  // namespace
}  // namespace orv::testing
