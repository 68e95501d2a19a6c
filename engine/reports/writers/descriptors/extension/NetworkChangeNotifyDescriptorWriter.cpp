/*
 * Reports planned network changes as a three-level tree: one wrapper, a Cell per descriptor entry,
 * and a NetworkChangeEvent per change of that cell. writeContent drives both cursors and passes
 * the current change to writeChange, which reads it without advancing. The names object is taken
 * from the scope once and handed down for the receiver category and change type.
 */
#include "engine/reports/writers/descriptors/extension/NetworkChangeNotifyDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/extension/NetworkChangeNotifyDescriptor.h"
#include "engine/si/time/UtcTimeHelper.h"

namespace orv {

namespace {

// Writes the change the reader currently stands on. The reference is const, so moving to the next
// change stays with the caller's loop.
void writeChange(TreeDoc& doc, DvbNames& names, const NetworkChangeReader& change) {
    constexpr uint32_t kSecondsPerHour = 3600;
    constexpr uint32_t kSecondsPerMinute = 60;
    doc.startElement(0, 0, "NetworkChangeEvent");
    doc.writeFormattedElement("NetworkChangeId", "%d", change.getNetworkChangeId());
    doc.writeFormattedElement("NetworkChangeVersion", "%d", change.getNetworkChangeVersion());
    // A null start time leaves the element out, and the rest of the event is still written.
    if (const UtcTime* start = change.getStartTimeOfChange(); start != nullptr) {
        doc.writeFormattedElement("StartTimeOfChange", "%04d/%02d/%02d %02d:%02d:%02d", start->getYear(),
                                  start->getMonth(), start->getDay(), start->getHour(), start->getMinute(),
                                  start->getSecond());
    }
    // The duration is in seconds and is split into hours, minutes and seconds: 5025 gives 5025 /
    // 3600 = 1, 1425 / 60 = 23 and 5025 % 60 = 45, so 01:23:45. Hours are not wrapped into days,
    // so 360000 prints as 100:00:00.
    const uint32_t duration = change.getChangeDuration();
    doc.writeFormattedElement("DurationOfChange", "%02u:%02u:%02u", duration / kSecondsPerHour,
                              duration % kSecondsPerHour / kSecondsPerMinute, duration % kSecondsPerMinute);
    const uint8_t category = change.getReceiverCategory();
    doc.writeFormattedElement("ReceiverCategory", "%s (0x%X)", names.receiverCategoryName(category), category);
    const bool invariantPresent = change.getInvariantTsPresent();
    writeTrueFalse(doc, "InvariantTsPresent", invariantPresent);
    const uint8_t changeType = change.getChangeType();
    doc.writeFormattedElement("ChangeType", "%s (0x%X)", names.changeTypeName(changeType), changeType);
    doc.writeFormattedElement("MessageId", "%d", change.getMessageId());
    uint16_t originalNetworkId = 0;
    uint16_t transportStreamId = 0;
    // The flag is tested first, so the getter is called only when the invariant stream is
    // announced. If it returns false, both ids are left out although InvariantTsPresent already
    // says true.
    if (invariantPresent && change.getInvariantTs(originalNetworkId, transportStreamId)) {
        doc.writeFormattedElement("InvariantTsOriginalTransportStreamId", "0x%04X", transportStreamId);
        doc.writeFormattedElement("InvariantTsOriginalNetworkId", "0x%04X", originalNetworkId);
    }
    doc.endElement();
}

void writeContent(TreeDoc& doc, NetworkChangeNotifyDescriptor& descriptor, const ContentScope& scope) {
    DvbNames& names = *scope.names;
    // Opened before the loop, so a descriptor without cells still yields this element, with
    // nothing in it.
    doc.startElement(0, 0, "ScheduledNetworkChanges");
    for (; descriptor.hasEntry(); descriptor.next()) {
        const uint16_t cellId = descriptor.getCellId();
        doc.startElement(0, 0, "Cell");
        // Cell id 0 stands for the whole network and not for one cell, so it gets a text with the
        // number kept in brackets.
        if (cellId == 0) {
            doc.writeFormattedElement("CellId", "Affects all cells (%d)", cellId);
        } else {
            doc.writeFormattedElement("CellId", "%d", cellId);
        }
        // Without a change reader the Cell element holds just its id.
        if (NetworkChangeReader* changes = descriptor.getChanges(); changes != nullptr) {
            for (; changes->hasEntry(); changes->next()) writeChange(doc, names, *changes);
        }
        doc.endElement();
    }
    doc.endElement();
}

}  // namespace

TreeWriterPtr newNetworkChangeNotifyDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeNamedContentWriter<NetworkChangeNotifyDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
