#pragma once

#include <cstdint>

#include "engine/si/descriptors/DescriptorKind.h"

namespace orv {

// The accessor type of a descriptor: by tag; for tag 0x7F by extensionTag (-1 when the
// descriptor is too short to carry one, which gives None); for tags 0x80 to 0xFE by the
// private_data_specifier in force (0 when none). Tags without a type give None.
DescriptorKind lookupDescriptorKind(uint8_t tag, int extensionTag, uint32_t privateDataSpecifier);

// Whether a tag is user-private (0x80 to 0xFE): such descriptors are visible only under a
// private_data_specifier that the caller or the receiver profile accepts.
constexpr bool isUserPrivateTag(uint8_t tag) { return tag >= 0x80 && tag <= 0xFE; }

}  // namespace orv
