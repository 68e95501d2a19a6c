#pragma once
// 0x84 preferred_name_list_descriptor (private_data_specifier 0x233A): the alternate names of each
// language.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a PreferredNameListDescriptor.
TreeWriterPtr newPreferredNameListDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
