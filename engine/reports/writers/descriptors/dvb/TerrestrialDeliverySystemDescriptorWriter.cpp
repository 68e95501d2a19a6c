/*
 * Prints terrestrial tuning parameters. writeContent goes through the fields once, without a loop,
 * and looks up the names of most coded fields in scope.names, so the factory uses the named maker.
 * The raw number stays beside each looked-up name.
 */
#include "engine/reports/writers/descriptors/dvb/TerrestrialDeliverySystemDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/dvb/TerrestrialDeliverySystemDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, TerrestrialDeliverySystemDescriptor& descriptor, const ContentScope& scope) {
    DvbNames& names = *scope.names;
    // The scaling and the text format are left to writeFrequency10Hz, which takes the value in
    // units of 10 Hz; it must be passed unscaled.
    writeFrequency10Hz(doc, "CentreFrequency", descriptor.getCentreFrequency());
    const uint8_t bandwidth = descriptor.getBandwidth();
    doc.writeFormattedElement("Bandwidth", "%s (%d)", names.bandwidthName(bandwidth), bandwidth);
    const uint8_t priority = descriptor.getPriority();
    doc.writeFormattedElement("Priority", "%s (%d)", names.priorityName(priority), priority);
    // This indicator and the next are printed as the numbers the getters return, with no name and
    // no conversion to yes or no.
    doc.writeFormattedElement("TimeSliceIndicator", "%d", descriptor.getTimeSlicingIndicator());
    doc.writeFormattedElement("FEC", "%d", descriptor.getMpeFecIndicator());
    const uint8_t constellation = descriptor.getConstellation();
    doc.writeFormattedElement("Constellation", "%s (%d)", names.constellationName(constellation), constellation);
    // Written as a bare code, without a name.
    doc.writeFormattedElement("Hierarchy", "%d", descriptor.getHierarchyInformation());
    const uint8_t codeRateHp = descriptor.getCodeRateHpStream();
    doc.writeFormattedElement("CodeRateHP", "%s (%d)", names.codeRateName(codeRateHp), codeRateHp);
    // Both streams use the same code rate names, so one lookup serves the high and low priority
    // rates.
    const uint8_t codeRateLp = descriptor.getCodeRateLpStream();
    doc.writeFormattedElement("CodeRateLP", "%s (%d)", names.codeRateName(codeRateLp), codeRateLp);
    const uint8_t guard = descriptor.getGuardInterval();
    doc.writeFormattedElement("Guard", "%s (%d)", names.guardIntervalName(guard), guard);
    const uint8_t transmission = descriptor.getTransmissionMode();
    doc.writeFormattedElement("Transmission", "%s (%d)", names.transmissionModeName(transmission), transmission);
    // Mapped to 1 or 0 explicitly, so that the argument is an int, as %d expects.
    doc.writeFormattedElement("OtherFrequencyFlag", "%d", descriptor.getOtherFrequencyFlag() ? 1 : 0);
}

}  // namespace

TreeWriterPtr newTerrestrialDeliverySystemDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeNamedContentWriter<TerrestrialDeliverySystemDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
