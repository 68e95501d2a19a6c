#pragma once
// Extension 0x09 target_region_descriptor: the country, then each target region with its own
// country when it names one and the region codes of its depth.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a TargetRegionDescriptor.
TreeWriterPtr newTargetRegionDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
