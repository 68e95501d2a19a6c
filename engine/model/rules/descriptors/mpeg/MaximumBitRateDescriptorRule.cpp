/*
 * Checks the length, then the bitrate, without stopping in between: at length 4 the bitrate reads
 * 0, which is below 100, so both rows appear.
 */
#include "engine/model/rules/descriptors/mpeg/MaximumBitRateDescriptorRule.h"

namespace orv {

namespace {

// In units of 50 bytes/s.
constexpr uint32_t kLowestBitrate = 100;

}  // namespace

void MaximumBitRateDescriptorRule::run(ViolationLog& log)
{
    if (length() != 3)
        report<kLength>(log, descriptorText(), length());
    const uint32_t bitrate = descriptor().getMaximumBitrate();
    if (bitrate < kLowestBitrate)
        report<kBitrate>(log, descriptorText(), bitrate);
}

}  // namespace orv
