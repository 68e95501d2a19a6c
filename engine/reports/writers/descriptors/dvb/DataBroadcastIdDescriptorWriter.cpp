/*
 * Writes the broadcast id of a data broadcast id descriptor and then decodes the selector
 * according to that id. writeContent does the dispatch: boot applications go to
 * writeBootApplications, which calls writeSubDescriptors for each application, software updates go
 * to writeSoftwareUpdates, application type lists are written in place, and other ids fall back to
 * a hex run. The nested loops and readers are cursors that are used up as they are written, so
 * each value must be read before its cursor moves on. The structured branches accept a null loop
 * and still write their outer element.
 */
#include "engine/reports/writers/descriptors/dvb/DataBroadcastIdDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentTexts.h"
#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/dvb/DataBroadcastIdDescriptor.h"

namespace orv {

namespace {

// Tags local to the boot sub-descriptors, separate from the tag of the enclosing descriptor. They
// also decide which class writeSubDescriptors casts to.
constexpr uint8_t kNetworkBootTag = 1;
constexpr uint8_t kServiceBootTag = 2;

// The sub-descriptors of one boot application: network boot and service boot information.
void writeSubDescriptors(TreeDoc& doc, MhegSubDescriptorReader* subDescriptors) {
    doc.startElement(0, 0, "SubDescriptors");
    // A null reader gives an empty SubDescriptors element, so the element is present for every
    // application.
    while (subDescriptors != nullptr && subDescriptors->hasNext()) {
        DescriptorAccessor* sub = subDescriptors->next();
        // next() both fetches and advances, so continue goes on to the following sub-descriptor.
        if (sub == nullptr) continue;
        const uint8_t tag = sub->getTag();
        // Other tags are dropped without a trace in the report. Filtering before startElement
        // avoids empty Descriptor elements.
        if (tag != kNetworkBootTag && tag != kServiceBootTag) continue;
        doc.startElement(0, 0, "Descriptor");
        if (tag == kNetworkBootTag) {
            // The cast is not checked at run time: it relies on the reader having created a
            // MhegNetworkBootInfo for tag 1. The else branch relies on MhegServiceBootInfo for tag
            // 2 in the same way, so a new tag needs its own branch.
            const auto& boot = static_cast<const MhegNetworkBootInfo&>(*sub);
            const uint8_t action = boot.getNbAction();
            doc.writeFormattedElement("Tag", "%s (%d)", "NetworkBootDescriptor", tag);
            doc.writeFormattedElement("Length", "%d", boot.getLength());
            doc.writeFormattedElement("NBVersion", "%d", boot.getNbVersion());
            doc.writeFormattedElement("NBAction", "%s (%d)", lookupName(content_texts::kNetworkBootAction, action),
                                      action);
            uint16_t length = 0;
            const uint8_t* info = boot.getNbInfo(length);
            writeHexRun(doc, "NBInfo", info, length);
        } else {
            const auto& boot = static_cast<const MhegServiceBootInfo&>(*sub);
            doc.writeFormattedElement("Tag", "%s (%d)", "ServiceBootDescriptor", tag);
            doc.writeFormattedElement("Length", "%d", boot.getLength());
            doc.writeFormattedElement("AssociationTag", "%d", boot.getValue());
        }
        doc.endElement();
    }
    doc.endElement();
}

// The MHEG-5 boot applications of data_broadcast_id 0x0106 (ETSI ES 202 184).
void writeBootApplications(TreeDoc& doc, DvbNames& names, MhegBootLoop* applications) {
    doc.startElement(0, 0, "BootableApplications");
    // With no loop or no entries, BootableApplications is written empty.
    for (; applications != nullptr && applications->hasEntry(); applications->next()) {
        const uint16_t typeCode = applications->getApplicationTypeCode();
        doc.startElement(0, 0, "Application");
        doc.writeFormattedElement("ApplicationTypeCode", "%s (0x%02X)", names.applicationProfileName(typeCode),
                                  typeCode);
        doc.writeFormattedElement("BootPriorityHint", "%d", applications->getBootPriorityHint());
        // This element groups the raw data bytes with the sub-descriptors, so it stays open across
        // writeSubDescriptors. The two endElement calls below close it and then Application.
        doc.startElement(0, 0, "AppSpecificBytes");
        uint16_t length = 0;
        const uint8_t* data = applications->getApplicationSpecificData(length);
        writeHexRun(doc, "DataBytes", data, length);
        // Ask for the sub-descriptors before applications->next(), since they belong to the
        // current application.
        writeSubDescriptors(doc, applications->getSubDescriptors());
        doc.endElement();
        doc.endElement();
    }
    doc.endElement();
}

// The system software update OUIs of data_broadcast_id 0x000A (ETSI TS 102 006).
void writeSoftwareUpdates(TreeDoc& doc, DvbNames& names, SsuUpdateLoop* updates) {
    doc.startElement(0, 0, "system_software_update_info");
    // Shared by the selectors and the private bytes. Each getter overwrites it, so every run must
    // be written before the next getter is called.
    uint16_t length = 0;
    if (updates != nullptr) {
        for (; updates->hasEntry(); updates->next()) {
            const uint8_t updateType = updates->getUpdateType();
            doc.startElement(0, 0, "SoftwareUpdateService");
            writeOui(doc, updates->getOui());
            doc.writeFormattedElement("UpdateType", "%s (%d)", names.updateTypeName(updateType), updateType);
            doc.writeFormattedElement("UpdateVersioningFlag", "%d", updates->getUpdateVersioningFlag() ? 1 : 0);
            doc.writeFormattedElement("UpdateVersion", "%d", updates->getUpdateVersion());
            const uint8_t* selector = updates->getSelector(length);
            writeHexRun(doc, "SelectorBytes", selector, length);
            doc.endElement();
        }
    }
    // When updates is null, no getter has run and length is still 0, so the call below receives a
    // null pointer with zero length and PrivateBytes is still written.
    const uint8_t* privateBytes = updates != nullptr ? updates->getPrivateData(length) : nullptr;
    writeHexRun(doc, "PrivateBytes", privateBytes, length);
    doc.endElement();
}

void writeContent(TreeDoc& doc, DataBroadcastIdDescriptor& descriptor, const ContentScope& scope) {
    DvbNames& names = *scope.names;
    constexpr uint16_t kSystemSoftwareUpdate = 0x000A;
    constexpr uint16_t kMhpApplications = 0x00F0;
    constexpr uint16_t kOcapApplications = 0x00F1;
    constexpr uint16_t kMhegBootApplications = 0x0106;
    const uint16_t dataBroadcastId = descriptor.getDataBroadcastId();
    doc.writeFormattedElement("DataBroadcastId", "%s (0x%02X)", names.dataBroadcastIdName(dataBroadcastId), dataBroadcastId);
    // The id alone selects the layout. The descriptor's matching getter is called only inside its
    // own case, so a selector is never read as another id's structure.
    switch (dataBroadcastId) {
    case kMhegBootApplications:
        writeBootApplications(doc, names, descriptor.getMhegBoot());
        return;
    case kMhpApplications:
    // Both ids carry the same list of application types. If the list is null,
    // AutoStartApplications stays empty.
    case kOcapApplications:
        doc.startElement(0, 0, "AutoStartApplications");
        if (ApplicationTypeList* types = descriptor.getApplicationTypeList(); types != nullptr) {
            for (; types->hasEntry(); types->next()) {
                doc.writeFormattedElement("ApplicationType", "0x%04X", types->getApplicationType());
            }
        }
        doc.endElement();
        return;
    case kSystemSoftwareUpdate:
        writeSoftwareUpdates(doc, names, descriptor.getSystemSoftwareUpdate());
        return;
    // An id with no known layout keeps its selector visible as plain hex.
    default: {
        uint16_t length = 0;
        const uint8_t* selector = descriptor.getIdSelector(length);
        writeHexRun(doc, "SelectorBytes", selector, length);
    }
    }
}

}  // namespace

TreeWriterPtr newDataBroadcastIdDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeNamedContentWriter<DataBroadcastIdDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
