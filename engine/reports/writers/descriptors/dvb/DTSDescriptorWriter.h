#pragma once
// 0x7B DTS_descriptor: sample rate and bit rate (in thousands, as the reports have always shown
// them), the frame fields, the surround mode and the additional bytes.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a DTSDescriptor.
TreeWriterPtr newDTSDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
