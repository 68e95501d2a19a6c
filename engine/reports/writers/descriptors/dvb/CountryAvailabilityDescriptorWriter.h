#pragma once
// 0x49 country_availability_descriptor: the flag, then one "CountryCode" per country.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a CountryAvailabilityDescriptor.
TreeWriterPtr newCountryAvailabilityDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
