/*
 * Types a descriptor as multiplex buffer utilisation. The getters are independent reads through
 * the base, so the bounds are returned whatever the valid flag says, and callers must check it
 * themselves.
 */
#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// 0x0C multiplex_buffer_utilization_descriptor (ISO/IEC 13818-1).
class MultiplexBufferUtilisationDescriptor : public DescriptorAccessor {
public:
    explicit MultiplexBufferUtilisationDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::MultiplexBufferUtilisation, context) {}

    bool getBoundValidFlag() const;
    uint16_t getLtwOffsetLowerBound() const;
    uint16_t getLtwOffsetUpperBound() const;
};

}  // namespace orv
