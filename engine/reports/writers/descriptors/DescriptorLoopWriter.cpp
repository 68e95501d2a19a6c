/*
 * Walks one descriptor loop and gives each descriptor to a writer that the factory picks from the
 * table id and the scope values in force. Outside an AIT, track() runs before the factory call, so
 * a descriptor that sets a scope is itself written under the value it brings.
 */
#include "engine/reports/writers/descriptors/DescriptorLoopWriter.h"

#include "engine/model/rules/DescriptorRuleDispatch.h"
#include "engine/reports/writers/SITreeWriterFactory.h"
#include "engine/si/descriptors/DescriptorAccessor.h"
#include "engine/si/descriptors/DescriptorLoop.h"

namespace orv {

namespace {

constexpr uint8_t kRegistrationTag = 0x05;
constexpr uint8_t kPrivateDataIndicatorTag = 0x0F;
constexpr uint8_t kPrivateDataSpecifierTag = 0x5F;

}  // namespace

void DescriptorLoopWriter::track(const DescriptorAccessor& descriptor) {
    const uint8_t tag = descriptor.getTag();
    if (tag == kPrivateDataIndicatorTag || tag == kPrivateDataSpecifierTag) {
        // The latest scoping descriptor wins and clears the other kind: after 0x5F and then 0x05,
        // only the format identifier is in force.
        privateDataSpecifier_ = scopingValueOf(descriptor);
        formatIdentifier_ = 0;
    } else if (tag == kRegistrationTag) {
        formatIdentifier_ = scopingValueOf(descriptor);
        privateDataSpecifier_ = 0;
    }
}

int32_t DescriptorLoopWriter::write(TreeDoc* doc) {
    if (doc == nullptr) return 0;
    // Reset on each call, so a repeated write() does not begin with the values the previous walk
    // ended on.
    privateDataSpecifier_ = 0;
    formatIdentifier_ = 0;
    doc->startElement(10, 0, "DescriptorLoop");
    if (iterator_ != nullptr) {
        iterator_->rewind();
        while (iterator_->hasNext()) {
            DescriptorAccessor* descriptor = iterator_->next();
            if (descriptor == nullptr) continue;
            if (tableId_ != kAitTableId) track(*descriptor);
            doc->startElement(2, 0, "Descriptor");
            TreeWriterPtr writer =
                factory_.newDescriptorTreeWriter(tableId_, formatIdentifier_, privateDataSpecifier_, descriptor);
            // Without a writer the "Descriptor" element stays empty, but it is still closed below.
            if (writer) writer->write(doc);
            doc->endElement();
        }
    }
    doc->endElement();
    return 1;
}

}  // namespace orv
