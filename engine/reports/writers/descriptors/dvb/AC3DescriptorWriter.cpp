/*
 * Turns a parsed AC3Descriptor into report elements, bound through makeNamedContentWriter. The
 * four flags are read once at the start, written out, and then decide which of the optional values
 * are read at all. The additional bytes come last and do not depend on a flag.
 */
#include "engine/reports/writers/descriptors/dvb/AC3DescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/dvb/AC3Descriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, AC3Descriptor& descriptor, const ContentScope& scope) {
    DvbNames& names = *scope.names;
    const bool componentTypeFlag = descriptor.getComponentTypeFlag();
    const bool bsidFlag = descriptor.getBsidFlag();
    const bool mainidFlag = descriptor.getMainidFlag();
    const bool asvcFlag = descriptor.getAsvcFlag();
    writeTrueFalse(doc, "ComponentTypeFlag", componentTypeFlag);
    writeTrueFalse(doc, "BsidFlag", bsidFlag);
    writeTrueFalse(doc, "MainidFlag", mainidFlag);
    writeTrueFalse(doc, "AsvcFlag", asvcFlag);
    if (componentTypeFlag) {
        const uint8_t componentType = descriptor.getComponentType();
        doc.writeFormattedElement("ComponentType", "%s (0x%02x)", names.ac3ComponentTypeName(componentType),
                                  componentType);
    }
    // Bsid is the one optional value that gets an element when its flag is clear; the other three
    // are left out. With only the Mainid flag set and a value of 0x03, the flags are followed by
    // an empty Bsid and then Mainid "0x03".
    if (bsidFlag) {
        doc.writeFormattedElement("Bsid", "0x%02x", descriptor.getBsid());
    } else {
        writeEmpty(doc, "Bsid");
    }
    if (mainidFlag) doc.writeFormattedElement("Mainid", "0x%02x", descriptor.getMainid());
    if (asvcFlag) doc.writeFormattedElement("Asvc", "0x%02x", descriptor.getAsvc());
    // getAdditionalInfo sets length through its argument, so it has to run before writeHexRun uses
    // the count.
    uint16_t length = 0;
    const uint8_t* additional = descriptor.getAdditionalInfo(length);
    writeHexRun(doc, "AdditionalInfoBytes", additional, length);
}

}  // namespace

TreeWriterPtr newAC3DescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeNamedContentWriter<AC3Descriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
