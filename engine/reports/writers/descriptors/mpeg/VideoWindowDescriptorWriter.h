#pragma once
// 0x08 video_window_descriptor: the window offsets and priority.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a VideoWindowDescriptor.
TreeWriterPtr newVideoWindowDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
