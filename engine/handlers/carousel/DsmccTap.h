#pragma once

// A DSM-CC tap (id, use, association_tag, selector), as carried by a BIOP ModuleInfo, a ConnBinder,
// a ServiceGatewayInfo and a stream message. A DsmccTap is a view into the message bytes; a
// StoredTap owns a copy (the taps kept by a stream object).

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/handlers/carousel/CarouselBytes.h"

namespace orv {

// Tap uses the carousel acts on.
inline constexpr uint16_t kTapStrStatusAndEventUse = 0x0C;
inline constexpr uint16_t kTapStrEventUse = 0x0D;
inline constexpr uint16_t kTapBiopDeliveryParaUse = 0x16;
inline constexpr uint16_t kTapBiopObjectUse = 0x17;

struct DsmccTap {
    static constexpr uint32_t kFixedBytes = 7;

    uint16_t id = 0;
    uint16_t use = 0;
    uint16_t associationTag = 0;
    uint8_t selectorLength = 0;
    // The selector bytes, when selector_length is not 0 and they fit; else empty.
    dsmcc::ByteSpan selector{};

    // 7 + selector_length: how far a tap followed by another reaches.
    uint32_t length() const { return kFixedBytes + selectorLength; }
};

// The tap at the start of bytes. Strict: none below 7 bytes or when 7 + selector_length exceeds
// them. Lenient (BIOP ModuleInfo): only the 7 fixed bytes must fit; a selector that does not fit
// reads as none.
std::optional<DsmccTap> readTap(dsmcc::ByteSpan bytes, bool strict = true);

struct StoredTap {
    uint16_t id = 0;
    uint16_t use = 0;
    uint16_t associationTag = 0;
    std::vector<uint8_t> selector;

    static StoredTap copyOf(const DsmccTap& tap);
    DsmccTap view() const;
};

}  // namespace orv
