/*
 * Lists the entries of a parsed ApplicationSignallingDescriptor, one "AIT" element for each,
 * inside a single "Applications" element. The descriptor acts as its own cursor: hasEntry() tests
 * the current entry, the getters read it and next() moves on.
 */
#include "engine/reports/writers/descriptors/dvb/ApplicationSignallingDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/dvb/ApplicationSignallingDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, ApplicationSignallingDescriptor& descriptor, const ContentScope& scope) {
    DvbNames& names = *scope.names;
    doc.startElement(0, 0, "Applications");
    // Nothing rewinds the cursor here, so the walk starts from wherever the descriptor stands.
    // With no entry left, "Applications" is written empty.
    for (; descriptor.hasEntry(); descriptor.next()) {
        const uint16_t applicationType = descriptor.getApplicationType();
        doc.startElement(0, 0, "AIT");
        doc.writeFormattedElement("ApplicationType", "%s (0x%04X)", names.applicationTypeName(applicationType),
                                  applicationType);
        doc.writeFormattedElement("AIT_VersionNumber", "0x%02X", descriptor.getAitVersionNumber());
        doc.endElement();
    }
    doc.endElement();
}

}  // namespace

TreeWriterPtr newApplicationSignallingDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeNamedContentWriter<ApplicationSignallingDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
