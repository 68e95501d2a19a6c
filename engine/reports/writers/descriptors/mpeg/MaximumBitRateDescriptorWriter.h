#pragma once
// 0x0E maximum_bitrate_descriptor: the rate in bit/s (units of 400 bit/s) and as coded.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a MaximumBitRateDescriptor.
TreeWriterPtr newMaximumBitRateDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
