#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// 0x52 stream_identifier_descriptor (EN 300 468).
class StreamIdentifierDescriptor : public DescriptorAccessor {
public:
    explicit StreamIdentifierDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::StreamIdentifier, context) {}

    // component_tag, only when L is exactly 3; otherwise -1.
    int getComponentTag() const;
};

}  // namespace orv
