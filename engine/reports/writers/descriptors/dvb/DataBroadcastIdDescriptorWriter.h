#pragma once
// 0x66 data_broadcast_id_descriptor: the data broadcast by name, then its id_selector as the
// MHEG-5 boot applications (0x0106), the MHP auto-start application types (0x00F0, 0x00F1), the
// system software update OUIs (0x000A) or bytes.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a DataBroadcastIdDescriptor.
TreeWriterPtr newDataBroadcastIdDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
