#pragma once
// Extension 0x08 message_descriptor: the message id, its language and its text.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a MessageDescriptor.
TreeWriterPtr newMessageDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
