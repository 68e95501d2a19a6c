#pragma once
// 0x6C cell_list_descriptor: one "Cell" per cell with its position and extent in whole degrees;
// the subcells are not listed.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a CellListDescriptor.
TreeWriterPtr newCellListDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
