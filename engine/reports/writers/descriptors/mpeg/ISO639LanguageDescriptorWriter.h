#pragma once
// 0x0A ISO_639_language_descriptor: one "Language" per entry with its code and audio type.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a ISO639LanguageDescriptor.
TreeWriterPtr newISO639LanguageDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
