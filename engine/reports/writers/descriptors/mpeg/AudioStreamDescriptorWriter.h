#pragma once
// 0x03 audio_stream_descriptor: free format, ID, layer and variable rate.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a AudioStreamDescriptor.
TreeWriterPtr newAudioStreamDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
