/*
 * Types a descriptor as system clock. Integer and exponent are handed out separately and unscaled,
 * so combining them into an accuracy is left to the caller.
 */
#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// 0x0B system_clock_descriptor (ISO/IEC 13818-1).
class SystemClockDescriptor : public DescriptorAccessor {
public:
    explicit SystemClockDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::SystemClock, context) {}

    bool getExternalClockReferenceIndicator() const;
    uint8_t getClockAccuracyInteger() const;
    uint8_t getClockAccuracyExponent() const;
};

}  // namespace orv
