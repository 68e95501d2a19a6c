#pragma once
// 0x2A AVC_timing_and_HRD_descriptor: the HRD flag, the timing information when present (N and
// K only for a clock other than 90 kHz) and the frame rate and picture flags.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a AVCTimingHRDDescriptor.
TreeWriterPtr newAVCTimingHRDDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
