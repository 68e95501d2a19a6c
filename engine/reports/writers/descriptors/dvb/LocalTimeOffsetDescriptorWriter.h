#pragma once
// 0x58 local_time_offset_descriptor: one "TimeOffset" per country region, with the offsets and
// the time of change.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a LocalTimeOffsetDescriptor.
TreeWriterPtr newLocalTimeOffsetDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
