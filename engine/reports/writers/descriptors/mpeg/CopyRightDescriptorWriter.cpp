#include "engine/reports/writers/descriptors/mpeg/CopyRightDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/mpeg/CopyRightDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, CopyRightDescriptor& descriptor, const ContentScope&) {
    // The 4 in the format is a minimum width, not a limit: 0x12 is written as 0x0012, while
    // 0x12345678 keeps its eight digits.
    doc.writeFormattedElement("CopyrightIdentifer", "0x%04X", descriptor.getCopyrightIdentifier());
    uint16_t length = 0;
    const uint8_t* info = descriptor.getAdditionalCopyrightInfo(length);
    writeDumpRun(doc, "AdditionalCopyrightInfo", info, length);
}

}  // namespace

TreeWriterPtr newCopyRightDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<CopyRightDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
