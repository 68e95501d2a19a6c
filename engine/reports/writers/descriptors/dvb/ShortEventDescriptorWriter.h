#pragma once
// 0x4D short_event_descriptor: the language, the event name and the text.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a ShortEventDescriptor.
TreeWriterPtr newShortEventDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
