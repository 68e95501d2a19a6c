/*
 * Types a descriptor as smoothing buffer; both getters read through the base on demand and need
 * the whole eight bytes, so neither works on a shorter one.
 */
#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// 0x10 smoothing_buffer_descriptor (ISO/IEC 13818-1).
class SmoothingBufferDescriptor : public DescriptorAccessor {
public:
    explicit SmoothingBufferDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::SmoothingBuffer, context) {}

    uint32_t getSbLeakRate() const;
    uint32_t getSbSize() const;
};

}  // namespace orv
