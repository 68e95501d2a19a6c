#pragma once
// 0x10 smoothing_buffer_descriptor: the leak rate (units of 400 bit/s) and the buffer size.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a SmoothingBufferDescriptor.
TreeWriterPtr newSmoothingBufferDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
