/*
 * Reports a time-shifted service as one decimal ServiceId element, the id of the reference
 * service, with the factory handing writeContent to makeContentWriter, which ties it to the
 * descriptor type. The scope parameter is unnamed because nothing here needs a name lookup.
 */
#include "engine/reports/writers/descriptors/dvb/TimeShiftedServiceDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/dvb/TimeShiftedServiceDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, TimeShiftedServiceDescriptor& descriptor, const ContentScope&) {
    doc.writeFormattedElement("ServiceId", "%d", descriptor.getReferenceServiceId());
}

}  // namespace

TreeWriterPtr newTimeShiftedServiceDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<TimeShiftedServiceDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
