/*
 * Prints satellite tuning parameters. writeContent turns the scaled integers into decimal text
 * with integer arithmetic only, and finds the names of coded fields in the content_texts tables.
 * It needs nothing from the scope, so the plain makeContentWriter is enough.
 */
#include "engine/reports/writers/descriptors/dvb/SatelliteDeliverySystemDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentTexts.h"
#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/dvb/SatelliteDeliverySystemDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, SatelliteDeliverySystemDescriptor& descriptor, const ContentScope&) {
    using namespace content_texts;
    // The frequency counts steps of 10 kHz. With this divisor 1172750 splits into 11 and 72750,
    // and the five digits of %05u keep leading zeros in the fraction; divisor and format must
    // change together.
    constexpr uint32_t kTenKHzPerGHz = 100000;
    constexpr uint32_t kHundredSymbolsPerMega = 10000;
    writeFrequency(doc, "CentreFrequency", descriptor.getFrequency(), kTenKHzPerGHz, "%u.%05uGHz (%u)");
    const uint16_t position = descriptor.getOrbitalPosition();
    // The position is in tenths of a degree: 192 prints as "19.2 (192)" and 50 as "05.0 (50)". The
    // direction is in the next element.
    doc.writeFormattedElement("OrbitalPosition", "%02d.%d (%d)", position / 10, position % 10, position);
    const bool east = descriptor.getWestEastFlag();
    doc.writeFormattedElement("WestEastFlag", "%s (%d)", east ? "East" : "West", east ? 1 : 0);
    const uint8_t polarization = descriptor.getPolarization();
    doc.writeFormattedElement("Polarization", "%s (%d)", lookupName(kPolarization, polarization), polarization);
    doc.writeFormattedElement("RollOff", "%d", descriptor.getRollOff());
    const uint8_t system = descriptor.getModulationSystem();
    doc.writeFormattedElement("ModulationSystem", "%s (%d)", lookupName(kModulationSystem, system), system);
    const uint8_t modulation = descriptor.getModulationType();
    doc.writeFormattedElement("ModulationType", "%s (%d)", lookupName(kSatelliteModulation, modulation), modulation);
    const uint32_t symbolRate = descriptor.getSymbolRate();
    // The rate counts units of 100 symbols per second: 275000 gives 27 and 5000, printed as
    // "027,5000 MS/s" with a comma as the decimal mark.
    doc.writeFormattedElement("SymbolRate", "%03u,%04u MS/s", symbolRate / kHundredSymbolsPerMega,
                              symbolRate % kHundredSymbolsPerMega);
    const uint8_t fec = descriptor.getFecInner();
    doc.writeFormattedElement("FECInner", "%s (%d)", lookupName(kSatelliteFec, fec), fec);
}

}  // namespace

TreeWriterPtr newSatelliteDeliverySystemDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<SatelliteDeliverySystemDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
