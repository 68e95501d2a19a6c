#include "engine/reports/writers/descriptors/dvb/CableDeliverySystemDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/dvb/CableDeliverySystemDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, CableDeliverySystemDescriptor& descriptor, const ContentScope& scope) {
    DvbNames& names = *scope.names;
    constexpr uint32_t kHundredHzPerMHz = 10000;
    writeFrequency(doc, "CentreFrequency", descriptor.getFrequency(), kHundredHzPerMHz, "%u.%04uMHz (%u)");
    const uint8_t modulation = descriptor.getModulation();
    doc.writeFormattedElement("Modulation", "%s (%d)", names.cableModulationName(modulation), modulation);
    doc.writeFormattedElement("FECOuter", "%d", descriptor.getFecOuter());
    // The accessor gives the seven BCD digits times ten (units of 10 symbol/s); the tree shows the
    // digits themselves, in units of 100 symbol/s (0274500 is 274500).
    doc.writeFormattedElement("SymbolRate", "%u", descriptor.getSymbolRate() / 10);
    doc.writeFormattedElement("FECInner", "%d", descriptor.getFecInner());
}

}  // namespace

TreeWriterPtr newCableDeliverySystemDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeNamedContentWriter<CableDeliverySystemDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
