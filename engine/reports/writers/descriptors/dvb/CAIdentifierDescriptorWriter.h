#pragma once
// 0x53 CA_identifier_descriptor: one "CASystemID" per CA system, by name.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a CAIdentifierDescriptor.
TreeWriterPtr newCAIdentifierDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
