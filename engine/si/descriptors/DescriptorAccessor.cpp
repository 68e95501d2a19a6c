#include "engine/si/descriptors/DescriptorAccessor.h"

#include <algorithm>
#include <limits>

namespace orv {

uint8_t DescriptorAccessor::getTag() const
{
    return bytes_.empty() ? 0 : bytes_[0];
}

uint8_t DescriptorAccessor::getLength() const
{
    return bytes_.size() < 2 ? 0 : bytes_[1];
}

const uint8_t* DescriptorAccessor::getBytes(uint16_t& length) const
{
    length = static_cast<uint16_t>(bytes_.size());
    return bytes_.size() < 2 ? nullptr : bytes_.data();
}

void DescriptorAccessor::aim(std::span<const uint8_t> descriptor, uint32_t privateDataSpecifier)
{
    // A descriptor is at most 257 bytes; the whole length is kept in 16 bits.
    bytes_ = descriptor.first(std::min<size_t>(descriptor.size(), std::numeric_limits<uint16_t>::max()));
    privateDataSpecifier_ = privateDataSpecifier;
    onAim();
}

}  // namespace orv
