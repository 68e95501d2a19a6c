#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace orv {

// Tells allocated identifier values from unallocated, reserved or malformed ones, for the
// compliance rules and the network classification: the DVB registry allocations (ETSI
// TS 101 162), registered format identifiers, EN 300 468 code points and a few fixed value
// ranges. Stateless; each user may make its own.
class DvbRegistry {
public:
    bool isZero(std::uint32_t value) const;
    bool isKnownPrivateDataSpecifier(std::uint32_t privateDataSpecifier) const;
    bool isRegisteredFormatIdentifier(std::uint32_t formatIdentifier) const;
    bool isBelow18(std::uint8_t value) const;
    bool isBelow15(std::uint8_t value) const;
    bool isOne(std::uint8_t value) const;
    bool isInRange1To67Or127(std::uint8_t value) const;
    bool isInRange1To17Or22To30(std::uint8_t value) const;
    bool isKnownOriginalNetworkId(std::uint16_t originalNetworkId) const;
    bool isKnownDataBroadcastId(std::uint16_t dataBroadcastId) const;
    // 0x0001 to 0x7FFF.
    bool isValidNetworkId(std::uint16_t networkId) const;
    bool isKnownCASystemId(std::uint16_t caSystemId) const;
    // 3 for 0x0001-0x2000; 1 for 0x2001-0xA000 except 0x200E; 2 for 0x200E and
    // 0xA001-0xFF00; 0 for 0x0000 and 0xFF01-0xFFFF.
    int networkIdClass(std::uint16_t networkId) const;
    // 1 to 6 for the blocks of 256 from 0x3001-0x3100 up to 0x3501-0x3600, else 0.
    int networkIdRange(std::uint16_t networkId) const;
    // 0x001D, 0x217C or 0x233A.
    bool isCountryNetworkId(std::uint16_t networkId) const;
    bool isKnownNetworkId(std::uint16_t networkId) const;
    // 0xFF01 to 0xFFFF.
    bool isPrivateUseNetworkId(std::uint16_t networkId) const;
    bool reserved17() const;
    bool isValidComponentType(std::uint8_t streamContent, std::uint8_t componentType) const;
    bool isValidContentNibbles(std::uint8_t level1, std::uint8_t level2) const;
    bool isUserDefinedComponentType(std::uint8_t streamContent, std::uint8_t componentType) const;
    bool isValidMpeg4AudioProfile(std::uint8_t profileAndLevel) const;
    // Three lower-case letters 'a'-'z' (ISO 639-2); false when fewer than three bytes.
    bool isLanguageCode(std::span<const std::uint8_t> code) const;
    bool isLanguageCode(std::string_view code) const;
    // Three upper-case letters 'A'-'Z' (ISO 3166); false when fewer than three bytes.
    bool isCountryCode(std::span<const std::uint8_t> code) const;
    bool isCountryCode(std::string_view code) const;
};

std::unique_ptr<DvbRegistry> newDvbRegistry();

} // namespace orv
