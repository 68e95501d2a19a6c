#pragma once
// 0x6B ancillary_data_descriptor: the ancillary data identifier as its set flags.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a AncillaryDataDescriptor.
TreeWriterPtr newAncillaryDataDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
