/*
 * Reports a metadata descriptor in three stages: the head shared with the pointer descriptor, the
 * decoder configuration, and the private part. The private part is written as a structured
 * extension if the accessor supplies one, and otherwise as an empty PrivateBytes element. Names
 * come from the scope, hence makeNamedContentWriter.
 */
#include "engine/reports/writers/descriptors/mpeg/MetaDataDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/reports/writers/descriptors/mpeg/MetadataHeadWriter.h"
#include "engine/si/descriptors/mpeg/MetaDataDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, MetaDataDescriptor& descriptor, const ContentScope& scope) {
    DvbNames& names = *scope.names;
    constexpr uint8_t kDecoderConfigServiceId = 4;
    writeMetadataHead(doc, names, descriptor);
    const uint8_t decoderConfigFlags = descriptor.getDecoderConfigFlags();
    doc.writeFormattedElement("DecoderConfigFlags", "0x%02X", decoderConfigFlags);
    doc.writeFormattedElement("DsmccFlag", "%s", descriptor.getDsmccFlag() ? "CarriedDsmccCarousel(1)" : "0");
    // length is shared by the byte runs below. Each getter overwrites it, so a run has to be
    // written before the next getter is called.
    uint16_t length = 0;
    const uint8_t* run = descriptor.getServiceIdentificationRecord(length);
    writeHexRun(doc, "ServiceIdentificationRecordBytes", run, length);
    run = descriptor.getDecoderConfig(length);
    writeHexRun(doc, "DecoderConfigBytes", run, length);
    run = descriptor.getDecConfigIdentificationRecord(length);
    writeHexRun(doc, "DecConfigIdentificationRecordByte", run, length);
    // The whole value is compared, not a bit: 4 writes the service id, while 5 takes the other
    // branch. That branch writes an empty element, so DecoderConfigMetadataServiceId appears in
    // both cases.
    if (decoderConfigFlags == kDecoderConfigServiceId) {
        doc.writeFormattedElement("DecoderConfigMetadataServiceId", "0x%02X",
                                  descriptor.getDecoderConfigMetadataServiceId());
    } else {
        writeEmpty(doc, "DecoderConfigMetadataServiceId");
    }
    const MetaDataPrivateStructure* extension = descriptor.getPrivateStructure();
    // With no extension, a null pointer and zero length are passed as an empty run, and
    // MetadataDescriptorsExtension is left out.
    if (extension == nullptr) {
        writeHexRun(doc, "PrivateBytes", nullptr, 0);
        return;
    }
    const bool serviceIdentifierFlag = extension->getBit1();
    const bool fragmentTypesFlag = extension->getFlagF();
    doc.startElement(0, 0, "MetadataDescriptorsExtension");
    doc.writeFormattedElement("DVBCarriageFormat", "%d", extension->getHighNibble());
    doc.writeFormattedElement("MetadataServiceIdentifierFlag", "%d", serviceIdentifierFlag ? 1 : 0);
    doc.writeFormattedElement("FragmentTypesFlag", "%d", fragmentTypesFlag ? 1 : 0);
    // The type list is written when the flag is clear; when it is set, NumberOfTypes is omitted
    // too. A count of 0 gives NumberOfTypes with no FragmentType after it.
    if (!fragmentTypesFlag) {
        const uint8_t count = extension->getCount();
        doc.writeFormattedElement("NumberOfTypes", "%d", count);
        for (uint16_t index = 0; index < count; ++index) {
            doc.writeFormattedElement("FragmentType", "0x%X", extension->getEntry(index));
        }
    }
    // This flag works the same way: the identifier bytes are written when it is 0.
    if (!serviceIdentifierFlag) {
        run = extension->getRun(length);
        writeDumpRun(doc, "ServiceIdentifierBytes", run, length);
    }
    // UserData is written whatever the two flags say.
    run = extension->getRest(length);
    writeDumpRun(doc, "UserData", run, length);
    doc.endElement();
}

}  // namespace

TreeWriterPtr newMetaDataDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeNamedContentWriter<MetaDataDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
