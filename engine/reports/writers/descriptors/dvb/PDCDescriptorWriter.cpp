/*
 * Prints the programme label both as a raw number and as a readable date, in day/month order
 * without a year.
 */
#include "engine/reports/writers/descriptors/dvb/PDCDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/dvb/PDCDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, PDCDescriptor& descriptor, const ContentScope&) {
    doc.writeFormattedElement("PIL", "0x%04X", descriptor.getProgrammeIdentificationLabel());
    // Day 25, month 12, hour 20 and minute 15 give "25/12 20:15". The values are printed as the
    // descriptor gives them, with no range check.
    doc.writeFormattedElement("DateTime", "%02d/%02d %02d:%02d", descriptor.getDay(), descriptor.getMonth(),
                              descriptor.getHour(), descriptor.getMinute());
}

}  // namespace

TreeWriterPtr newPDCDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<PDCDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
