#pragma once
// 0x86 service_attribute_descriptor (private_data_specifier 0x233A): the selection and visibility
// flags of each service.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a ServiceAttributeDescriptor.
TreeWriterPtr newServiceAttributeDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
