#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// 0x04 hierarchy_descriptor (ISO/IEC 13818-1). Every field needs L >= 6; the three indexes are the
// low six bits of their bytes.
class HierarchyDescriptor : public DescriptorAccessor {
public:
    explicit HierarchyDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::Hierarchy, context) {}

    // Unlike other types: null (with the length stored) when L is below 6.
    const uint8_t* getBytes(uint16_t& length) const override;

    uint8_t getHierarchyType() const;
    uint8_t getHierarchyLayerIndex() const;
    uint8_t getHierarchyEmbeddedLayerIndex() const;
    uint8_t getHierarchyChannel() const;
};

}  // namespace orv
