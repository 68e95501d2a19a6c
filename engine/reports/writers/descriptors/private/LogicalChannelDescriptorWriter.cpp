/*
 * Writes logical channel entries as "Service" elements, for this descriptor and for others built
 * on the same entry loop. The local writeContent only decides from the private data specifier
 * whether the visible flag is shown, then leaves the walk to writeLogicalChannels.
 */
#include "engine/reports/writers/descriptors/private/LogicalChannelDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/private/LogicalChannelDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, LogicalChannelDescriptor& descriptor, const ContentScope& scope) {
    constexpr uint32_t kSpecifierUkDtt = 0x233A;
    // The UK D-Book entry has no visible_service_flag: that bit is reserved there.
    writeLogicalChannels(doc, descriptor, scope.privateDataSpecifier != kSpecifierUkDtt);
}

}  // namespace

// Walks the descriptor's own cursor from where it stands to the end, so the entries are used up by
// the call. With no entry left, nothing is written.
void writeLogicalChannels(TreeDoc& doc, LogicalChannelLoopDescriptor& descriptor, bool withVisibleFlag) {
    for (; descriptor.hasEntry(); descriptor.next()) {
        doc.startElement(0, 0, "Service");
        doc.writeFormattedElement("ServiceId", "%d", descriptor.getServiceId());
        doc.writeFormattedElement("LCN", "%d", descriptor.getLogicalChannelNumber());
        // With specifier 0x233A the plain descriptor arrives here with false and its "Service"
        // ends after "LCN"; any other specifier adds a 1 or 0.
        if (withVisibleFlag) doc.writeFormattedElement("VisibleFlag", "%d", descriptor.getVisibleServiceFlag() ? 1 : 0);
        doc.endElement();
    }
}

TreeWriterPtr newLogicalChannelDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<LogicalChannelDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
