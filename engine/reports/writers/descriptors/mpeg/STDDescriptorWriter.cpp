/*
 * Reports the single flag of an STD descriptor; the factory binds writeContent to the typed
 * accessor, and the scope is not used.
 */
#include "engine/reports/writers/descriptors/mpeg/STDDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/mpeg/STDDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, STDDescriptor& descriptor, const ContentScope&) {
    // The flag is written as the digit 1 or 0.
    doc.writeFormattedElement("LeakRateValidFlag", "%d", descriptor.getLeakValidFlag() ? 1 : 0);
}

}  // namespace

TreeWriterPtr newSTDDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<STDDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
