/*
 * Writes the flags of an enhanced AC-3 descriptor as true or false elements, followed by an
 * AdditionalBytes element without content.
 */
#include "engine/reports/writers/descriptors/dvb/EnhancedAC3DescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/dvb/EnhancedAC3Descriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, EnhancedAC3Descriptor& descriptor, const ContentScope&) {
    // The flags appear in the order in which the descriptor carries them. Most of them only say
    // that an optional field is present, so true here means the field was announced; its value has
    // to be looked up in the raw descriptor.
    writeTrueFalse(doc, "ComponentTypeFlag", descriptor.getComponentTypeFlag());
    writeTrueFalse(doc, "BsidFlag", descriptor.getBsidFlag());
    writeTrueFalse(doc, "MainidFlag", descriptor.getMainidFlag());
    writeTrueFalse(doc, "AsvcFlag", descriptor.getAsvcFlag());
    writeTrueFalse(doc, "MixInfoExistsFlag", descriptor.getMixinfoexists());
    writeTrueFalse(doc, "Substream1Flag", descriptor.getSubstream1Flag());
    writeTrueFalse(doc, "Substream2Flag", descriptor.getSubstream2Flag());
    writeTrueFalse(doc, "Substream3Flag", descriptor.getSubstream3Flag());
    // The accessor reads no additional bytes, so the element stays empty.
    writeDumpRun(doc, "AdditionalBytes", nullptr, 0);
}

}  // namespace

TreeWriterPtr newEnhancedAC3DescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    // No scope.names lookup takes place above, so the plain factory helper suffices.
    return makeContentWriter<EnhancedAC3Descriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
