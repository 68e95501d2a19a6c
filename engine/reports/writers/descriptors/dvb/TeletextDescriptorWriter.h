#pragma once
// 0x56 teletext_descriptor and 0x46 VBI_teletext_descriptor (one layout, one writer): one
// "TeletextService" per page entry.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a TeletextDescriptor.
TreeWriterPtr newTeletextDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
