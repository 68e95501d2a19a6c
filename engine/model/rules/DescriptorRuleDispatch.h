#pragma once

#include <cstdint>

#include "engine/si/descriptors/DescriptorKind.h"

namespace orv {

class DescriptorAccessor;

// The rule a descriptor gets, before any rule is made.
struct DescriptorRuleChoice {
    enum class Rule : uint8_t {
        None,               // no rule
        Typed,              // the typed rule of `kind` (when the rule table has one)
        Reserved,           // tags 0x00 and 0x01
        Unchecked,          // NVOD_reference 0x4B and URI_linkage extension 0x13: nothing to check
        UndefinedPrivate,   // a private tag the specifier's receiver profile does not define
        ByTag,              // a descriptor without a type whose rule reads its tag and length (kTagRuleTable)
    };
    Rule rule = Rule::None;
    DescriptorKind kind = DescriptorKind::None;

    bool operator==(const DescriptorRuleChoice&) const = default;
};

// The rule of a descriptor by tag, extension tag (-1 when the descriptor is too short to carry
// one) and private_data_specifier in force (0 when none), consistent with the accessor kind the
// parser gives the same descriptor: a typed rule is chosen only where the parser has a typed
// accessor, so a private descriptor the parser leaves raw (under "FSAT", "FREI" or specifiers 2
// to 4) never reaches a rule that reads typed fields.
DescriptorRuleChoice chooseDescriptorRule(uint8_t tag, int extensionTag, uint32_t privateDataSpecifier);

// The first byte after descriptor_length when the whole descriptor is at least 3 bytes; -1 when
// shorter (such an extension descriptor has no extension tag and gets no rule).
int extensionTagOf(const uint8_t* bytes, uint16_t wholeLength);
int extensionTagOf(const DescriptorAccessor& descriptor);

// The 32-bit value of body bytes 0 to 3 of a scoping descriptor (private_data_specifier 0x5F,
// private_data_indicator 0x0F, registration 0x05 format_identifier); 0 with fewer than 4.
uint32_t scopingValueOf(const DescriptorAccessor& descriptor);

}  // namespace orv
