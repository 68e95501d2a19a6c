#pragma once
// 0x52 stream_identifier_descriptor: the component tag.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a StreamIdentifierDescriptor.
TreeWriterPtr newStreamIdentifierDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
