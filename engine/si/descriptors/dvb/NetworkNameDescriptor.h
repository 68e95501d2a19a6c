#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

class DvbString;

// 0x40 network_name_descriptor (EN 300 468).
class NetworkNameDescriptor : public DescriptorAccessor {
public:
    explicit NetworkNameDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::NetworkName, context) {}

    // The name over bytes 2 to the end (an empty text for descriptor_length 0); null when L < 2.
    DvbString* getNetworkName() const;
};

}  // namespace orv
