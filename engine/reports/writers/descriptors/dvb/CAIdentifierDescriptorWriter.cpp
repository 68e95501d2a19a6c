/*
 * Lists the CA system ids of a parsed CAIdentifierDescriptor, using the descriptor itself as the
 * cursor over its entries.
 */
#include "engine/reports/writers/descriptors/dvb/CAIdentifierDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/dvb/CAIdentifierDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, CAIdentifierDescriptor& descriptor, const ContentScope& scope) {
    DvbNames& names = *scope.names;
    // The elements are written side by side with no wrapper, so two entries give two "CASystemID"
    // elements and an empty list gives none. The cursor is not rewound first.
    for (; descriptor.hasEntry(); descriptor.next()) {
        const uint16_t caSystemId = descriptor.getCaSystemId();
        doc.writeFormattedElement("CASystemID", "%s (0x%04X)", names.caSystemName(caSystemId), caSystemId);
    }
}

}  // namespace

TreeWriterPtr newCAIdentifierDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeNamedContentWriter<CAIdentifierDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
