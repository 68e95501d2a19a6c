#pragma once

#include "engine/si/descriptors/dvb/MultilingualNetworkNameDescriptor.h"

namespace orv {

// 0x5C multilingual_bouquet_name_descriptor (EN 300 468): laid out and read as the
// multilingual_network_name_descriptor.
class MultilingualBouquetNameDescriptor : public MultilingualNetworkNameDescriptor {
public:
    explicit MultilingualBouquetNameDescriptor(const DescriptorContext* context = nullptr)
        : MultilingualNetworkNameDescriptor(DescriptorKind::MultilingualBouquetName, context) {}
};

}  // namespace orv
