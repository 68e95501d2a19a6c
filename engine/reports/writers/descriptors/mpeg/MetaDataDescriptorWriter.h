#pragma once
// 0x26 metadata_descriptor: the metadata formats and service, the decoder configuration records,
// and the DVB metadata extension (TS 102 323) that private bytes after the records carry.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a MetaDataDescriptor.
TreeWriterPtr newMetaDataDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
