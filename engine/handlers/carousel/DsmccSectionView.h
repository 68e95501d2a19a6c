#pragma once

// One section of a carousel PID as the section worker hands it to its listeners: the header fields
// and the payload between the 8-byte long-form header and the 4-byte CRC_32.

#include <cstdint>

#include "engine/core/filters/SectionAccessor.h"
#include "engine/handlers/carousel/CarouselBytes.h"

namespace orv {

class DsmccSectionView {
public:
    static constexpr uint32_t kHeaderBytes = 8;
    static constexpr uint32_t kCrcBytes = 4;

    // 0; -1 when there is no section.
    int set(const SectionAccessor* section)
    {
        section_ = section;
        return section_ != nullptr ? 0 : -1;
    }

    uint8_t getTableId() const { return section_ ? section_->getTableId() : 0; }
    uint16_t getTableIdExtension() const { return section_ ? section_->getTableIdExtension() : 0; }
    uint8_t getVersionNumber() const { return section_ ? section_->getVersionNumber() : 0; }
    uint16_t getPid() const { return section_ ? section_->getPid() : 0x1FFF; }
    // The section's CRC_32 checked (or it has none).
    bool crcChecked() const { return section_ != nullptr && section_->getFlag() == 1; }
    // The whole section.
    dsmcc::ByteSpan getBytes() const
    {
        uint32_t length = 0;
        const uint8_t* bytes = section_ ? section_->getBytes(length) : nullptr;
        return bytes ? dsmcc::ByteSpan(bytes, length) : dsmcc::ByteSpan();
    }
    // The bytes after the 8-byte header without the CRC_32; empty for a section shorter than 12
    // bytes.
    dsmcc::ByteSpan getPayload() const
    {
        const dsmcc::ByteSpan all = getBytes();
        if (all.size() < kHeaderBytes + kCrcBytes)
            return {};
        return all.subspan(kHeaderBytes, all.size() - kHeaderBytes - kCrcBytes);
    }

private:
    const SectionAccessor* section_ = nullptr;
};

}  // namespace orv
