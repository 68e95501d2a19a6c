#pragma once

#include <span>

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// The private data structure at the end of a metadata_descriptor, over the private data bytes.
// Byte 0 holds a four-bit value and two flags; flag F (bit 0) clear means a count (byte 2) of
// 16-bit entries follows from byte 3; then a length-prefixed byte run (at byte 1 when F is set,
// else after the entries) and the bytes after it.
class MetaDataPrivateStructure {
public:
    void aim(std::span<const uint8_t> bytes) { bytes_ = bytes; }

    uint8_t getHighNibble() const;
    bool getBit1() const;
    bool getFlagF() const;
    // Byte 2, when F is clear and at least three bytes are there; else 0.
    uint8_t getCount() const;
    // Entry i; 0 unless i < count and the entry lies inside the bytes.
    uint16_t getEntry(uint16_t index) const;
    // The length-prefixed run; null and 0 when it does not fit.
    const uint8_t* getRun(uint16_t& length) const;
    // The bytes after that run; null and 0 when none.
    const uint8_t* getRest(uint16_t& length) const;

private:
    // Offset of the length byte of the run.
    size_t runOffset() const;

    std::span<const uint8_t> bytes_{};
};

// 0x26 metadata_descriptor (ISO/IEC 13818-1). The fixed part and the positions of the optional
// fields are read once, in field order, when the accessor is aimed (only when L >= 7; each field
// only where it lies inside the descriptor).
class MetaDataDescriptor : public DescriptorAccessor {
public:
    explicit MetaDataDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::MetaData, context) {}

    uint16_t getMetadataApplicationFormat() const { return layout_.applicationFormat; }
    uint32_t getMetadataApplicationFormatIdentifier() const { return layout_.applicationFormatIdentifier; }
    uint8_t getMetadataFormat() const { return layout_.format; }
    uint32_t getMetadataFormatIdentifier() const { return layout_.formatIdentifier; }
    uint8_t getMetadataServiceId() const { return layout_.serviceId; }
    uint8_t getDecoderConfigFlags() const { return layout_.decoderConfigFlags; }
    bool getDsmccFlag() const { return layout_.dsmccFlag; }
    // DSM-CC_flag 1.
    const uint8_t* getServiceIdentificationRecord(uint16_t& length) const { return run(layout_.serviceIdentification, length); }
    // decoder_config_flags 1.
    const uint8_t* getDecoderConfig(uint16_t& length) const { return run(layout_.decoderConfig, length); }
    // decoder_config_flags 3.
    const uint8_t* getDecConfigIdentificationRecord(uint16_t& length) const { return run(layout_.decConfigIdentification, length); }
    // decoder_config_flags 4.
    uint8_t getDecoderConfigMetadataServiceId() const { return layout_.decoderConfigServiceId; }
    // The bytes after the optional fields (reserved_data skipped for flags 5 and 6).
    const uint8_t* getPrivateData(uint16_t& length) const { return run(layout_.privateData, length); }
    // The private data structure; null when no private byte is there. Valid until this getter is
    // called again on an accessor of this type.
    const MetaDataPrivateStructure* getPrivateStructure();

protected:
    void onAim() override;

private:
    struct Layout {
        uint16_t applicationFormat = 0;
        uint32_t applicationFormatIdentifier = 0;
        uint8_t format = 0;
        uint32_t formatIdentifier = 0;
        uint8_t serviceId = 0;
        uint8_t decoderConfigFlags = 0;
        bool dsmccFlag = false;
        std::span<const uint8_t> serviceIdentification{};
        std::span<const uint8_t> decoderConfig{};
        std::span<const uint8_t> decConfigIdentification{};
        uint8_t decoderConfigServiceId = 0;
        std::span<const uint8_t> privateData{};
    };

    static const uint8_t* run(std::span<const uint8_t> bytes, uint16_t& length);

    Layout layout_;
    MetaDataPrivateStructure privateStructure_;
};

}  // namespace orv
