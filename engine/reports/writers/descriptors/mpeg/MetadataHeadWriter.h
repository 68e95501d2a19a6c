#pragma once
// The leading elements that the metadata_pointer_descriptor and metadata_descriptor writers share,
// as their accessors share the fields (engine/si/descriptors/mpeg/MetadataHead.h): the application
// format (with its identifier when 0xFFFF), the metadata format by name (with its identifier when
// 0xFF) and the metadata service.

#include <cstdint>

#include "engine/si/names/DvbNames.h"
#include "orvane/TreeDoc.h"

namespace orv {

template <class MetadataAccessor>
void writeMetadataHead(TreeDoc& doc, DvbNames& names, const MetadataAccessor& descriptor) {
    constexpr uint16_t kApplicationFormatWithIdentifier = 0xFFFF;
    constexpr uint8_t kFormatWithIdentifier = 0xFF;
    const uint16_t applicationFormat = descriptor.getMetadataApplicationFormat();
    doc.writeFormattedElement("MetadataApplicationFormat", "0x%04X", applicationFormat);
    if (applicationFormat == kApplicationFormatWithIdentifier) {
        doc.writeFormattedElement("MetadataApplicationFormatIdentifier", "0x%08X",
                                  descriptor.getMetadataApplicationFormatIdentifier());
    }
    const uint8_t format = descriptor.getMetadataFormat();
    doc.writeFormattedElement("MetadataFormat", "%s (0x%02X)", names.metadataFormatName(format), format);
    if (format == kFormatWithIdentifier) {
        doc.writeFormattedElement("MetadataFormatIdentifier", "0x%08X", descriptor.getMetadataFormatIdentifier());
    }
    doc.writeFormattedElement("MetadataServiceId", "0x%02X", descriptor.getMetadataServiceId());
}

}  // namespace orv
