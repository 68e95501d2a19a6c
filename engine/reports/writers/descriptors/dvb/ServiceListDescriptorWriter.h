#pragma once
// 0x41 service_list_descriptor: one "Service" per entry with its id and type.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a ServiceListDescriptor.
TreeWriterPtr newServiceListDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
