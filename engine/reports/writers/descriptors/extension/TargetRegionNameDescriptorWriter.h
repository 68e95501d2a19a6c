#pragma once
// Extension 0x0A target_region_name_descriptor: the country and language, then each region name
// with its region codes.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a TargetRegionNameDescriptor.
TreeWriterPtr newTargetRegionNameDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
