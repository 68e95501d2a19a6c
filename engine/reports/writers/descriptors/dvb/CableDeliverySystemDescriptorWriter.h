#pragma once
// 0x44 cable_delivery_system_descriptor: frequency in MHz, modulation, FEC and the symbol rate in
// units of 100 symbol/s.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a CableDeliverySystemDescriptor.
TreeWriterPtr newCableDeliverySystemDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
