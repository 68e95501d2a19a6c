/*
 * Reads the two 16-bit references at bytes 2 and 4, each with its own length check: a descriptor
 * of 4 or 5 bytes still gives the service id but not the event id.
 */
#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// 0x4F time_shifted_event_descriptor (EN 300 468).
class TimeShiftedEventDescriptor : public DescriptorAccessor {
public:
    explicit TimeShiftedEventDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::TimeShiftedEvent, context) {}

    // L >= 4.
    uint16_t getReferenceServiceId() const { return static_cast<uint16_t>(field(4, 16, 16)); }
    // L >= 6.
    uint16_t getReferenceEventId() const { return static_cast<uint16_t>(field(6, 32, 16)); }
};

}  // namespace orv
