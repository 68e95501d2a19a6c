#pragma once
// Extension 0x11 T2MI_descriptor: the T2-MI stream, the number of streams, the common clock flag
// and the reserved bytes after them.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a T2MIDescriptor.
TreeWriterPtr newT2MIDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
