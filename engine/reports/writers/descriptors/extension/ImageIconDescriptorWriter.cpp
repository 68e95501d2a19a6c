/*
 * Reports one part of an icon that may be split over several descriptors. The three numbers come
 * first in either case, and the descriptor number then decides the path: part 0 describes the icon
 * and may carry data or a URL, while later parts add just more data. Transport mode names come
 * from scope.names, so the factory uses the named variant.
 */
#include "engine/reports/writers/descriptors/extension/ImageIconDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/extension/ImageIconDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, ImageIconDescriptor& descriptor, const ContentScope& scope) {
    DvbNames& names = *scope.names;
    constexpr int kIconDataCarried = 0;
    constexpr int kIconUrl = 1;
    // Shared by the byte getters below: each call overwrites it, so a run has to be written before
    // the next getter is called.
    uint16_t length = 0;
    const uint8_t descriptorNumber = descriptor.getDescriptorNumber();
    doc.writeFormattedElement("DescriptorNumber", "%d", descriptorNumber);
    doc.writeFormattedElement("LastDescriptorNumber", "%d", descriptor.getLastDescriptorNumber());
    doc.writeFormattedElement("IconId", "%d", descriptor.getIconId());
    // A nonzero part stops after its data, since mode, position and type are read for part 0
    // alone.
    if (descriptorNumber != 0) {
        const uint8_t* data = descriptor.getIconData(length);
        writeHexRun(doc, "IconData", data, length);
        return;
    }
    const int transportMode = descriptor.getIconTransportMode();
    // The name lookup takes a byte, while the comparisons further down use the int the getter
    // returned.
    const uint8_t modeValue = static_cast<uint8_t>(transportMode);
    doc.writeFormattedElement("IconTransportMode", "%s (%d)", names.iconTransportModeName(modeValue), modeValue);
    const bool positioned = descriptor.getPositionFlag() == 1;
    writeTrueFalse(doc, "PositionFlag", positioned);
    if (positioned) {
        doc.startElement(0, 0, "OnScreenPosition");
        doc.writeFormattedElement("CoordinateSystem", "%d", descriptor.getCoordinateSystem());
        doc.writeFormattedElement("IconHorizontalOrigin", "%d", descriptor.getIconHorizontalOrigin());
        doc.writeFormattedElement("IconVerticalOrigin", "%d", descriptor.getIconVerticalOrigin());
        doc.endElement();
    }
    const uint8_t* iconType = descriptor.getIconType(length);
    writeDumpRun(doc, "IconType", iconType, length);
    // Data is written as hex and a URL through the dump helper. A mode other than 0 or 1 adds no
    // element here, so the mode element above is the sole trace of it.
    if (transportMode == kIconDataCarried) {
        const uint8_t* data = descriptor.getIconData(length);
        writeHexRun(doc, "IconData", data, length);
    } else if (transportMode == kIconUrl) {
        const uint8_t* url = descriptor.getUrl(length);
        writeDumpRun(doc, "IconURL", url, length);
    }
}

}  // namespace

TreeWriterPtr newImageIconDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeNamedContentWriter<ImageIconDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
