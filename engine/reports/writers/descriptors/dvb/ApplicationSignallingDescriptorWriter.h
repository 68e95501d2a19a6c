#pragma once
// 0x6F application_signalling_descriptor: the application types whose AIT the stream carries.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a ApplicationSignallingDescriptor.
TreeWriterPtr newApplicationSignallingDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
