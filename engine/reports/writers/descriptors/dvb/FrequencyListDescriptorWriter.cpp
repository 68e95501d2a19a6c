/*
 * Writes the coding type of a frequency list descriptor, by name and number, and then a Frequency
 * element for each entry.
 */
#include "engine/reports/writers/descriptors/dvb/FrequencyListDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/dvb/FrequencyListDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, FrequencyListDescriptor& descriptor, const ContentScope& scope) {
    DvbNames& names = *scope.names;
    // Narrowed to a plain number so that one value can serve as both the lookup key and the %d
    // argument.
    const uint8_t codingType = static_cast<uint8_t>(descriptor.getCodingType());
    doc.writeFormattedElement("CodingType", "%s (%d)", names.deliverySystemName(codingType), codingType);
    // For example, carried bits 0x01170000 print as 18284544, not as the digits 01170000, and a
    // value with the top bit set prints as negative.
    for (; descriptor.hasEntry(); descriptor.next()) {
        // The 32 bits as carried: neither decoded from BCD nor scaled, shown as a signed number.
        doc.writeFormattedElement("Frequency", "%d", static_cast<int32_t>(descriptor.getCentreFrequency()));
    }
}

}  // namespace

TreeWriterPtr newFrequencyListDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeNamedContentWriter<FrequencyListDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
