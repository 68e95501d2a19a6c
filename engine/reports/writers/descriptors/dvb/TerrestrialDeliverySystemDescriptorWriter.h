#pragma once
// 0x5A terrestrial_delivery_system_descriptor: the centre frequency in MHz and the named
// transmission parameters.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a TerrestrialDeliverySystemDescriptor.
TreeWriterPtr newTerrestrialDeliverySystemDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
