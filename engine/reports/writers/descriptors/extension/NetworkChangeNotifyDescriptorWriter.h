#pragma once
// Extension 0x07 network_change_notify_descriptor: the scheduled changes of each cell.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a NetworkChangeNotifyDescriptor.
TreeWriterPtr newNetworkChangeNotifyDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
