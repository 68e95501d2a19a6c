#pragma once
// 0x4E extended_event_descriptor: the descriptor numbers, the language, the items and the text
// after them.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a ExtendedEventDescriptor.
TreeWriterPtr newExtendedEventDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
