#pragma once
// 0x13 carousel_identifier_descriptor: the carousel_id, then by FormatID nothing (0), the
// FormatSpecifier of TS 102 812 (1) or the private bytes (any other).

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a CarouselIdDescriptor.
TreeWriterPtr newCarouselIdDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
