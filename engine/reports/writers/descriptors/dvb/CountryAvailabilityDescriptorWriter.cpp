/*
 * Writes the availability flag of a country availability descriptor and then a CountryCode element
 * for each country in its list.
 */
#include "engine/reports/writers/descriptors/dvb/CountryAvailabilityDescriptorWriter.h"

#include "engine/reports/writers/descriptors/ContentWriter.h"
#include "engine/reports/writers/descriptors/ContentWriterParts.h"
#include "engine/si/descriptors/dvb/CountryAvailabilityDescriptor.h"

namespace orv {

namespace {

void writeContent(TreeDoc& doc, CountryAvailabilityDescriptor& descriptor, const ContentScope&) {
    // Written ahead of the list because it gives the codes their meaning: countries where the
    // service is meant to be available, or where it is not.
    writeTrueFalse(doc, "CountryAvailabilityFlag", descriptor.getCountryAvailabilityFlag());
    for (; descriptor.hasEntry(); descriptor.next()) {
        // Declared inside the loop so each country starts from zeroed characters and nothing
        // carries over from the one before. There is no terminator.
        char code[3] = {};
        descriptor.getCountry(code);
        writeCode(doc, "CountryCode", code);
    }
}

}  // namespace

TreeWriterPtr newCountryAvailabilityDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier) {
    return makeContentWriter<CountryAvailabilityDescriptor>(descriptor, privateDataSpecifier, &writeContent);
}

}  // namespace orv
