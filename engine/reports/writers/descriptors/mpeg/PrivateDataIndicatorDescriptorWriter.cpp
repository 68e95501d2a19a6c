/*
 * Reports a 32-bit private data value with its name from the scope, under an element name that
 * depends on the descriptor's tag.
 */
#include "engine/reports/writers/descriptors/mpeg/PrivateDataIndicatorDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/mpeg/PrivateDataIndicatorDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, PrivateDataIndicatorDescriptor& descriptor, const ContentScope& scope) {
    DvbNames& names = *scope.names;
    constexpr uint8_t kPrivateDataSpecifierTag = 0x5F;
    const uint32_t value = descriptor.getPrivateDataIndicator();
    // Both descriptors arrive here as the same accessor type, so the tag is what tells them apart:
    // 0x5F selects PrivateDataSpecifier, and 0x0F falls to PrivateDataIndicator.
    const char* element =
        descriptor.getTag() == kPrivateDataSpecifierTag ? "PrivateDataSpecifier" : "PrivateDataIndicator";
    doc.writeFormattedElement(element, "%s (0x%04X)", names.privateDataSpecifierName(value), value);
}

}  // namespace

TreeWriterPtr newPrivateDataIndicatorDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeNamedContentWriter<PrivateDataIndicatorDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
