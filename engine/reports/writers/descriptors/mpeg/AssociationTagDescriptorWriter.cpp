/*
 * Reports an association tag, its use and its selector. The selector bytes are decoded into two
 * numbers or dumped as hex, depending on the use value and the length, and both forms go under the
 * name SelectorBytes. The use is printed by name, so writeContent needs scope.names and the
 * factory picks the named variant.
 */
#include "engine/reports/writers/descriptors/mpeg/AssociationTagDescriptorWriter.h"

#include "engine/core/runtime/BitReader.h"
#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/mpeg/AssociationTagDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, AssociationTagDescriptor& descriptor, const ContentScope& scope) {
    DvbNames& names = *scope.names;
    constexpr uint16_t kCarouselUse = 0;
    constexpr uint16_t kTimedSelectorLength = 8;
    const uint16_t use = descriptor.getUse();
    doc.writeFormattedElement("AssociationTag", "%d", descriptor.getAssociationTag());
    doc.writeFormattedElement("Use", "%s (0x%04X)", names.carouselTypeIdName(use), use);
    uint16_t length = 0;
    const uint8_t* selector = descriptor.getSelector(length);
    // Eight bytes are what the two 32-bit reads below consume, so the length is checked before the
    // reader is built. With use 0, a selector of 8 bytes is decoded, while one of 7 goes to the
    // hex run.
    if (use == kCarouselUse && selector != nullptr && length >= kTimedSelectorLength) {
        BitReader reader(selector, length);
        // The order of the reads matters: the reader advances four bytes each time, the
        // transaction id first and the timeout after it.
        const uint32_t transactionId = reader.readU32();
        const uint32_t timeout = reader.readU32();
        doc.startElement(0, 0, "SelectorBytes");
        doc.writeFormattedElement("TransactionId", "0x%x", transactionId);
        doc.writeFormattedElement("Timeout", "0x%x", timeout);
        doc.endElement();
        // Returning here keeps the decoded selector from being written a second time as hex.
        return;
    }
    writeHexRun(doc, "SelectorBytes", selector, length);
}

}  // namespace

TreeWriterPtr newAssociationTagDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeNamedContentWriter<AssociationTagDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
