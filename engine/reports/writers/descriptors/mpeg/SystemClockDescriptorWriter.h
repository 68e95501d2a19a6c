#pragma once
// 0x0B system_clock_descriptor: the external clock reference and the clock accuracy.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a SystemClockDescriptor.
TreeWriterPtr newSystemClockDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
