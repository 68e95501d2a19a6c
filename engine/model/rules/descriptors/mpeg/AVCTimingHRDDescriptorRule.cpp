/*
 * Derives the one accepted length from two flags and reports any other, whether shorter or longer.
 */
#include "engine/model/rules/descriptors/mpeg/AVCTimingHRDDescriptorRule.h"

namespace orv {

void AVCTimingHRDDescriptorRule::run(ViolationLog& log)
{
    uint8_t expected = 2;
    if (descriptor().getPictureAndTimingInfoPresent())
        expected = descriptor().get90kHzFlag() ? 7 : 15;
    if (length() != expected)
        report<kLength>(log, descriptorText(), length());
}

}  // namespace orv
