#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "engine/model/rules/RuleFormat.h"
#include "engine/model/rules/RuleLocation.h"

namespace orv {

class DescriptorIterator;

// The placement check of one descriptor loop (PMT program_info, SDT service loop, NIT first and
// second loops): the descriptors are walked in loop order with a private value in force that
// starts at 0; a registration (0x05), private_data_indicator (0x0F) or private_data_specifier
// (0x5F) descriptor sets it to its 32-bit value, and from the first descriptor at which it is not
// 0 (that one included) nothing more is examined: the rest of the loop is private territory.
// Before that, misplaced(tag) is called for every descriptor whose tag is not in `allowedTags`.
void findMisplacedDescriptors(DescriptorIterator* descriptors, std::span<const uint8_t> allowedTags,
                              const std::function<void(uint8_t)>& misplaced);

// Reports every misplaced descriptor with row Row of the table, whose one argument is the
// descriptor text of the tag at the location, as it stands.
template <const auto& Formats, size_t Row>
void checkDescriptorPlacement(DescriptorIterator* descriptors, std::span<const uint8_t> allowedTags,
                              RuleLocation& location, ViolationLog* log)
{
    findMisplacedDescriptors(descriptors, allowedTags, [&](uint8_t tag) {
        reportRow<Formats, Row>(log, &location, location.getDescriptorText(-1, tag));
    });
}

}  // namespace orv
