#pragma once
// 0x4B NVOD_reference_descriptor: one "Service" per referenced service.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a NVODReferenceDescriptor.
TreeWriterPtr newNVODReferenceDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
