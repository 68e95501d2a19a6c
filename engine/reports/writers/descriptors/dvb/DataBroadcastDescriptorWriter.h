#pragma once
// 0x64 data_broadcast_descriptor: the data broadcast by name, the component, the selector
// (as characters for MHEG-5 boot applications), the language and the text.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a DataBroadcastDescriptor.
TreeWriterPtr newDataBroadcastDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
