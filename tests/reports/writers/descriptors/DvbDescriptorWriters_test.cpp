// The "Content" of the EN 300 468 descriptors (tags 0x40 to 0x7E) in the SI tree: one case per
// descriptor kind and per variant of its structure, with the number formats pinned (frequencies,
// orbital positions, symbol rates, ages, time offsets).

#include <gtest/gtest.h>

#include "tests/reports/writers/descriptors/ContentOutline.h"

namespace orv::testing {
namespace {

// Runs each entry of the case table through the descriptor loop writer and compares the resulting
// "Content" subtree with the expected text. The class adds nothing to the GoogleTest base: it
// names the suite, so that the test body and the instantiation below meet, and fixes ContentCase
// as the parameter type. Data goes one way, from the case's bytes to a loop, to the written tree,
// to an outline, to a string cut down to the children of "Content". The settings, factory, loop
// and iterator are built anew for each outline, so no case depends on another or on their order.
class DvbDescriptorWriters : public ::testing::TestWithParam<ContentCase> {};

// The comparison covers the whole subtree, so an element added, dropped, renamed, moved or
// indented differently fails the case. An element without text is its bare name with no ": ",
// which is how the tables tell an empty element from an absent one: with all its flags clear, the
// AC-3 case still expects "Bsid" and "AdditionalInfoBytes" but no "Mainid" or "Asvc". The
// overrunning service name shows the same difference: a provider name of length 0 gives
// "ProviderName" with an empty "Name", while a service name that declares 9 bytes with 2 left
// gives no "ServiceName" at all.
TEST_P(DvbDescriptorWriters, Content) {
    // The parameter is held by GoogleTest for the whole run, so a reference is enough and the byte
    // vector is not copied. The bytes hold one complete descriptor: tag, length, then the body.
    // The length has to agree with the bytes that follow, because they go into the loop as they
    // stand and nothing here corrects them. In the linkage case with an update service, 0x0E is
    // 14: seven bytes up to the linkage type, one for the OUI loop's length, five for the loop and
    // one private byte.
    const ContentCase& c = GetParam();
    // No entry of this table sets a specifier, so the default 0 applies: withSpecifier then puts
    // nothing in front, and the loop holds the case's descriptor alone. That is also why the 0x5F
    // case can test a private data specifier as an ordinary descriptor. If an entry did set one,
    // six bytes would lead the loop, and the outline would still be the tested descriptor's, since
    // the last "Content" is taken. The left side is a std::string, so the two sides are compared
    // as text and not as pointers. A loop that yields no "Content" gives "<no Content>", which
    // matches no entry.
    EXPECT_EQ(contentOutline(c.bytes, c.specifier), c.expected);
}

// Packed fields can be checked by hand. PDC: the low 20 bits, 0x7B51E, split 5-4-5-6 into 15, 6,
// 20 and 30. DTS: 0xD14787D00C splits 4-6-7-14-6-1-2 into 13, 5, 15, 1000, 1, 1 and 0. Cell list:
// latitude 0xC000 is -16384, times 90/32768 is -45; the extents 0x100 and 0x200 come to 0.70 and
// 2.81 degrees but are expected as 0 and 2, so the fraction is cut off, not rounded. Four 0xFF
// bytes are "0Hz (0xffffffff)" in the terrestrial case but -1 in the frequency list, which shows
// the number as signed.
const ContentCase kDvbCases[] = {
    {"NetworkNameWithoutEmphasis",
     {0x40, 0x03, 'R', 'a', 'i'},
     "NetworkName\n"
     "  ShortName\n"
     "  Name: Rai\n"},
    {"NetworkNameWithEmphasis",
     {0x40, 0x08, 0x86, 'B', 'B', 'C', 0x87, ' ', 'O', 'n'},
     "NetworkName\n"
     "  ShortName: BBC\n"
     "  Name: BBC On\n"},
    {"ServiceList",
     {0x41, 0x06, 0x00, 0x01, 0x01, 0x21, 0x02, 0x0C},
     "Service\n"
     "  ServiceId: 1\n"
     "  Type: digital television service (0x01)\n"
     "Service\n"
     "  ServiceId: 8450\n"
     "  Type: Data Broadcast Service (0x0C)\n"},
    {"SatelliteAt19EastKeepsFractionZeros",
     {0x43, 0x0B,
      0x01, 0x10, 0x05, 0x00,  // 011.00500 GHz
      0x01, 0x92,              // 019.2 degrees
      0xCE,                    // east, polarisation L, roll-off 1, DVB-S2, 8PSK
      0x02, 0x75, 0x00, 0x0C},  // 027.5000 Msymbol/s, FEC_inner 12
     "CentreFrequency: 11.00500GHz (1100500)\n"
     "OrbitalPosition: 19.2 (192)\n"
     "WestEastFlag: East (1)\n"
     "Polarization: L (2)\n"
     "RollOff: 1\n"
     "ModulationSystem: DVB-S2 (1)\n"
     "ModulationType: 8PSK (2)\n"
     "SymbolRate: 027,5000 MS/s\n"
     "FECInner: Reserved (12)\n"},
    {"SatelliteAt5WestDvbS",
     {0x43, 0x0B, 0x01, 0x19, 0x19, 0x00, 0x00, 0x50,
      0x21,  // west, polarisation V, DVB-S (roll-off not read), QPSK
      0x02, 0x99, 0x00, 0x03},
     "CentreFrequency: 11.91900GHz (1191900)\n"
     "OrbitalPosition: 05.0 (50)\n"
     "WestEastFlag: West (0)\n"
     "Polarization: V (1)\n"
     "RollOff: 0\n"
     "ModulationSystem: DVB-S (0)\n"
     "ModulationType: QPSK (1)\n"
     "SymbolRate: 029,9000 MS/s\n"
     "FECInner: 3/4 (3)\n"},
    {"CableSymbolRateInHundredsOfSymbols",
     {0x44, 0x0B,
      0x03, 0x46, 0x05, 0x00,  // 0346.0500 MHz
      0xFF, 0xF2,              // FEC_outer 2
      0x03,                    // 64-QAM
      0x02, 0x74, 0x50, 0x05},  // 027.4500 Msymbol/s, FEC_inner 5
     "CentreFrequency: 346.0500MHz (3460500)\n"
     "Modulation: 64-QAM (3)\n"
     "FECOuter: 2\n"
     "SymbolRate: 274500\n"
     "FECInner: 5\n"},
    {"VbiDataLinesOnlyForLineServices",
     {0x45, 0x07,
      0x01, 0x02, 0x25, 0x07,  // EBU teletext: field 1 line 5, field 0 line 7
      0x03, 0x01, 0xFF},       // a service without lines
     "VBIService\n"
     "  DataServiceId: EBU teletext (0x01)\n"
     "  VBILines\n"
     "    Line\n"
     "      LinePolarity: 1\n"
     "      LineOffset: 5\n"
     "    Line\n"
     "      LinePolarity: 0\n"
     "      LineOffset: 7\n"
     "VBIService\n"
     "  DataServiceId: Reserved (0x03)\n"
     "  VBILines\n"},
    {"TeletextMagazineZeroIsEight",
     {0x56, 0x05, 'i', 't', 'a', 0x10, 0x88},  // subtitle page, magazine 0, page 0x88
     "TeletextService\n"
     "  LanguageCode: ita\n"
     "  TeletextType: Subtitle Page (0x02)\n"
     "  MagazineNumber: 8\n"
     "  PageNumber: 0x88\n"},
    {"VbiTeletextSharesTheTeletextWriter",
     {0x46, 0x05, 'e', 'n', 'g', 0x09, 0x00},  // initial page, magazine 1, page 0x00
     "TeletextService\n"
     "  LanguageCode: eng\n"
     "  TeletextType: Initial Page (0x01)\n"
     "  MagazineNumber: 1\n"
     "  PageNumber: 0x00\n"},
    {"BouquetName",
     {0x47, 0x03, 'S', 'k', 'y'},
     "BouquetName\n"
     "  ShortName\n"
     "  Name: Sky\n"},
    {"Service",
     {0x48, 0x0B, 0x01, 0x03, 'R', 'a', 'i', 0x05, 'R', 'a', 'i', ' ', '1'},
     "Type: digital television service (0x01)\n"
     "ProviderName\n"
     "  ShortName\n"
     "  Name: Rai\n"
     "ServiceName\n"
     "  ShortName\n"
     "  Name: Rai 1\n"},
    {"ServiceNameOverrunningLeavesItOut",
     {0x48, 0x05, 0x02, 0x00, 0x09, 'R', 'a'},
     "Type: digital radio sound service (0x02)\n"
     "ProviderName\n"
     "  ShortName\n"
     "  Name\n"},
    {"CountryAvailabilityCodesAreSiblings",
     {0x49, 0x0A, 0x80, 'I', 'T', 'A', 'F', 'R', 'A', 'D', 'E', 'U'},
     "CountryAvailabilityFlag: TRUE\n"
     "CountryCode: ITA\n"
     "CountryCode: FRA\n"
     "CountryCode: DEU\n"},
    {"LinkageSystemSoftwareUpdate",
     {0x4A, 0x0E, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x09,
      0x05,                          // OUI_data_length
      0x00, 0x01, 0x5A, 0x01, 0x77,  // OUI 0x00015A, selector 0x77
      0xEE},                         // private data after the OUI loop
     "TransportStreamid: 0x0001\n"
     "OriginalNetworkId: 0x0002\n"
     "ServiceId: 3\n"
     "LinkageType: System Software Update (SSU) Service (0x09)\n"
     "System_software_update_link_structure\n"
     "  UpdateService\n"
     "    OUI: (NonManufacturerSpecific) 0x00015A\n"
     "    SelectorBytes: 0x77\n"
     "  PrivateBytes: 0xEE\n"},
    {"LinkageSystemSoftwareUpdateOfAManufacturer",
     {0x4A, 0x0C, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x09, 0x04, 0x00, 0x90, 0x55, 0x00},
     "TransportStreamid: 0x0001\n"
     "OriginalNetworkId: 0x0002\n"
     "ServiceId: 3\n"
     "LinkageType: System Software Update (SSU) Service (0x09)\n"
     "System_software_update_link_structure\n"
     "  UpdateService\n"
     "    OUI: 0x009055\n"
     "    SelectorBytes\n"
     "  PrivateBytes\n"},
    {"LinkageEvent",
     {0x4A, 0x0A, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x0D, 0x12, 0x34, 0x80},
     "TransportStreamid: 0x0001\n"
     "OriginalNetworkId: 0x0002\n"
     "ServiceId: 3\n"
     "LinkageType: event linkage (0x0D)\n"
     "event_linkage_info\n"
     "  TargetEventInfo: 4660\n"
     "  TargetListed: 1\n"
     "  EventSimulcast: 0\n"},
    {"LinkageWithoutPrivateBytes",
     {0x4A, 0x07, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x05},
     "TransportStreamid: 0x0001\n"
     "OriginalNetworkId: 0x0002\n"
     "ServiceId: 3\n"
     "LinkageType: service replacement service (0x05)\n"
     "PrivateBytes\n"},
    {"LinkagePrivateBytesAfterTheType",
     {0x4A, 0x09, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x80, 0xAB, 0xCD},
     "TransportStreamid: 0x0001\n"
     "OriginalNetworkId: 0x0002\n"
     "ServiceId: 3\n"
     "LinkageType: User Defined (0x80)\n"
     "PrivateBytes: 0xAB,0xCD\n"},
    {"NvodReference",
     {0x4B, 0x06, 0x00, 0x10, 0x00, 0x20, 0x01, 0x00},
     "Service\n"
     "  TransportStreamId: 0x0010\n"
     "  OriginalNetworkId: 0x0020\n"
     "  ServiceId: 256\n"},
    {"TimeShiftedService", {0x4C, 0x02, 0x01, 0x02}, "ServiceId: 258\n"},
    {"ShortEvent",
     {0x4D, 0x0C, 'i', 't', 'a', 0x03, 'T', 'G', '1', 0x04, 'N', 'e', 'w', 's'},
     "LanguageCode: ita\n"
     "EventName: TG1\n"
     "Text: News\n"},
    {"ExtendedEvent",
     {0x4E, 0x10, 0x12, 'i', 't', 'a',
      0x08, 0x03, 'D', 'i', 'r', 0x03, 'B', 'o', 'b',  // one item
      0x02, 'O', 'K'},                                 // the text after the items
     "DescriptorNumber: 1\n"
     "LastDescriptorNumber: 2\n"
     "LanguageCode: ita\n"
     "ItemisedText\n"
     "  Description: Dir\n"
     "  Text: Bob\n"
     "NonItemisedText: OK\n"},
    {"Component",
     {0x50, 0x0A, 0xF1, 0x03, 0x01, 'i', 't', 'a', '1', '6', ':', '9'},
     "Description: MPEG-2 video, 16:9 aspect ratio without pan vectors, 25 Hz\n"
     "StreamContent: 0x01\n"
     "ComponentType: 0x03\n"
     "ComponentTag: 1\n"
     "langCode: ita\n"
     "Text: 16:9\n"},
    {"StreamIdentifier", {0x52, 0x01, 0x07}, "ComponentTag: 7\n"},
    {"CaIdentifierEntriesAreSiblings",
     {0x53, 0x04, 0x05, 0x00, 0x18, 0x11},
     "CASystemID: France Telecom (0x0500)\n"
     "CASystemID: Nagravision (0x1811)\n"},
    {"ContentUserByteIsTheEntrysSecondByte",
     {0x54, 0x02, 0x12, 0x34},
     "Classification\n"
     "  NibbleLevel1: Movie/Drama (0x01)\n"
     "  NibbleLevel2: 0x02\n"
     "  UserByte: 52\n"},
    {"ParentalRatingAges",
     {0x55, 0x08, 'I', 'T', 'A', 0x00, 'F', 'R', 'A', 0x0C},
     "RatingsList\n"
     "  Rating\n"
     "    CountryCode: ITA\n"
     "    RatingCode: Undefined (0)\n"
     "  Rating\n"
     "    CountryCode: FRA\n"
     "    RatingCode: 15 Years (12)\n"},
    {"LocalTimeOffsetNegativePolarity",
     {0x58, 0x0D, 'I', 'T', 'A',
      0x0B,                          // country_region_id 2, polarity 1
      0x01, 0x30,                    // local_time_offset 01:30
      0xE5, 0xE1, 0x02, 0x00, 0x00,  // time_of_change 2020-01-01 02:00:00
      0x02, 0x00},                   // next_time_offset 02:00
     "TimeOffset\n"
     "  CountryCode: ITA\n"
     "  CountryRegionId: 2\n"
     "  LocalTimeOffsetPolarity: 1\n"
     "  LocalTimeOffset: 01:30\n"
     "  TimeOfChange: 2020/01/01 02:00:00\n"
     "  NextTimeOffset: 02:00\n"},
    {"LocalTimeOffsetPositivePolarity",
     {0x58, 0x0D, 'G', 'B', 'R', 0x02, 0x01, 0x30, 0xE5, 0xE1, 0x02, 0x00, 0x00, 0x00, 0x00},
     "TimeOffset\n"
     "  CountryCode: GBR\n"
     "  CountryRegionId: 0\n"
     "  LocalTimeOffsetPolarity: 0\n"
     "  LocalTimeOffset: 01:30\n"
     "  TimeOfChange: 2020/01/01 02:00:00\n"
     "  NextTimeOffset: 00:00\n"},
    {"Subtitling",
     {0x59, 0x08, 'e', 'n', 'g', 0x10, 0x00, 0x01, 0x00, 0x02},
     "SubtitleService\n"
     "  LanguageCode: eng\n"
     "  SubtitlingType: DVB subtitles (normal) no aspect ratio criticality (0x0010)\n"
     "  CompositionPageId: 0x0001\n"
     "  AncillaryPageId: 0x0002\n"},
    {"TerrestrialAt474MHz",
     {0x5A, 0x0B, 0x02, 0xD3, 0x44, 0x40,  // 47 400 000 x 10 Hz
      0x1F,   // 8 MHz, high priority, no time slicing, no MPE-FEC
      0x81,   // 64-QAM, non-hierarchical, HP code rate 2/3
      0x1A,   // LP code rate 1/2, guard 1/4, 8K, no other frequency
      0xFF, 0xFF, 0xFF, 0xFF},
     "CentreFrequency: 474.00000 MHz (47400000)\n"
     "Bandwidth: 8MHz (0)\n"
     "Priority: HP (1)\n"
     "TimeSliceIndicator: 1\n"
     "FEC: 1\n"
     "Constellation: 64-QAM (2)\n"
     "Hierarchy: 0\n"
     "CodeRateHP: 2/3 (1)\n"
     "CodeRateLP: 1/2 (0)\n"
     "Guard: 1/4 (3)\n"
     "Transmission: 8K (1)\n"
     "OtherFrequencyFlag: 0\n"},
    {"TerrestrialWithEveryFrequencyBitSet",
     {0x5A, 0x0B, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F, 0x81, 0x1B, 0xFF, 0xFF, 0xFF, 0xFF},
     "CentreFrequency: 0Hz (0xffffffff)\n"
     "Bandwidth: 8MHz (0)\n"
     "Priority: HP (1)\n"
     "TimeSliceIndicator: 1\n"
     "FEC: 1\n"
     "Constellation: 64-QAM (2)\n"
     "Hierarchy: 0\n"
     "CodeRateHP: 2/3 (1)\n"
     "CodeRateLP: 1/2 (0)\n"
     "Guard: 1/4 (3)\n"
     "Transmission: 8K (1)\n"
     "OtherFrequencyFlag: 1\n"},
    {"MultilingualNetworkName",
     {0x5B, 0x07, 'e', 'n', 'g', 0x03, 'N', 'e', 't'},
     "Name\n"
     "  LanguageCode: eng\n"
     "  NetworkName\n"
     "    ShortName\n"
     "    Name: Net\n"},
    {"MultilingualBouquetName",
     {0x5C, 0x06, 'f', 'r', 'a', 0x02, 'B', 'q'},
     "Name\n"
     "  LanguageCode: fra\n"
     "  BouquetName\n"
     "    ShortName\n"
     "    Name: Bq\n"},
    {"MultilingualServiceName",
     {0x5D, 0x0A, 'f', 'r', 'a', 0x02, 'P', 'r', 0x03, 'S', 'v', 'c'},
     "Name\n"
     "  LanguageCode: fra\n"
     "  ProviderName\n"
     "    ShortName\n"
     "    Name: Pr\n"
     "  ServiceName\n"
     "    ShortName\n"
     "    Name: Svc\n"},
    {"MultilingualComponent",
     {0x5E, 0x07, 0x05, 'd', 'e', 'u', 0x02, 'H', 'D'},
     "ComponentTag: 5\n"
     "TextDescription\n"
     "  LanguageCode: deu\n"
     "  Text: HD\n"},
    {"PrivateDataSpecifierKeepsEveryDigit",
     {0x5F, 0x04, 'F', 'S', 'A', 'T'},
     "PrivateDataSpecifier: BBC (0x46534154)\n"},
    {"ServiceMove",
     {0x60, 0x06, 0x23, 0x3A, 0x10, 0x04, 0x10, 0xC0},
     "NewOriginalNetworkId: 0x233A\n"
     "NewTransportStreamId: 0x1004\n"
     "NewServiceId: 4288\n"},
    {"FrequencyListAsCarried",
     {0x62, 0x09, 0xFF, 0x02, 0xD3, 0x44, 0x40, 0xFF, 0xFF, 0xFF, 0xFF},
     "CodingType: Terrestrial (3)\n"
     "Frequency: 47400000\n"
     "Frequency: -1\n"},
    {"DataBroadcastMhegSelectorAsCharacters",
     {0x64, 0x0D, 0x01, 0x06, 0x00, 0x03, 'a', 0x01, 'b', 'e', 'n', 'g', 0x02, 'H', 'i'},
     "DataBroadcastId: MHEG-5 UK Profile (0x106)\n"
     "ComponentTag: NotUsed (0)\n"
     "SelectorBytes: a.b\n"
     "LanguageCode: eng\n"
     "Text: Hi\n"},
    {"DataBroadcastSelectorAsHexList",
     {0x64, 0x0A, 0x00, 0x05, 0x07, 0x02, 0x01, 0x02, 'e', 'n', 'g', 0x00},
     "DataBroadcastId: Multi protocol encapsulation (0x05)\n"
     "ComponentTag: 7\n"
     "SelectorBytes: 0x01,0x02\n"
     "LanguageCode: eng\n"
     "Text\n"},
    {"DataBroadcastIdMhegBootApplications",
     {0x66, 0x15, 0x01, 0x06,
      0x01, 0x01, 0x00, 0x0B,        // Launch Profile, priority 0, 11 bytes
      0x01, 0x03, 0x05, 0x02, 0xAB,  // network boot: version 5, action 2, info 0xAB
      0x02, 0x02, 0x12, 0x34,        // service boot: association tag 0x1234
      0x09, 0x00,                    // a sub-descriptor that is not shown
      0x05, 0x05, 0xFF, 0x00},       // Baseline Profile, priority 255, no data
     "DataBroadcastId: MHEG-5 UK Profile (0x106)\n"
     "BootableApplications\n"
     "  Application\n"
     "    ApplicationTypeCode: Launch Profile (0x101)\n"
     "    BootPriorityHint: 0\n"
     "    AppSpecificBytes\n"
     "      DataBytes: 0x01,0x03,0x05,0x02,0xAB,0x02,0x02,0x12,0x34,0x09,0x00\n"
     "      SubDescriptors\n"
     "        Descriptor\n"
     "          Tag: NetworkBootDescriptor (1)\n"
     "          Length: 3\n"
     "          NBVersion: 5\n"
     "          NBAction: EngineEvent (2)\n"
     "          NBInfo: 0xAB\n"
     "        Descriptor\n"
     "          Tag: ServiceBootDescriptor (2)\n"
     "          Length: 2\n"
     "          AssociationTag: 4660\n"
     "  Application\n"
     "    ApplicationTypeCode: Baseline Profile (0x505)\n"
     "    BootPriorityHint: 255\n"
     "    AppSpecificBytes\n"
     "      DataBytes\n"
     "      SubDescriptors\n"},
    {"DataBroadcastIdMhpAutoStart",
     {0x66, 0x06, 0x00, 0xF0, 0x00, 0x01, 0x80, 0x10},
     "DataBroadcastId: MHP Object Carousel (0xF0)\n"
     "AutoStartApplications\n"
     "  ApplicationType: 0x0001\n"
     "  ApplicationType: 0x0010\n"},
    {"DataBroadcastIdSystemSoftwareUpdate",
     {0x66, 0x0B, 0x00, 0x0A,
      0x07,                    // OUI_data_length
      0x00, 0x01, 0x5A,        // OUI
      0xF1,                    // update_type 1
      0xE5,                    // update_versioning_flag 1, update_version 5
      0x01, 0x42,              // selector
      0x99},                   // private data after the OUI loop
     "DataBroadcastId: System Software Update service (SSU) (0x0A)\n"
     "system_software_update_info\n"
     "  SoftwareUpdateService\n"
     "    OUI: (NonManufacturerSpecific) 0x00015A\n"
     "    UpdateType: Standard Update Carousel (1)\n"
     "    UpdateVersioningFlag: 1\n"
     "    UpdateVersion: 5\n"
     "    SelectorBytes: 0x42\n"
     "  PrivateBytes: 0x99\n"},
    {"DataBroadcastIdOfAnotherId",
     {0x66, 0x04, 0x01, 0x23, 0xAA, 0xBB},
     "DataBroadcastId: HbbTV Carousel (0x123)\n"
     "SelectorBytes: 0xAA,0xBB\n"},
    {"Pdc",
     {0x69, 0x03, 0xF7, 0xB5, 0x1E},  // 15 June, 20:30
     "PIL: 0x7B51E\n"
     "DateTime: 15/06 20:30\n"},
    {"Ac3WithEveryFlagClear",
     {0x6A, 0x01, 0x00},
     "ComponentTypeFlag: FALSE\n"
     "BsidFlag: FALSE\n"
     "MainidFlag: FALSE\n"
     "AsvcFlag: FALSE\n"
     "Bsid\n"
     "AdditionalInfoBytes\n"},
    {"Ac3WithEveryFlagSet",
     {0x6A, 0x07, 0xF0, 0x42, 0x08, 0x01, 0x02, 0xAA, 0xBB},
     "ComponentTypeFlag: TRUE\n"
     "BsidFlag: TRUE\n"
     "MainidFlag: TRUE\n"
     "AsvcFlag: TRUE\n"
     "ComponentType: AC-3 | Full service | Complete Main (CM) | 2 channel (stereo) (0x42)\n"
     "Bsid: 0x08\n"
     "Mainid: 0x01\n"
     "Asvc: 0x02\n"
     "AdditionalInfoBytes: 0xAA,0xBB\n"},
    {"CellListInWholeDegrees",
     {0x6C, 0x0A, 0x00, 0x01, 0xC0, 0x00, 0x40, 0x00, 0x10, 0x02, 0x00, 0x00},
     "Cell\n"
     "  CellId: 0x0001\n"
     "  CellLatitude: -45\u00B0 (0xC000)\n"
     "  CellLongitude: 90\u00B0 (0x4000)\n"
     "  CellExtentOfLatitude: 0\u00B0 (0x0100)\n"
     "  CellExtentOfLongitude: 2\u00B0 (0x0200)\n"
     "  SubCells\n"},
    {"CellFrequencyLink",
     {0x6D, 0x07, 0x00, 0x02, 0x02, 0xD3, 0x44, 0x40, 0x00},
     "Cell\n"
     "  CellId: 0x0002\n"
     "  Frequency: 474.00000 MHz (47400000)\n"},
    {"ApplicationSignallingWithoutEntries", {0x6F, 0x00}, "Applications\n"},
    {"ApplicationSignalling",
     {0x6F, 0x03, 0x80, 0x10, 0xE5},
     "Applications\n"
     "  AIT\n"
     "    ApplicationType: HbbTV (0x0010)\n"
     "    AIT_VersionNumber: 0x05\n"},
    {"DefaultAuthorityAsCharacters",
     {0x73, 0x09, 'b', 'b', 'c', '.', 'c', 'o', '.', 'u', 'k'},
     "DefaultAuthority: bbc.co.uk\n"},
    {"ContentIdentifierCarriedAndReferenced",
     {0x76, 0x09, 0x04, 0x04, '/', 'a', 'b', 'c', 0x09, 0x00, 0x12},
     "CRID\n"
     "  Type: Event (0x01)\n"
     "  Location: 0x00\n"
     "  CridBytes: /abc\n"
     "CRID\n"
     "  Type: Series (0x02)\n"
     "  Location: 0x01\n"
     "  CridReference: 0x12\n"},
    {"EnhancedAc3FlagsOnly",
     {0x7A, 0x02, 0xA5, 0x10},
     "ComponentTypeFlag: TRUE\n"
     "BsidFlag: FALSE\n"
     "MainidFlag: TRUE\n"
     "AsvcFlag: FALSE\n"
     "MixInfoExistsFlag: FALSE\n"
     "Substream1Flag: TRUE\n"
     "Substream2Flag: FALSE\n"
     "Substream3Flag: TRUE\n"
     "AdditionalBytes\n"},
    {"DtsSampleRateInThousands",
     {0x7B, 0x05, 0xD1, 0x47, 0x87, 0xD0, 0x0C},  // 48 kHz, 128 kbit/s, 15 blocks, 1000 bytes
     "SampleRate: 48.000 Hz (0x0D)\n"
     "BitRate: 128.000 kbps (0x05)\n"
     "nBlks: 15\n"
     "fSize: 1000\n"
     "SurroundMode: User defined (1)\n"
     "lfeFlag: TRUE\n"
     "ExtendedSurroundFlag: 0\n"
     "AdditionalBytes\n"},
    {"AacWithoutType",
     {0x7C, 0x01, 0x58},
     "profile_and_level: HE-AAC v1 profile, level 2 (0x58)\n"
     "TypeFlag: FALSE\n"
     "AAC_type\n"
     "AdditionalBytes\n"},
    {"AacWithType",
     {0x7C, 0x04, 0x58, 0x80, 0x03, 0xAA},
     "profile_and_level: HE-AAC v1 profile, level 2 (0x58)\n"
     "TypeFlag: TRUE\n"
     "AAC_type: HE-AAC audio, stereo (0x03)\n"
     "AdditionalBytes: 0xAA\n"},
    {"FtaContentManagementNotSpecified",
     {0x7E, 0x01, 0xFA},  // user_defined 1, do_not_scramble 1, remote access 1
     "ContentManagementState: Not Specified\n"
     "UserDefined: 1\n"
     "DoNotScrambleFlag: 1\n"
     "ControlRemoteAccessOverInternet: Internet Redistribution enabled to managed domain (0x1)\n"
     "DoNotApplyRevocationFlag: 0\n"},
    {"FtaContentManagementFreeAccess",
     {0x7E, 0x01, 0x71},  // do_not_scramble 0, remote access 0, do_not_apply_revocation 1
     "ContentManagementState: Free Access EPN\n"
     "UserDefined: 0\n"
     "DoNotScrambleFlag: 0\n"
     "ControlRemoteAccessOverInternet: Internet Redistribution enabled (0x0)\n"
     "DoNotApplyRevocationFlag: 1\n"},
};

// Makes one test of each table entry, so a new case needs only a new entry. caseName turns the
// entry's name into the last part of the test's name, as in
// Cases/DvbDescriptorWriters.Content/Pdc, which can be given to a test filter to run one case
// alone. GoogleTest therefore needs the names to be unique within the table, not empty, and made
// of letters, digits and underscores only. A failing case is also printed by name, through
// PrintTo, rather than as a dump of its bytes. ValuesIn takes its own copy of the entries.
INSTANTIATE_TEST_SUITE_P(Cases, DvbDescriptorWriters, ::testing::ValuesIn(kDvbCases), caseName);

}  // namespace
}  // namespace orv::testing
