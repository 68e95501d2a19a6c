/*
 * Reports the timing and HRD settings of an AVC stream, with its flags as 0 or 1. Two nested
 * conditions shape the output: timing values appear only if the descriptor carries them, and the N
 * and K pair only if the clock is not 90 kHz. The three closing flags are written in either case.
 */
#include "engine/reports/writers/descriptors/mpeg/AVCTimingHRDDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/mpeg/AVCTimingHRDDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, AVCTimingHRDDescriptor& descriptor, const ContentScope&) {
    const bool timingInfo = descriptor.getPictureAndTimingInfoPresent();
    doc.writeFormattedElement("HRDManagementValidFlag", "%d", descriptor.getHrdManagementValidFlag() ? 1 : 0);
    doc.writeFormattedElement("PictureAndTimingInfoPresent", "%d", timingInfo ? 1 : 0);
    if (timingInfo) {
        const bool clock90kHz = descriptor.get90kHzFlag();
        doc.writeFormattedElement("Flag90KHz", "%d", clock90kHz ? 1 : 0);
        // N and K describe how the time base relates to the system clock, so they are needed only
        // when the 90 kHz flag is clear. With the flag set, Flag90KHz is followed directly by
        // UnitsInTick.
        if (!clock90kHz) {
            doc.writeFormattedElement("N", "%u", descriptor.getN());
            doc.writeFormattedElement("K", "%u", descriptor.getK());
        }
        doc.writeFormattedElement("UnitsInTick", "%u", descriptor.getNumUnitsInTick());
    }
    doc.writeFormattedElement("FixedFrameRateFlag", "%d", descriptor.getFixedFrameRateFlag() ? 1 : 0);
    doc.writeFormattedElement("TemporalPOCFlag", "%d", descriptor.getTemporalPocFlag() ? 1 : 0);
    doc.writeFormattedElement("PictureToDisplayConversionFlag", "%d",
                              descriptor.getPictureToDisplayConversionFlag() ? 1 : 0);
}

}  // namespace

TreeWriterPtr newAVCTimingHRDDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<AVCTimingHRDDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
