#pragma once
// 0x1C MPEG-4_audio_descriptor: the profile and level by name.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a MPEG4AudioDescriptor.
TreeWriterPtr newMPEG4AudioDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
