#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

class DvbString;

// 0x50 component_descriptor (EN 300 468).
class ComponentDescriptor : public DescriptorAccessor {
public:
    explicit ComponentDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::Component, context) {}

    // L >= 8 for these four. stream_content is the low four bits of byte 2.
    uint8_t getStreamContent() const { return static_cast<uint8_t>(field(8, 20, 4)); }
    uint8_t getComponentType() const { return static_cast<uint8_t>(field(8, 24, 8)); }
    uint8_t getComponentTag() const { return static_cast<uint8_t>(field(8, 32, 8)); }
    // Copies the language code: 0, or -1 when L < 8.
    int getLanguage(char* code) const;
    // The text over bytes 8 to the end; null unless L >= 9.
    DvbString* getText() const;
};

}  // namespace orv
