#pragma once
// 0x55 parental_rating_descriptor: the ratings by country, as minimum ages.

#include <cstdint>

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

// The content writer of a descriptor the parser read as a ParentalRatingDescriptor.
TreeWriterPtr newParentalRatingDescriptorWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier);

}  // namespace orv
