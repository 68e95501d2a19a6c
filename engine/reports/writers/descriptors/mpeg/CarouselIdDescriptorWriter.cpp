/*
 * Writes the carousel id and then one of three layouts chosen by the format id. Formats other than
 * 1 leave writeContent through an early return, so the code after both tests deals with format 1
 * alone.
 */
#include "engine/reports/writers/descriptors/mpeg/CarouselIdDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/mpeg/CarouselIdDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, CarouselIdDescriptor& descriptor, const ContentScope&) {
    doc.writeFormattedElement("CarouselID", "0x%04X", descriptor.getCarouselId());
    const uint8_t formatId = descriptor.getFormatId();
    // Format 0 carries no specifier, so the report ends after a fixed text with the number.
    if (formatId == 0) {
        doc.writeFormattedElement("FormatID", "No Format Specifier (0x%02X)", formatId);
        return;
    }
    // Values from 2 to 255 have no layout known here, so their bytes are written raw under
    // PrivateBytes instead of being split into fields.
    if (formatId != 1) {
        uint16_t length = 0;
        const uint8_t* privateBytes = descriptor.getFormatBytes(length);
        writeHexRun(doc, "PrivateBytes", privateBytes, length);
        return;
    }
    doc.writeFormattedElement("FormatID", "Format Specifier (0x%02X)", formatId);
    doc.startElement(0, 0, "Format1Specifier");
    // A null specifier leaves Format1Specifier without children. The closing endElement stays
    // outside this test so that the element is closed on both paths.
    if (const CarouselFormatSpecifier* specifier = descriptor.getFormatSpecifier(); specifier != nullptr) {
        doc.writeFormattedElement("ModuleVersion", "%d", specifier->getModuleVersion());
        doc.writeFormattedElement("ModuleId", "%d", specifier->getModuleId());
        doc.writeFormattedElement("BlockSize", "%d", specifier->getBlockSize());
        doc.writeFormattedElement("ModuleSize", "%u", specifier->getModuleSize());
        doc.writeFormattedElement("CompressionMethod", "%d", specifier->getCompressionMethod());
        doc.writeFormattedElement("OriginalSize", "%u", specifier->getOriginalSize());
        doc.writeFormattedElement("TimeOut", "%d", specifier->getTimeOut());
        doc.writeFormattedElement("ObjectKeyLength", "%d", specifier->getObjectKeyLength());
        // The key length is 8 bits wide, unlike the 16-bit lengths used for private bytes, and is
        // set by getObjectKeyData before writeHexRun reads it.
        uint8_t keyLength = 0;
        const uint8_t* key = specifier->getObjectKeyData(keyLength);
        writeHexRun(doc, "ObjectKey", key, keyLength);
    }
    doc.endElement();
}

}  // namespace

TreeWriterPtr newCarouselIdDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<CarouselIdDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
