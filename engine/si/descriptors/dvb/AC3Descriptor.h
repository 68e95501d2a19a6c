#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// 0x6A AC-3_descriptor (EN 300 468 Annex D): four flags, then the optional component_type, bsid,
// mainid and asvc bytes (each present when its flag is set, in that order), then additional_info.
// Every getter needs L >= 3.
class AC3Descriptor : public DescriptorAccessor {
public:
    explicit AC3Descriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::AC3, context) {}

    bool getComponentTypeFlag() const { return flag(3, 16); }
    bool getBsidFlag() const { return flag(3, 17); }
    bool getMainidFlag() const { return flag(3, 18); }
    bool getAsvcFlag() const { return flag(3, 19); }
    // Each only when its flag is set and its byte lies inside the descriptor; else 0.
    uint8_t getComponentType() const { return optionalByte(0); }
    uint8_t getBsid() const { return optionalByte(1); }
    uint8_t getMainid() const { return optionalByte(2); }
    uint8_t getAsvc() const { return optionalByte(3); }
    // The bytes after the optional fields; null and 0 when none.
    const uint8_t* getAdditionalInfo(uint16_t& length) const;

private:
    // The optional field `index` (0 component_type .. 3 asvc).
    uint8_t optionalByte(unsigned index) const;
    // The offset of optional field `index` (4 = the end of the optional fields).
    size_t optionalOffset(unsigned index) const;
};

}  // namespace orv
