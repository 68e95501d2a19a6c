#pragma once

// The kinds of DVB text field the rules check, with the receiver-profile length limit of each
// (in DvbString::getTextLength units) and whether an empty field is a finding. Data only.

#include <array>
#include <cstdint>

namespace orv {

enum DvbTextKind : int32_t {
    kTextNoField = 0,
    kTextRegionName = 1,
    kTextGuidanceText = 2,
    kTextPromotionalMessage = 3,
    kTextMessageText = 4,
    kTextDataBroadcastText = 5,
    kTextComponentText = 6,
    kTextEventText = 7,
    kTextEventName = 8,
    kTextShortServiceName = 9,
    kTextServiceName = 10,
    kTextPreferredName = 11,
    kTextServiceProviderName = 12,
    kTextNetworkName = 13,
    kTextBouquetName = 14,
};

struct DvbTextKindRow {
    int32_t kind;
    uint16_t limit;
    bool emptyIsFinding;
};

// Indexed by kind; any kind outside 1 to 14 is read as row 0.
inline constexpr std::array<DvbTextKindRow, 15> kDvbTextKinds{{
    {kTextNoField, 65535, false},
    {kTextRegionName, 32, true},
    {kTextGuidanceText, 75, true},
    {kTextPromotionalMessage, 200, true},
    {kTextMessageText, 200, true},
    {kTextDataBroadcastText, 200, false},
    {kTextComponentText, 40, false},
    {kTextEventText, 200, true},
    {kTextEventName, 40, true},
    {kTextShortServiceName, 8, true},
    {kTextServiceName, 32, true},
    {kTextPreferredName, 8, true},
    {kTextServiceProviderName, 20, false},
    {kTextNetworkName, 24, true},
    {kTextBouquetName, 25, true},
}};

// Names of the character-set kinds of DvbString::getCharacterSet for the illegal-codes finding,
// indexed by kind; kind 2 takes the ISO/IEC 8859 part number.
inline constexpr std::array<const char*, 9> kCharacterSetNames{
    "reserved", "ISO 6937", "ISO 8859-%d", "ISO 10646-1", "Korean", "Simplified Chinese", "Traditional Chinese",
    "ISO 10646-1 UTF-8", "Compressed",
};

}  // namespace orv
