#pragma once

#include "engine/si/descriptors/dvb/FixedEntryLoopDescriptor.h"

namespace orv {

// 0x41 service_list_descriptor (EN 300 468): 3-byte entries of service_id and service_type.
class ServiceListDescriptor : public FixedEntryLoopDescriptor {
public:
    explicit ServiceListDescriptor(const DescriptorContext* context = nullptr)
        : FixedEntryLoopDescriptor(DescriptorKind::ServiceList, context, 2, 3) {}

    // service_type of the first entry listing serviceId: 0, or -1 when none does or L < 5.
    int lookupServiceType(uint16_t serviceId, uint8_t& serviceType) const;
    uint16_t getServiceId() const { return static_cast<uint16_t>(entryField(0, 16)); }
    uint8_t getServiceType() const { return static_cast<uint8_t>(entryField(16, 8)); }
};

}  // namespace orv
