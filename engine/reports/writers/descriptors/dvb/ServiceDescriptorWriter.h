#pragma once
// 0x48 service_descriptor: the service type by name, the provider name and the service name.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a ServiceDescriptor.
TreeWriterPtr newServiceDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
