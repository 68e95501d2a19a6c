#pragma once
// 0x4A linkage_descriptor: the linked service and the linkage type, then the event linkage
// (type 0x0D), the system software update OUIs (type 0x09) or the private bytes.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a LinkageDescriptor.
TreeWriterPtr newLinkageDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
