#pragma once
// 0x60 service_move_descriptor: where the service moves to.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a ServiceMoveDescriptor.
TreeWriterPtr newServiceMoveDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
