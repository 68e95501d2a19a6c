/*
 * Reports the peak rate of a stream both converted to bits per second and as the coded number.
 */
#include "engine/reports/writers/descriptors/mpeg/MaximumBitRateDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/mpeg/MaximumBitRateDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, MaximumBitRateDescriptor& descriptor, const ContentScope&) {
    // A coded 2500 is written as "1000000bps (2500)". The field has 22 bits, so the largest
    // product, 4194303 * 400 = 1677721200, fits in 32 bits.
    const uint32_t maximumBitrate = descriptor.getMaximumBitrate();
    doc.writeFormattedElement("MaxBitRate", "%ubps (%u)", maximumBitrate * 400, maximumBitrate);
}

}  // namespace

TreeWriterPtr newMaximumBitRateDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<MaximumBitRateDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
