#pragma once

#include "engine/si/descriptors/dvb/MultilingualTextLoopDescriptor.h"

namespace orv {

// 0x5E multilingual_component_descriptor (EN 300 468): component_tag, then from byte 3 entries of
// ISO_639_language_code, text_description_length and the text.
class MultilingualComponentDescriptor : public MultilingualTextLoopDescriptor {
public:
    explicit MultilingualComponentDescriptor(const DescriptorContext* context = nullptr)
        : MultilingualTextLoopDescriptor(DescriptorKind::MultilingualComponent, context, 3) {}

    // L >= 3.
    uint8_t getComponentTag() const { return static_cast<uint8_t>(field(3, 16, 8)); }
    // The entry's text; null when no entry is left or the text does not fit.
    DvbString* getText() const { return entryText(); }
};

}  // namespace orv
