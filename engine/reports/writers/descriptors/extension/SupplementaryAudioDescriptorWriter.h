#pragma once
// Extension 0x06 supplementary_audio_descriptor: the mix type and editorial classification by name,
// the language when present and the private bytes.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a SupplementaryAudioDescriptor.
TreeWriterPtr newSupplementaryAudioDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
