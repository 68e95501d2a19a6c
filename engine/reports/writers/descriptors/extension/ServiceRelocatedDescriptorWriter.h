#pragma once
// Extension 0x0B service_relocated_descriptor: where the service was before.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a ServiceRelocatedDescriptor.
TreeWriterPtr newServiceRelocatedDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
