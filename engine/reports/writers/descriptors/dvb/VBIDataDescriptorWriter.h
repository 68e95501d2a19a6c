#pragma once
// 0x45 VBI_data_descriptor: one "VBIService" per data service, with its lines for the services
// that list lines.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a VBIDataDescriptor.
TreeWriterPtr newVBIDataDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
