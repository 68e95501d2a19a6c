/*
 * Answers yes-or-no and classification questions about broadcast identifiers by comparing them
 * with constant range lists or fixed bounds. The list-based checks go through inRanges for a
 * single value or inPairRanges for two values that belong together, and the letter-code checks go
 * through threeLettersBetween. No method keeps state or changes the object, so calls may come in
 * any order and the same input gives the same answer.
 */
#include "engine/si/registry/DvbRegistry.h"

#include "engine/si/registry/tables/RegistryLists.h"

namespace orv {
namespace {

// Scans the list from the start until a range holds the value. Both ends count as inside, so a
// single value is a range whose first and last are equal. The order of the ranges does not matter,
// and an empty list gives false. Narrower ids widen to 32 bits without changing value.
bool inRanges(std::span<const CodeRange> ranges, std::uint32_t value)
{
    for (const CodeRange& range : ranges) {
        if (value >= range.first && value <= range.last) {
            return true;
        }
    }
    return false;
}

// Both values must fit the same row. A first value that fits one row and a second that fits
// another do not make a match, which is why two separate calls to inRanges could not replace this.
bool inPairRanges(std::span<const PairRange> ranges, std::uint8_t first, std::uint8_t second)
{
    for (const PairRange& range : ranges) {
        if (first >= range.firstLow && first <= range.firstHigh && second >= range.secondLow &&
            second <= range.secondHigh) {
            return true;
        }
    }
    return false;
}

// Looks at the first three bytes and ignores the rest, so a longer code passes when it starts with
// three fitting letters.
bool threeLettersBetween(std::span<const std::uint8_t> code, std::uint8_t low, std::uint8_t high)
{
    // Keeps the loop below from reading past the end of a short or empty code.
    if (code.size() < 3) {
        return false;
    }
    for (std::size_t i = 0; i < 3; ++i) {
        if (code[i] < low || code[i] > high) {
            return false;
        }
    }
    return true;
}

// Views the characters as unsigned bytes without copying, so the text must outlive the span.
// Unsigned values also make characters above 0x7F compare as large numbers, which fall outside
// both letter ranges.
std::span<const std::uint8_t> bytesOf(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

} // namespace

bool DvbRegistry::isZero(std::uint32_t value) const
{
    return value == 0;
}

bool DvbRegistry::isKnownPrivateDataSpecifier(std::uint32_t privateDataSpecifier) const
{
    return inRanges(kKnownPrivateDataSpecifiers, privateDataSpecifier);
}

bool DvbRegistry::isRegisteredFormatIdentifier(std::uint32_t formatIdentifier) const
{
    return inRanges(kRegisteredFormatIdentifiers, formatIdentifier);
}

bool DvbRegistry::isBelow18(std::uint8_t value) const
{
    return value < 18;
}

bool DvbRegistry::isBelow15(std::uint8_t value) const
{
    return value < 15;
}

bool DvbRegistry::isOne(std::uint8_t value) const
{
    return value == 1;
}

bool DvbRegistry::isInRange1To67Or127(std::uint8_t value) const
{
    return (value >= 1 && value <= 67) || value == 127;
}

bool DvbRegistry::isInRange1To17Or22To30(std::uint8_t value) const
{
    return (value >= 1 && value <= 17) || (value >= 22 && value <= 30);
}

bool DvbRegistry::isKnownOriginalNetworkId(std::uint16_t originalNetworkId) const
{
    return inRanges(kKnownOriginalNetworkIds, originalNetworkId);
}

bool DvbRegistry::isKnownDataBroadcastId(std::uint16_t dataBroadcastId) const
{
    return inRanges(kKnownDataBroadcastIds, dataBroadcastId);
}

bool DvbRegistry::isValidNetworkId(std::uint16_t networkId) const
{
    return networkId >= 0x0001 && networkId <= 0x7FFF;
}

bool DvbRegistry::isKnownCASystemId(std::uint16_t caSystemId) const
{
    return inRanges(kKnownCaSystemIds, caSystemId);
}

// The order of the tests matters, because each later test relies on the values already sorted out.
// For example 0xFF01 would also pass the 0xA001 test, so it has to be caught first. 0x200E gives
// 2, while its neighbours 0x200D and 0x200F fall through to 1.
int DvbRegistry::networkIdClass(std::uint16_t networkId) const
{
    if (networkId == 0x0000 || networkId >= 0xFF01) {
        return 0;
    }
    if (networkId <= 0x2000) {
        return 3;
    }
    if (networkId == 0x200E || networkId >= 0xA001) {
        return 2;
    }
    return 1;
}

int DvbRegistry::networkIdRange(std::uint16_t networkId) const
{
    if (networkId < 0x3001 || networkId > 0x3600) {
        return 0;
    }
    // Subtracting 0x3001 rather than 0x3000 makes each block end on a round value: 0x3100 gives
    // 0xFF / 0x100 + 1 = 1, 0x3101 gives 2 and 0x3600 gives 6.
    return (networkId - 0x3001) / 0x100 + 1;
}

bool DvbRegistry::isCountryNetworkId(std::uint16_t networkId) const
{
    return networkId == 0x001D || networkId == 0x217C || networkId == 0x233A;
}

bool DvbRegistry::isKnownNetworkId(std::uint16_t networkId) const
{
    return inRanges(kKnownNetworkIds, networkId);
}

bool DvbRegistry::isPrivateUseNetworkId(std::uint16_t networkId) const
{
    return networkId >= 0xFF01;
}

bool DvbRegistry::reserved17() const
{
    return false;
}

bool DvbRegistry::isValidComponentType(std::uint8_t streamContent,
                                       std::uint8_t componentType) const
{
    return inPairRanges(kValidComponentTypes, streamContent, componentType);
}

bool DvbRegistry::isValidContentNibbles(std::uint8_t level1, std::uint8_t level2) const
{
    return inPairRanges(kValidContentNibbles, level1, level2);
}

bool DvbRegistry::isUserDefinedComponentType(std::uint8_t streamContent,
                                             std::uint8_t componentType) const
{
    return inPairRanges(kUserDefinedComponentTypes, streamContent, componentType);
}

bool DvbRegistry::isValidMpeg4AudioProfile(std::uint8_t profileAndLevel) const
{
    return inRanges(kValidMpeg4AudioProfiles, profileAndLevel);
}

bool DvbRegistry::isLanguageCode(std::span<const std::uint8_t> code) const
{
    return threeLettersBetween(code, 'a', 'z');
}

bool DvbRegistry::isLanguageCode(std::string_view code) const
{
    return isLanguageCode(bytesOf(code));
}

bool DvbRegistry::isCountryCode(std::span<const std::uint8_t> code) const
{
    return threeLettersBetween(code, 'A', 'Z');
}

bool DvbRegistry::isCountryCode(std::string_view code) const
{
    return isCountryCode(bytesOf(code));
}

std::unique_ptr<DvbRegistry> newDvbRegistry()
{
    return std::make_unique<DvbRegistry>();
}

} // namespace orv
