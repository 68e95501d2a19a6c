#pragma once
// Extension 0x13 URI_linkage_descriptor: the linkage type, the URI as characters, the polling
// interval of the DVB-defined types and the private bytes.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a URILinkageDescriptor.
TreeWriterPtr newURILinkageDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
