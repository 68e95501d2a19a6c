#pragma once
// 0x69 PDC_descriptor: the programme identification label and its date and time.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a PDCDescriptor.
TreeWriterPtr newPDCDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
