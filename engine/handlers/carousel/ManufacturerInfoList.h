#pragma once

// The manufacturer records in the user info of an over-air download ServiceGatewayInfo: tag 0xE0,
// a 16-bit length, manufacturerId (24 bits), versionId (32 bits) and length - 7 specific bytes.

#include <cstdint>
#include <vector>

#include "engine/handlers/carousel/CarouselBytes.h"

namespace orv {

struct ManufacturerRecord {
    uint32_t manufacturerId = 0;  // 24 bits
    uint32_t versionId = 0;
    dsmcc::ByteSpan data{};       // the length - 7 manufacturer-specific bytes
};

class ManufacturerInfoList {
public:
    static constexpr uint8_t kRecordTag = 0xE0;
    static constexpr uint32_t kMinimumBytes = 10;
    static constexpr uint16_t kMinimumRecordLength = 7;

    // The records in order. Empty below 10 bytes or when any record does not start with 0xE0; a
    // record whose length is below 7 or runs past the end ends the list before it.
    static std::vector<ManufacturerRecord> parse(dsmcc::ByteSpan bytes);
};

}  // namespace orv
