/*
 * Reports the smoothing buffer's leak rate, converted and as coded, and then its size.
 */
#include "engine/reports/writers/descriptors/mpeg/SmoothingBufferDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/mpeg/SmoothingBufferDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, SmoothingBufferDescriptor& descriptor, const ContentScope&) {
    // A coded 100 is written as "40000bps (100)". The field has 22 bits, so multiplying by 400
    // stays within 32 bits.
    const uint32_t leakRate = descriptor.getSbLeakRate();
    doc.writeFormattedElement("SBLeakRate", "%ubps (%u)", leakRate * 400, leakRate);
    // The size is already coded in bytes and is not scaled.
    doc.writeFormattedElement("SBSize", "%u bytes", descriptor.getSbSize());
}

}  // namespace

TreeWriterPtr newSmoothingBufferDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<SmoothingBufferDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
