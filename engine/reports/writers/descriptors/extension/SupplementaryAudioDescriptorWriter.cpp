/*
 * Reports how a supplementary audio stream is meant to be mixed and whom it addresses, followed by
 * an optional language and the private bytes. The two coded values are printed as a name with the
 * raw number beside it, which is why the factory asks for the named content writer and
 * writeContent needs scope.names to be set.
 */
#include "engine/reports/writers/descriptors/extension/SupplementaryAudioDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/extension/SupplementaryAudioDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, SupplementaryAudioDescriptor& descriptor, const ContentScope& scope) {
    DvbNames& names = *scope.names;
    const uint8_t mixType = descriptor.getMixType();
    const uint8_t classification = descriptor.getEditorialClassification();
    const bool languagePresent = descriptor.getLanguageCodePresent();
    doc.writeFormattedElement("MixType", "%s (0x%02X)", names.mixTypeName(mixType), mixType);
    doc.writeFormattedElement("EditorialClassification", "%s (0x%02X)", names.editorialClassificationName(classification),
                              classification);
    writeTrueFalse(doc, "LangCodePresent", languagePresent);
    // The language is fetched only when its flag is set. Otherwise LangCodePresent is false and no
    // LanguageCode element follows, so an absent code cannot be taken for an empty one.
    if (languagePresent) {
        char code[3] = {};
        descriptor.getLanguage(code);
        writeCode(doc, "LanguageCode", code);
    }
    uint16_t length = 0;
    // The getter sets length as well as returning the pointer, so it has to run before the dump.
    const uint8_t* privateBytes = descriptor.getPrivateData(length);
    writeDumpRun(doc, "PrivateBytes", privateBytes, length);
}

}  // namespace

TreeWriterPtr newSupplementaryAudioDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeNamedContentWriter<SupplementaryAudioDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
