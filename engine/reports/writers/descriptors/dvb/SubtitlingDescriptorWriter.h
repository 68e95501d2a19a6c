#pragma once
// 0x59 subtitling_descriptor: one "SubtitleService" per language with its type and pages.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a SubtitlingDescriptor.
TreeWriterPtr newSubtitlingDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
