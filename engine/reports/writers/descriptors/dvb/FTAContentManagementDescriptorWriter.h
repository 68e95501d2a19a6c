#pragma once
// 0x7E FTA_content_management_descriptor: the content management state the flags make, and the
// flags.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a FTAContentManagementDescriptor.
TreeWriterPtr newFTAContentManagementDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
