#pragma once
// 0x07 target_background_grid_descriptor: the grid size and its aspect ratio.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a TargetBackgroundGridDescriptor.
TreeWriterPtr newTargetBackgroundGridDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
