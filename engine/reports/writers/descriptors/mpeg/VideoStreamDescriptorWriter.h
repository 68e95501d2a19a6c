#pragma once
// 0x02 video_stream_descriptor: the frame rate, the MPEG-1 flags and, for MPEG-2 video, profile, level and chroma format.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a VideoStreamDescriptor.
TreeWriterPtr newVideoStreamDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
