#pragma once
// Extension 0x00 image_icon_descriptor: the icon numbers, then for the first descriptor of an icon
// its transport mode, position, type and data or URL, for the later ones more icon data.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a ImageIconDescriptor.
TreeWriterPtr newImageIconDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
