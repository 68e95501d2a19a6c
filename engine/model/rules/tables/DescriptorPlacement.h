#pragma once

#include <cstdint>
#include <span>

namespace orv {

class DescriptorIterator;
class RuleLocation;
class ViolationLog;
struct RuleFinding;

// The placement check of one descriptor loop (PMT program_info, SDT service loop, NIT first and
// second loops): the descriptors are walked in loop order with a private value in force that
// starts at 0; a registration (0x05), private_data_indicator (0x0F) or private_data_specifier
// (0x5F) descriptor sets it to its 32-bit value, and from the first descriptor at which it is not
// 0 (that one included) nothing more is examined: the rest of the loop is private territory.
// Before that, every descriptor whose tag is not in `allowedTags` is reported with `finding`
// (its one argument is the descriptor text of the tag at the location, as it stands).
void checkDescriptorPlacement(DescriptorIterator* descriptors, std::span<const uint8_t> allowedTags,
                              RuleLocation& location, ViolationLog* log, const RuleFinding& finding);

}  // namespace orv
