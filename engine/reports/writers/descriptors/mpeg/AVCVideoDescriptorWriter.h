#pragma once
// 0x28 AVC_video_descriptor: profile, constraint flags, level and the still and 24-hour flags.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a AVCVideoDescriptor.
TreeWriterPtr newAVCVideoDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
