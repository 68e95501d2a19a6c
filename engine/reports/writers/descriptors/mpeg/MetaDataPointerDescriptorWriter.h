#pragma once
// 0x25 metadata_pointer_descriptor: the metadata formats and service, where the metadata is
// carried, and the private bytes as characters.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a MetaDataPointerDescriptor.
TreeWriterPtr newMetaDataPointerDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
