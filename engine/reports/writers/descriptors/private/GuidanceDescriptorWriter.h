#pragma once
// 0x89 guidance_descriptor (private_data_specifier 0x233A): the guidance by name and type, then
// for the types that carry one the mode, the language and the text.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a GuidanceDescriptor.
TreeWriterPtr newGuidanceDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
