#pragma once

#include <span>

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// 0x25 metadata_pointer_descriptor (ISO/IEC 13818-1). Its optional fields move the later ones, so
// the layout is worked out (through one bounded reader, in field order) when the accessor is
// aimed; every getter gives its default when its field is absent or does not fit. Nothing is
// read unless L >= 7.
class MetaDataPointerDescriptor : public DescriptorAccessor {
public:
    explicit MetaDataPointerDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::MetaDataPointer, context) {}

    uint16_t getMetadataApplicationFormat() const { return layout_.applicationFormat; }
    // Only when the format is 0xFFFF.
    uint32_t getMetadataApplicationFormatIdentifier() const { return layout_.applicationFormatIdentifier; }
    uint8_t getMetadataFormat() const { return layout_.format; }
    // Only when metadata_format is 0xFF.
    uint32_t getMetadataFormatIdentifier() const { return layout_.formatIdentifier; }
    uint8_t getMetadataServiceId() const { return layout_.serviceId; }
    bool getMetadataLocatorRecordFlag() const { return layout_.locatorRecordFlag; }
    uint8_t getMpegCarriageFlags() const { return layout_.carriageFlags; }
    // Only when the flag is set.
    const uint8_t* getMetadataLocatorRecord(uint16_t& length) const { return run(layout_.locatorRecord, length); }
    // Only when MPEG_carriage_flags is 0, 1 or 2.
    uint16_t getProgramNumber() const { return layout_.programNumber; }
    // Only when MPEG_carriage_flags is 1.
    uint16_t getTransportStreamLocation() const { return layout_.transportStreamLocation; }
    uint16_t getTransportStreamId() const { return layout_.transportStreamId; }
    // The bytes after the optional fields.
    const uint8_t* getPrivateData(uint16_t& length) const { return run(layout_.privateData, length); }

protected:
    void onAim() override;

private:
    struct Layout {
        uint16_t applicationFormat = 0;
        uint32_t applicationFormatIdentifier = 0;
        uint8_t format = 0;
        uint32_t formatIdentifier = 0;
        uint8_t serviceId = 0;
        bool locatorRecordFlag = false;
        uint8_t carriageFlags = 0;
        std::span<const uint8_t> locatorRecord{};
        uint16_t programNumber = 0;
        uint16_t transportStreamLocation = 0;
        uint16_t transportStreamId = 0;
        std::span<const uint8_t> privateData{};
    };

    static const uint8_t* run(std::span<const uint8_t> bytes, uint16_t& length);

    Layout layout_;
};

}  // namespace orv
