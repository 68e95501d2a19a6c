#pragma once
// Extension 0x04 T2_delivery_system_descriptor: the PLP and T2 system, then, when the descriptor
// carries them, the transmission parameters and the cells with their centre frequencies.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a T2DeliverySystemDescriptor.
TreeWriterPtr newT2DeliverySystemDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
