#pragma once
// 0x76 content_identifier_descriptor: one "CRID" per entry, carried as characters (location 0)
// or referenced (location 1).

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a ContentIdentifierDescriptor.
TreeWriterPtr newContentIdentifierDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
