/*
 * Spot-checks the name lookups with hand-picked codes: overlapping rows, the edges of ranges,
 * fallback texts, non-ASCII characters and lookups with two arguments. The first test builds a
 * small table of its own to fix the matching rule, and the next ones ask DvbNames for real
 * entries. The last tests cover the texts put together from bit fields, which live in the DvbNames
 * object and last only until its next such call.
 */
#include "engine/si/names/DvbNames.h"
#include "engine/si/names/NameTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace orv {
namespace {

TEST(NameTable, FirstMatchingRowWinsAndTheFallbackCoversTheRest)
{
    // Code 0x05 is held by all three rows, so row order alone decides: "single" wins, and the last
    // row can't be reached because two earlier ones already match.
    static constexpr NameRow rows[] = {
        nameRow(0x05, "single"),
        nameRange(0x00, 0x0F, "range"),
        nameRow(0x05, "never reached"),
    };
    static constexpr NameTable table{rows, "other"};
    // Proves that the lookup also works in a constant expression; the first letter is enough to
    // tell "single" from "range".
    static_assert(lookupName(table, 0x05)[0] == 's');
    EXPECT_STREQ(lookupName(table, 0x05), "single");
    EXPECT_STREQ(lookupName(table, 0x00), "range");
    EXPECT_STREQ(lookupName(table, 0x0F), "range");
    // One past the inclusive end 0x0F, so no row matches and the table's fallback is returned.
    EXPECT_STREQ(lookupName(table, 0x10), "other");
    EXPECT_STREQ(lookupName(table, 0xFFFFFFFF), "other");
    static_assert(fourCharCode("AC-3") == 0x41432D33);
}

TEST(DvbNames, SingleIdsAheadOfTheRangesThatHoldThem)
{
    const DvbNames names;
    // 0x0001 and 0x0005 have names of their own, while 0x0003 and 0x0009 get the text of the range
    // around them. Placing the range ahead of the single rows would hide both names.
    EXPECT_STREQ(names.caSystemName(0x0001), "IPDC SPP Open Security Framework");
    EXPECT_STREQ(names.caSystemName(0x0003), "Standardized systems");
    EXPECT_STREQ(names.caSystemName(0x0005), "OMA BCAST 1.0 (U)SIM Smartcard");
    EXPECT_STREQ(names.caSystemName(0x0009), "Standardized systems");
    // A single id in the middle of another holder's range: the codes on both sides, 0x4824 and
    // 0x4826, must still give the range's text.
    EXPECT_STREQ(names.caSystemName(0x4825), "ChinaEPG (Beijing)");
    EXPECT_STREQ(names.caSystemName(0x4824), "Telemann");
    EXPECT_STREQ(names.caSystemName(0x4826), "Telemann");
    EXPECT_STREQ(names.caSystemName(0x0000), "Unknown");
}

TEST(DvbNames, OriginalNetworkIdsAllocatedInDecimal)
{
    const DvbNames names;
    EXPECT_STREQ(names.originalNetworkName(0xF000), "SMALL CABLE NETWORKS");
    // 61441 is 0xF001, so this and its neighbours check three consecutive ids, and 0xF003 is the
    // first one after them without a name.
    EXPECT_STREQ(names.originalNetworkName(61441), "Kabel Deutschland");
    EXPECT_STREQ(names.originalNetworkName(0xF002), "Deutsche Telekom AG");
    EXPECT_STREQ(names.originalNetworkName(0xF003), "Unknown");
    EXPECT_STREQ(names.originalNetworkName(0x233A), "UK Digital Terrestrial Television");
    EXPECT_STREQ(names.originalNetworkName(0xFE00), "TeleDenmark Cable TV");
}

TEST(DvbNames, TextsAreUtf8)
{
    const DvbNames names;
    // The expected bytes are written as escapes, which keeps the check independent of the encoding
    // of the source file. C2 A0 is a no-break space, so an ordinary space would fail.
    EXPECT_EQ(std::string(names.privateDataSpecifierName(0x0018)), "Neotion\xC2\xA0SA");
    // The literal is split after \xA1 because a hex escape takes in all hex digits that follow,
    // and the 'b' of "bel" is one. The same holds for the "E" and "blicos" splits below.
    EXPECT_EQ(std::string(names.privateDataSpecifierName(0x003E)),
              "T-K\xC3\xA1" "bel Magyarorsz\xC3\xA1g Kft.");
    EXPECT_EQ(std::string(names.originalNetworkName(0x0030)), "Canal+ SA (for Intelsat 601-325\xC3\xB8" "E)");
    EXPECT_EQ(std::string(names.originalNetworkName(0x224F)),
              "Autoridad Nacional de los Servicios P\xC2\xA3" "blicos");
    EXPECT_EQ(std::string(names.dataBroadcastIdName(0x010A)), "TechnoTrend G\xC3\xB6rler GmbH");
}

TEST(DvbNames, ThirtyTwoBitIdentifiers)
{
    const DvbNames names;
    // The number 0x233A is also an original network id with another text above; the two tables are
    // separate.
    EXPECT_STREQ(names.privateDataSpecifierName(0x233A), "Independent Television Commission");
    EXPECT_STREQ(names.privateDataSpecifierName(0x28), "EACEM");
    EXPECT_STREQ(names.privateDataSpecifierName(0x2C), "Unknown");
    // Letter case counts, since the code is built from the raw character values: "FSat" and "FSAT"
    // are different numbers.
    EXPECT_STREQ(names.privateDataSpecifierName(fourCharCode("FSat")), "BBC");
    EXPECT_STREQ(names.privateDataSpecifierName(fourCharCode("FXT2")), "FOXTEL Management Pty Ltd");
    EXPECT_STREQ(names.formatIdentifierName(fourCharCode("EBP5")), "Cable Television Laboratories, Inc.");
    // Given as a number because its bytes are not printable characters.
    EXPECT_STREQ(names.formatIdentifierName(0x09040300), "Apple, Inc.");
    EXPECT_STREQ(names.formatIdentifierName(fourCharCode("EBPA")), "Unknown");
}

TEST(DvbNames, TwoArgumentLookups)
{
    const DvbNames names;
    EXPECT_STREQ(names.componentName(3, 0x10), "DVB subtitles (normal) no aspect ratio criticality");
    // An empty text is a valid result and differs from the "Unknown" of the unlisted stream
    // contents 10 and 0x10.
    EXPECT_STREQ(names.componentName(4, 0x90), "");
    EXPECT_STREQ(names.componentName(4, 0x7F), "AC-3 audio modes");
    EXPECT_STREQ(names.componentName(1, 0x11), "Reserved");
    EXPECT_STREQ(names.componentName(10, 0x01), "Unknown");
    EXPECT_STREQ(names.componentName(0x10, 0x01), "Unknown");
    EXPECT_STREQ(names.termIdName(2, 0x40), "Package Main Content");
    EXPECT_STREQ(names.termIdName(2, 0x41), "Unknown Link");
    EXPECT_STREQ(names.termIdName(1, 0), "Unknown Link");
    // A negative first argument must also reach the fallback text.
    EXPECT_STREQ(names.termIdName(-1, 0), "Unknown Link");
    // The icon id is signed: under flag 0 the value -1 has no name while 7 has one, and under flag
    // 1 the value -1 does have one.
    EXPECT_STREQ(names.iconFlagName(0, -1), "Unknown");
    EXPECT_STREQ(names.iconFlagName(0, 7), "Render Icon");
    EXPECT_STREQ(names.iconFlagName(1, -1), "Render Icon but if not yet cached use receiver default icon");
    EXPECT_STREQ(names.guidanceTypeName(1, 2), "Future");
    EXPECT_STREQ(names.guidanceTypeName(0, 7), "Unsuitable Outside Watershed");
}

TEST(DvbNames, CodeTableEdges)
{
    const DvbNames names;
    EXPECT_STREQ(names.serviceTypeName(0x01), "digital television service");
    EXPECT_STREQ(names.serviceTypeName(0x1F), "reserved for future use");
    EXPECT_STREQ(names.serviceTypeName(0x80), "User Defined");
    EXPECT_STREQ(names.serviceTypeName(0xFF), "Unknown");
    EXPECT_STREQ(names.streamTypeName(0x1B), "H.264 AVC Video Stream");
    EXPECT_STREQ(names.streamTypeName(0x24), "H.265 UHD Video Stream");
    EXPECT_STREQ(names.streamTypeName(0x25), "Unknown");
    EXPECT_STREQ(names.streamTypeName(0x86), "User Private Stream");
    EXPECT_STREQ(names.cridTypeName(1), "Event");
    // The type is accepted both as the number 1 and as the character '1' (0x31).
    EXPECT_STREQ(names.cridTypeName('1'), "Event");
    EXPECT_STREQ(names.cridTypeName('4'), "Reserved");
    EXPECT_STREQ(names.frameRateName(6), "50");
}

struct FlagCase {
    std::uint8_t value;
    const char* text;
};

TEST(DvbNamesFlags, Ac3ComponentTypeConcatenatesItsFields)
{
    // Bit 7 selects the enhanced form, bit 6 full service, bits 5 to 3 the service type and bits 2
    // to 0 the channels. 0xC4 is 1 1 000 100: enhanced, full service, complete main, multichannel.
    // Spaces and bars are part of the expected text.
    const FlagCase cases[] = {
        {0x42, "AC-3 | Full service | Complete Main (CM) | 2 channel (stereo)"},
        {0xC4, "Enhanced AC-3 | Full service | Complete Main (CM) | Multichannel audio (> 2 channels)"},
        // Service type 7: karaoke in a full service, voiceover in an associated one.
        {0x78, "AC-3 | Full service | Karaoke | Mono"},
        {0x38, "AC-3 | Associated service for combining |Voiceover (VO) | Mono"},
        {0x1F, "AC-3 | Associated service for combining |Hearing Impaired (HI) Reserved"},
        {0xE6, "Enhanced AC-3 | Full service | Dialogue (D) Contains multiple programs in independent streams"},
    };
    DvbNames names;
    for (const FlagCase& c : cases) {
        // The cast prints the value as a number; a std::uint8_t would be streamed as a character.
        EXPECT_STREQ(names.ac3ComponentTypeName(c.value), c.text) << int(c.value);
    }
}

TEST(DvbNamesFlags, AdaptationFieldDataAndAncillaryData)
{
    DvbNames names;
    // Bit 3 has no name here, so 0x08 gives the same "NotSet" as 0x00.
    EXPECT_STREQ(names.adaptationFieldDataName(0x08), "NotSet");
    EXPECT_STREQ(names.adaptationFieldDataName(0x00), "NotSet");
    EXPECT_STREQ(names.adaptationFieldDataName(0x04), "PVR Assist");
    EXPECT_STREQ(names.adaptationFieldDataName(0xFF), "announcement switching data | AU info | PVR Assist");
    // Unlike the adaptation field text, no named bit gives an empty string; bit 7 counts as
    // unnamed, so 0x80 is empty too.
    EXPECT_STREQ(names.ancillaryDataName(0x00), "");
    EXPECT_STREQ(names.ancillaryDataName(0x80), "");
    EXPECT_STREQ(names.ancillaryDataName(0xFF),
                 "DVD-Video | Extended | Announcment Switching | DAB | Scale Factor | MPEG-4 | RDS ");
    // 0x41 sets bits 0 and 6, the first and last names; the trailing space belongs to the text.
    EXPECT_STREQ(names.ancillaryDataName(0x41), "DVD-Video | RDS ");
}

TEST(DvbNamesFlags, TheNextFlagCallOnTheSameObjectReusesTheText)
{
    DvbNames names;
    DvbNames other;
    const char* ancillary = names.ancillaryDataName(0x7F);
    const char* unaffected = other.ancillaryDataName(0x01);
    const char* adaptation = names.adaptationFieldDataName(0x02);
    // Compares the addresses, not the characters: both calls returned the same storage.
    EXPECT_EQ(ancillary, adaptation);
    // The older pointer now reads the text of the later call. A caller that needs a flag text for
    // longer has to copy it first.
    EXPECT_STREQ(ancillary, "AU info | ");
    // A second object has storage of its own, so calls on the first leave its text alone.
    EXPECT_STREQ(unaffected, "DVD-Video | ");
    // Constant texts are not touched by a flag call.
    const char* constant = names.serviceTypeName(1);
    // Called only for its effect on the stored text; the result is not needed.
    names.ac3ComponentTypeName(0x42);
    EXPECT_STREQ(constant, "digital television service");
}

} // namespace
} // namespace orv
