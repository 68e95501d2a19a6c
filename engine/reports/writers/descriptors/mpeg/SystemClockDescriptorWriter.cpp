/*
 * Reports the system clock descriptor's fields from the typed accessor, leaving the two parts of
 * the clock accuracy uncombined.
 */
#include "engine/reports/writers/descriptors/mpeg/SystemClockDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/mpeg/SystemClockDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, SystemClockDescriptor& descriptor, const ContentScope&) {
    writeTrueFalse(doc, "ClockAccuracyIntegerFlag", descriptor.getExternalClockReferenceIndicator());
    // The accuracy is the integer times ten to the power of minus the exponent, in parts per
    // million: an integer of 5 with an exponent of 1 means 0.5 ppm.
    doc.writeFormattedElement("ClockAccuracyInteger", "%d", descriptor.getClockAccuracyInteger());
    doc.writeFormattedElement("ClockAccuracyExponent", "%d", descriptor.getClockAccuracyExponent());
}

}  // namespace

TreeWriterPtr newSystemClockDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<SystemClockDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
