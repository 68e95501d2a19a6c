#pragma once
// 0x05 registration_descriptor: the format_identifier by its registered name, and the additional identification bytes.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a RegistrationDescriptor.
TreeWriterPtr newRegistrationDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
