#pragma once
// 0x43 satellite_delivery_system_descriptor: frequency in GHz, orbital position, polarisation,
// modulation, symbol rate in Msymbol/s and inner FEC.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a SatelliteDeliverySystemDescriptor.
TreeWriterPtr newSatelliteDeliverySystemDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
