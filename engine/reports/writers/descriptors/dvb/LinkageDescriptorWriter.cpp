/*
 * Prints a linkage descriptor into the report tree. writeContent puts out the fields shared by all
 * linkage types, then takes one of three exits chosen by the type. The factory uses
 * makeNamedContentWriter because writeContent dereferences scope.names without a check.
 */
#include "engine/reports/writers/descriptors/dvb/LinkageDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/dvb/LinkageDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, LinkageDescriptor& descriptor, const ContentScope& scope) {
    DvbNames& names = *scope.names;
    constexpr uint8_t kSystemSoftwareUpdate = 0x09;
    constexpr uint8_t kEventLinkage = 0x0D;
    const uint8_t linkageType = descriptor.getLinkageType();
    doc.writeFormattedElement("TransportStreamid", "0x%04X", descriptor.getTransportStreamId());
    doc.writeFormattedElement("OriginalNetworkId", "0x%04X", descriptor.getOriginalNetworkId());
    doc.writeFormattedElement("ServiceId", "%d", descriptor.getServiceId());
    doc.writeFormattedElement("LinkageType", "%s (0x%02X)", names.linkageTypeName(linkageType), linkageType);
    // Shared by the getters below that return a byte pointer; each reports the size of its own run
    // here, so the value belongs to the latest call only.
    uint16_t length = 0;
    if (linkageType == kEventLinkage) {
        if (const EventLinkage* event = descriptor.getEventLinkage(); event != nullptr) {
            doc.startElement(0, 0, "event_linkage_info");
            doc.writeFormattedElement("TargetEventInfo", "%d", event->getTargetEventId());
            doc.writeFormattedElement("TargetListed", "%d", event->getTargetListed() ? 1 : 0);
            doc.writeFormattedElement("EventSimulcast", "%d", event->getEventSimulcast() ? 1 : 0);
            doc.endElement();
        }
        // Leaves even when getEventLinkage gave null, so a type 0x0D descriptor shows no
        // PrivateBytes.
        return;
    }
    if (linkageType == kSystemSoftwareUpdate) {
        SsuLinkageLoop* loop = descriptor.getSystemSoftwareUpdate();
        if (loop == nullptr) return;
        doc.startElement(0, 0, "System_software_update_link_structure");
        for (; loop->hasEntry(); loop->next()) {
            doc.startElement(0, 0, "UpdateService");
            writeOui(doc, loop->getOui());
            // Kept as a statement of its own: nested in the writeHexRun call, the getter and the
            // read of length could be evaluated in either order, and the old length might be
            // passed.
            const uint8_t* selector = loop->getSelector(length);
            writeHexRun(doc, "SelectorBytes", selector, length);
            doc.endElement();
        }
        // Taken once the entries are walked and written beside the UpdateService elements, not
        // inside the last one.
        const uint8_t* privateBytes = loop->getPrivateData(length);
        writeHexRun(doc, "PrivateBytes", privateBytes, length);
        doc.endElement();
        return;
    }
    const uint8_t* privateBytes = descriptor.getPrivateData(length);
    writeHexRun(doc, "PrivateBytes", privateBytes, length);
}

}  // namespace

TreeWriterPtr newLinkageDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeNamedContentWriter<LinkageDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
