#pragma once
// 0x4C time_shifted_service_descriptor: the reference service.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a TimeShiftedServiceDescriptor.
TreeWriterPtr newTimeShiftedServiceDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
