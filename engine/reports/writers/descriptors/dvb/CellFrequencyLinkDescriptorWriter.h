#pragma once
// 0x6D cell_frequency_link_descriptor: one "Cell" per cell with its frequency in MHz; the
// subcells are not listed.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a CellFrequencyLinkDescriptor.
TreeWriterPtr newCellFrequencyLinkDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
