#pragma once
// 0x09 CA_descriptor: the CA system by name, the CA PID and the private bytes.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a CADescriptor.
TreeWriterPtr newCADescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
