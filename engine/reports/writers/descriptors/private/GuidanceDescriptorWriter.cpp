/*
 * Writes a guidance descriptor, with the guidance type deciding how much of it appears. The
 * factory wraps writeContent with name lookup, which the first element needs.
 */
#include "engine/reports/writers/descriptors/private/GuidanceDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/private/GuidanceDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, GuidanceDescriptor& descriptor, const ContentScope& scope) {
    DvbNames& names = *scope.names;
    constexpr uint8_t kLanguageAndText = 0;
    constexpr uint8_t kModeLanguageAndText = 1;
    const uint8_t guidanceType = static_cast<uint8_t>(descriptor.getGuidanceType());
    const uint8_t guidanceMode = descriptor.getGuidanceMode();
    // The name depends on type and mode together, so the mode is read up front even for types that
    // get no "GuidanceMode" element.
    doc.writeFormattedElement("Guidance", "%s", names.guidanceTypeName(guidanceType, guidanceMode));
    doc.writeFormattedElement("GuidanceType", "%d", guidanceType);
    // Type 0 goes on to language and text, type 1 to mode, language and text; a type of 2 stops
    // here with just its name and number.
    if (guidanceType != kLanguageAndText && guidanceType != kModeLanguageAndText) return;
    if (guidanceType == kModeLanguageAndText) doc.writeFormattedElement("GuidanceMode", "%d", guidanceMode);
    char code[3] = {};
    descriptor.getLanguage(code);
    writeCode(doc, "LanguageCode", code);
    writeText(doc, "Text", descriptor.getText());
}

}  // namespace

TreeWriterPtr newGuidanceDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeNamedContentWriter<GuidanceDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
