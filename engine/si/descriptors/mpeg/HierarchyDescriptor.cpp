/*
 * Reads the layer fields of a hierarchy descriptor, masking off the upper bits of their bytes, and
 * withholds the raw bytes as well when the descriptor is too short.
 */
#include "engine/si/descriptors/mpeg/HierarchyDescriptor.h"

namespace orv {

namespace {
constexpr size_t kMinLength = 6;
}

const uint8_t* HierarchyDescriptor::getBytes(uint16_t& length) const
{
    // The base call comes first so that length is stored even when null is returned.
    const uint8_t* data = DescriptorAccessor::getBytes(length);
    return wholeLength() < kMinLength ? nullptr : data;
}

uint8_t HierarchyDescriptor::getHierarchyType() const
{
    return static_cast<uint8_t>(field(kMinLength, 20, 4));
}

uint8_t HierarchyDescriptor::getHierarchyLayerIndex() const
{
    return static_cast<uint8_t>(field(kMinLength, 26, 6));
}

uint8_t HierarchyDescriptor::getHierarchyEmbeddedLayerIndex() const
{
    return static_cast<uint8_t>(field(kMinLength, 34, 6));
}

uint8_t HierarchyDescriptor::getHierarchyChannel() const
{
    return static_cast<uint8_t>(field(kMinLength, 42, 6));
}

}  // namespace orv
