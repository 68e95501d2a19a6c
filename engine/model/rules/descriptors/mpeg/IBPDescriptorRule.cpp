/*
 * Makes two independent tests, so an empty descriptor, whose GOP length reads 0, gets both rows.
 */
#include "engine/model/rules/descriptors/mpeg/IBPDescriptorRule.h"

namespace orv {

void IBPDescriptorRule::run(ViolationLog& log)
{
    if (length() != 2)
        report<kLength>(log, descriptorText(), length());
    if (descriptor().getMaxGopLength() == 0)
        report<kGopLength>(log, descriptorText(), 0);
}

}  // namespace orv
