// The "Content" of the EN 300 468 extension descriptors (tag 0x7F) in the SI tree, chosen by
// descriptor_tag_extension: one case per kind and per variant of its structure.

#include <gtest/gtest.h>

#include "tests/reports/writers/descriptors/ContentOutline.h"

namespace orv::testing {
namespace {

// Checks the descriptors that share tag 0x7F, where the first body byte, not the tag, decides
// which structure follows. Each case's bytes are written as a one-descriptor loop, and the
// "Content" read back from the file is compared with the entry's text. The suite is separate from
// the one for plain tags but uses the same case type and helpers, so a change to the outline
// format affects both tables.
class ExtensionDescriptorWriters : public ::testing::TestWithParam<ContentCase> {};

// Each run writes and parses a file of its own case only, so one failure leaves the others
// meaningful. The text is matched in full, including which elements are left out: an icon given by
// URL expects "IconURL" and no "IconData", and a T2 cell under time-frequency slicing expects no
// "CentreFrequency".
TEST_P(ExtensionDescriptorWriters, Content) {
    // The length byte of an extension descriptor counts the extension tag too. The short T2 case
    // has length 4: the extension tag, the PLP id and two bytes of system id, which leaves nothing
    // for the parameters that the longer cases show.
    const ContentCase& c = GetParam();
    // The specifier is 0 throughout this table, so no private data specifier precedes the
    // descriptor and the only "Content" in the outline is that of the case.
    EXPECT_EQ(contentOutline(c.bytes, c.specifier), c.expected);
}

// Reserved bits are often set in these bytes, so a writer that forgot to mask them would fail. In
// the T2-MI case 0xFB, 0xF9 and 0xFE give 3, 1 and 0 from their low three, three and one bits.
// Other fields are split across a byte: 0x97 is 10 0101 11, so SISO/MISO 2 and bandwidth 5; 0x84
// is 10 000100, so region depth 2 and a 4-byte name; the icon origin 0x10 0x00 0x80 is two 12-bit
// numbers, 0x100 and 0x080. In URI linkage, type 0 takes 0x003C as an interval of 60, while type
// 0x80 goes straight to the private bytes.
const ContentCase kExtensionCases[] = {
    {"ImageIconLaterDescriptorCarriesDataOnly",
     {0x7F, 0x09, 0x00, 0x12, 0xFB, 0x05, 0x01, 0x02, 0x03, 0x04, 0x05},  // number 1 of 2, icon 3
     "DescriptorNumber: 1\n"
     "LastDescriptorNumber: 2\n"
     "IconId: 3\n"
     "IconData: 0x01,0x02,0x03,0x04,0x05\n"},
    {"ImageIconInline",
     {0x7F, 0x0B, 0x00, 0x00, 0xF8, 0x03, 0x03, 'p', 'n', 'g', 0x02, 0x89, 0x50},
     "DescriptorNumber: 0\n"
     "LastDescriptorNumber: 0\n"
     "IconId: 0\n"
     "IconTransportMode: Inline (0)\n"
     "PositionFlag: FALSE\n"
     "IconType: png\n"
     "IconData: 0x89,0x50\n"},
    {"ImageIconByUrlHasNoData",
     {0x7F, 0x19, 0x00, 0x02, 0xF9, 0x43,
      0x09, 'i', 'm', 'a', 'g', 'e', '/', 'p', 'n', 'g',
      0x0A, 'h', 't', 't', 'p', ':', '/', '/', 'x', '/', 'y'},
     "DescriptorNumber: 0\n"
     "LastDescriptorNumber: 2\n"
     "IconId: 1\n"
     "IconTransportMode: via URL (1)\n"
     "PositionFlag: FALSE\n"
     "IconType: image/png\n"
     "IconURL: http://x/y\n"},
    {"ImageIconReservedModeEndsAfterItsType",
     {0x7F, 0x0B, 0x00, 0x00, 0xF8,
      0xAB,              // mode 2, positioned, coordinate_system 2
      0x10, 0x00, 0x80,  // origin 256, 128
      0x03, 'p', 'n', 'g'},
     "DescriptorNumber: 0\n"
     "LastDescriptorNumber: 0\n"
     "IconId: 0\n"
     "IconTransportMode: DVB Reserved (2)\n"
     "PositionFlag: TRUE\n"
     "OnScreenPosition\n"
     "  CoordinateSystem: 2\n"
     "  IconHorizontalOrigin: 256\n"
     "  IconVerticalOrigin: 128\n"
     "IconType: png\n"},
    {"T2DeliveryOfLengthFourHasNoParameters",
     {0x7F, 0x04, 0x04, 0x01, 0x00, 0x02},
     "PLPId: 1\n"
     "T2SystemID: 2\n"},
    {"T2DeliveryCellFrequencies",
     {0x7F, 0x14, 0x04, 0x01, 0x00, 0x02,
      0x97,                                       // MISO/SISO 2, bandwidth 5
      0x04,                                       // guard 1/32, 8k, no other frequency, no TFS
      0x00, 0x01, 0x02, 0xD3, 0x44, 0x40, 0x00,   // cell 1 at 474 MHz
      0x00, 0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0x00},  // cell 2, every frequency bit set
     "PLPId: 1\n"
     "T2SystemID: 2\n"
     "SISOMISO: Reserved (2)\n"
     "Bandwidth: 1.712 MHz (5)\n"
     "GuardInterval: 1/32 (0)\n"
     "TransmissionMode: 8k (1)\n"
     "OtherFrequencyFlag: 0\n"
     "TfsFlag: 0\n"
     "CellList\n"
     "  CellId: 1\n"
     "  CentreFrequency: 474.00000 MHz (47400000)\n"
     "  SubCells\n"
     "  CellId: 2\n"
     "  CentreFrequency: 0Hz (0xffffffff)\n"
     "  SubCells\n"},
    {"T2DeliveryWithTimeFrequencySlicing",
     {0x7F, 0x0E, 0x04, 0x01, 0x00, 0x02, 0x00, 0x05,
      0x00, 0x01, 0x04, 0x02, 0xD3, 0x44, 0x40, 0x00},
     "PLPId: 1\n"
     "T2SystemID: 2\n"
     "SISOMISO: SISO (0)\n"
     "Bandwidth: 8 MHz (0)\n"
     "GuardInterval: 1/32 (0)\n"
     "TransmissionMode: 8k (1)\n"
     "OtherFrequencyFlag: 0\n"
     "TfsFlag: 1\n"
     "CellList\n"
     "  CellId: 1\n"
     "  SubCells\n"},
    {"SupplementaryAudioWithoutLanguage",
     {0x7F, 0x03, 0x06, 0x86, 'x'},
     "MixType: Independent Stream (0x01)\n"
     "EditorialClassification: Audio Description for visually impaired (0x01)\n"
     "LangCodePresent: FALSE\n"
     "PrivateBytes: x\n"},
    {"SupplementaryAudioWithLanguage",
     {0x7F, 0x05, 0x06, 0x87, 'e', 'n', 'g'},
     "MixType: Independent Stream (0x01)\n"
     "EditorialClassification: Audio Description for visually impaired (0x01)\n"
     "LangCodePresent: TRUE\n"
     "LanguageCode: eng\n"
     "PrivateBytes\n"},
    {"NetworkChangeNotify",
     {0x7F, 0x17, 0x07,
      0x00, 0x00, 0x10,              // cell 0, 16 bytes of changes
      0x01, 0x02,                    // change id and version
      0xE5, 0xE1, 0x12, 0x00, 0x00,  // 2020-01-01 12:00:00
      0x01, 0x30, 0x00,              // lasting 01:30:00
      0x38,                          // receiver category 1, invariant TS, change type 8
      0x05,                          // message id
      0x10, 0x04, 0x23, 0x3A,        // invariant transport stream 0x1004 of network 0x233A
      0x00, 0x07, 0x00},             // cell 7 without changes
     "ScheduledNetworkChanges\n"
     "  Cell\n"
     "    CellId: Affects all cells (0)\n"
     "    NetworkChangeEvent\n"
     "      NetworkChangeId: 1\n"
     "      NetworkChangeVersion: 2\n"
     "      StartTimeOfChange: 2020/01/01 12:00:00\n"
     "      DurationOfChange: 01:30:00\n"
     "      ReceiverCategory: DVB-T2/-S2/-C2 capable receivers only (0x1)\n"
     "      InvariantTsPresent: TRUE\n"
     "      ChangeType: Major - default (0x8)\n"
     "      MessageId: 5\n"
     "      InvariantTsOriginalTransportStreamId: 0x1004\n"
     "      InvariantTsOriginalNetworkId: 0x233A\n"
     "  Cell\n"
     "    CellId: 7\n"},
    {"Message",
     {0x7F, 0x0A, 0x08, 0x03, 'e', 'n', 'g', 'H', 'e', 'l', 'l', 'o'},
     "MessageId: 3\n"
     "LanguageCode: eng\n"
     "Text: Hello\n"},
    {"TargetRegionEntryWithItsOwnCountry",
     {0x7F, 0x0D, 0x09, 'G', 'B', 'R',
      0xF8,                                 // depth 0, no country of its own
      0xFF, 'F', 'R', 'A', 0x01, 0x02, 0x00, 0x03},  // depth 3 in its own country
     "InitialCountryCode: GBR\n"
     "TargetRegions\n"
     "  TargetRegion\n"
     "    CountryCodeFlag: FALSE\n"
     "    RegionDepth: 0\n"
     "  TargetRegion\n"
     "    CountryCodeFlag: TRUE\n"
     "    RegionDepth: 3\n"
     "    CountryCode: FRA\n"
     "    PrimaryRegionCode: 1\n"
     "    SecondaryRegionCode: 2\n"
     "    TertiaryRegionCode: 3\n"},
    {"TargetRegionName",
     {0x7F, 0x10, 0x0A, 'G', 'B', 'R', 'e', 'n', 'g',
      0x84, 'L', 'o', 'n', 'd', 0x01, 0x05,  // depth 2, a name of 4 bytes
      0x40, 0x07},                           // depth 1 without a name
     "CountryCode: GBR\n"
     "LanguageCode: eng\n"
     "TargetRegionNames\n"
     "  Name\n"
     "    RegionDepth: 2\n"
     "    TargetRegionName: Lond\n"
     "    PrimaryRegionCode: 1\n"
     "    SecondaryRegionCode: 5\n"
     "  Name\n"
     "    RegionDepth: 1\n"
     "    PrimaryRegionCode: 7\n"},
    {"ServiceRelocated",
     {0x7F, 0x07, 0x0B, 0x23, 0x3A, 0x10, 0x04, 0x10, 0xC0},
     "OldOriginalNetworkId: 0x233A\n"
     "OldTransportStreamId: 0x1004\n"
     "OldServiceId: 4288\n"},
    {"T2miWithoutReservedBytes",
     {0x7F, 0x04, 0x11, 0x02, 0x00, 0x01},  // stream 2, one stream, common clock
     "StreamID: 2\n"
     "NumStreamsMinusOne: 0\n"
     "PCRClockFlag: 1\n"
     "ReservedBytes\n"},
    {"T2miWithReservedBytes",
     {0x7F, 0x06, 0x11, 0xFB, 0xF9, 0xFE, 0x12, 0x34},  // reserved bits set around the fields
     "StreamID: 3\n"
     "NumStreamsMinusOne: 1\n"
     "PCRClockFlag: 0\n"
     "ReservedBytes: 0x12,0x34\n"},
    {"UriLinkageOfAUserType",
     {0x7F, 0x09, 0x13, 0x80, 0x05, 'h', 't', 't', 'p', ':', 0x41},
     "LinkageType: User (128)\n"
     "URI: http:\n"
     "PrivateBytes: A\n"},
    {"UriLinkageWithPollingInterval",
     {0x7F, 0x09, 0x13, 0x00, 0x03, 'a', 'b', 'c', 0x00, 0x3C, 'z'},
     "LinkageType: Online SDT CI++ (0)\n"
     "URI: abc\n"
     "MinPollingInterval: 60\n"
     "PrivateBytes: z\n"},
};

// The prefix "Cases" is the same as in the suite for plain tags; the suite name keeps the full
// test names apart, as in Cases/ExtensionDescriptorWriters.Content/Message. Entry names only have
// to be unique within this table.
INSTANTIATE_TEST_SUITE_P(Cases, ExtensionDescriptorWriters, ::testing::ValuesIn(kExtensionCases), caseName);

}  // namespace
}  // namespace orv::testing
