#pragma once

// The compatibilityDescriptor() of ISO/IEC 13818-6 (DSI, DII, GroupInfoIndication groups): its
// 16-bit length, the descriptor count and the entries (type, specifier, model, version; the
// sub-descriptors are not decoded).

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/handlers/carousel/CarouselBytes.h"

namespace orv {

struct CompatibilityEntry {
    uint8_t descriptorType = 0;
    uint8_t descriptorLength = 0;
    uint8_t specifierType = 0;
    uint32_t specifierData = 0;  // 24 bits
    uint16_t model = 0;
    uint16_t version = 0;
    uint8_t subDescriptorCount = 0;
};

class CompatibilityDescriptor {
public:
    static constexpr uint32_t kEntryFixedBytes = 11;

    // None below 4 bytes.
    static std::optional<CompatibilityDescriptor> parse(dsmcc::ByteSpan bytes);

    // 0 when compatibilityDescriptorLength is below 2.
    uint16_t getDescriptorCount() const { return descriptorCount_; }
    // compatibilityDescriptorLength + 2: how far the descriptor reaches.
    uint32_t getTotalLength() const { return uint32_t(length_) + 2; }
    // The entries whose 11 bytes lie inside the descriptor, at most descriptorCount.
    std::vector<CompatibilityEntry> getEntries() const;

private:
    dsmcc::ByteSpan bytes_{};
    uint16_t length_ = 0;
    uint16_t descriptorCount_ = 0;
};

}  // namespace orv
