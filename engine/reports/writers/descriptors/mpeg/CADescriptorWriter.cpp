/*
 * Reports a conditional access descriptor, with writeContent taking system names from the scope;
 * the factory therefore goes through makeNamedContentWriter, not makeContentWriter.
 */
#include "engine/reports/writers/descriptors/mpeg/CADescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/mpeg/CADescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, CADescriptor& descriptor, const ContentScope& scope) {
    DvbNames& names = *scope.names;
    const uint16_t caSystemId = descriptor.getCaSystemId();
    doc.writeFormattedElement("CASystemID", "%s (0x%04X)", names.caSystemName(caSystemId), caSystemId);
    doc.writeFormattedElement("CAPID", "0x%04X", descriptor.getCaPid());
    // getPrivateDataBytes fills length, so it has to finish before writeHexRun is called. Nesting
    // one call in the other would leave the order of reading length unspecified.
    uint16_t length = 0;
    const uint8_t* privateBytes = descriptor.getPrivateDataBytes(length);
    writeHexRun(doc, "PrivateBytes", privateBytes, length);
}

}  // namespace

TreeWriterPtr newCADescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeNamedContentWriter<CADescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
