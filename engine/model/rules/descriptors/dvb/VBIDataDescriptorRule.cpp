/*
 * Walks the VBI data entries and, inside each, the lines of its service, reporting service ids and
 * line offsets out of range.
 */
#include "engine/model/rules/descriptors/dvb/VBIDataDescriptorRule.h"

namespace orv {

void VBIDataDescriptorRule::run(ViolationLog& log)
{
    restart();
    if (!descriptor().hasEntry()) {
        report<kEmpty>(log, descriptorText());
        return;
    }
    for (; descriptor().hasEntry(); descriptor().next()) {
        const uint8_t dataServiceId = descriptor().getDataServiceId();
        if (dataServiceId == 0 || dataServiceId >= 8)
            report<kDataServiceId>(log, loopText(), dataServiceId);
        VbiLineReader* lines = descriptor().getLines();
        // An entry without a line reader has no offsets to check; the walk goes on with the next
        // entry.
        if (lines == nullptr)
            continue;
        for (; lines->hasLine(); lines->nextLine()) {
            const uint8_t lineOffset = lines->getLineOffset();
            // Offsets 0 and 7 to 22 pass; 6 and 23 are reported.
            if ((lineOffset >= 1 && lineOffset <= 6) || lineOffset >= 23)
                report<kLineOffset>(log, loopText(), lineOffset);
        }
    }
}

}  // namespace orv
