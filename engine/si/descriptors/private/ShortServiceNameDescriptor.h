#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

class DvbString;

// 0x87 short_service_name_descriptor (UK D-Book, private_data_specifier 0x233A).
class ShortServiceNameDescriptor : public DescriptorAccessor {
public:
    explicit ShortServiceNameDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::ShortServiceName, context) {}

    // The name over bytes 2 to the end; null when L < 2.
    DvbString* getName() const;
};

}  // namespace orv
