#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

class DvbString;

// 0x47 bouquet_name_descriptor (EN 300 468).
class BouquetNameDescriptor : public DescriptorAccessor {
public:
    explicit BouquetNameDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::BouquetName, context) {}

    // The name over bytes 2 to the end; null unless L >= 3.
    DvbString* getBouquetName() const;
};

}  // namespace orv
