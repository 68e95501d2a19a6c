#pragma once
// 0x85 preferred_name_identifier_descriptor (private_data_specifier 0x233A): the name id.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a PreferredNameIdentifierDescriptor.
TreeWriterPtr newPreferredNameIdentifierDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
