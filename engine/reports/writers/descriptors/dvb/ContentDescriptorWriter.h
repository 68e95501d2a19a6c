#pragma once
// 0x54 content_descriptor: one "Classification" per genre entry.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a ContentDescriptor.
TreeWriterPtr newContentDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
