// The "Content" of the EN 300 468 descriptors with tags 0x40 to 0x58 in the SI tree: one case per
// descriptor kind and per variant of its structure, with the number formats pinned (frequencies,
// orbital positions, symbol rates, ages, time offsets).

#include <gtest/gtest.h>

#include "tests/reports/writers/descriptors/ContentOutline.h"

namespace orv::testing {
namespace {

class DvbDescriptorWriters : public ::testing::TestWithParam<ContentCase> {};

TEST_P(DvbDescriptorWriters, Content) {
    const ContentCase& c = GetParam();
    EXPECT_EQ(contentOutline(c.bytes, c.specifier), c.expected);
}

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
};

INSTANTIATE_TEST_SUITE_P(Cases, DvbDescriptorWriters, ::testing::ValuesIn(kDvbCases), caseName);

}  // namespace
}  // namespace orv::testing
