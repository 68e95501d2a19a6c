#pragma once

#include "engine/si/descriptors/dvb/TeletextDescriptor.h"

namespace orv {

// 0x46 VBI_teletext_descriptor (EN 300 468): laid out and read as the teletext_descriptor.
class VBITeletextDescriptor : public TeletextDescriptor {
public:
    explicit VBITeletextDescriptor(const DescriptorContext* context = nullptr)
        : TeletextDescriptor(DescriptorKind::VBITeletext, context) {}
};

}  // namespace orv
