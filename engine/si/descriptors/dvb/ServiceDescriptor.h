#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

class DvbString;

// 0x48 service_descriptor (EN 300 468): service_type, then the provider name and the service
// name, each led by its length byte.
class ServiceDescriptor : public DescriptorAccessor {
public:
    explicit ServiceDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::Service, context) {}

    // L >= 3.
    uint8_t getServiceType() const { return static_cast<uint8_t>(field(3, 16, 8)); }
    // Null unless service_provider_name_length + 4 <= L.
    DvbString* getServiceProviderName() const;
    // Null unless its length byte and all its bytes fit.
    DvbString* getServiceName() const;
};

}  // namespace orv
