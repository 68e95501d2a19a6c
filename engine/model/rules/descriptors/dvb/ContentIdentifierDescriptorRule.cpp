/*
 * Walks the CRID entries with its own bit reader, taking from each entry one byte of type and
 * location and then a body whose shape the location decides. CRIDs carried in place are tested for
 * length and bytes, and references are stepped over. The walk stops when the bytes run out or at a
 * reserved location.
 */
#include "engine/model/rules/descriptors/dvb/ContentIdentifierDescriptorRule.h"

#include <algorithm>

#include "engine/core/runtime/BitReader.h"

namespace orv {

namespace {

constexpr uint8_t kLocationCarried = 0;
constexpr uint8_t kLocationReference = 1;
constexpr size_t kLongestCrid = 64;

}  // namespace

void ContentIdentifierDescriptorRule::run(ViolationLog& log)
{
    // The entries are walked over the descriptor's own bytes: crid_length is a claim, and a CRID
    // longer than the rest of the descriptor is examined as far as it is there.
    uint16_t wholeLength = 0;
    const uint8_t* bytes = descriptor().DescriptorAccessor::getBytes(wholeLength);
    if (bytes == nullptr)
        return;
    BitReader entries(std::span<const uint8_t>(bytes, wholeLength));
    // Steps over the tag and length bytes to reach the first entry.
    entries.skipBytes(2);
    while (entries.bytesLeft() >= 1) {
        // The type is the upper six bits: 0xC5 gives type 0x31 and location 1.
        const uint8_t type = static_cast<uint8_t>(entries.readBits(6));
        const uint8_t location = static_cast<uint8_t>(entries.readBits(2));
        if (type >= 0x04 && type <= 0x1F)
            report<kTypeReserved>(log, descriptorText(), type);
        if (type >= 0x20 && registry() != nullptr && scope() == SpecifierScope::Omitted)
            report<kPrivateTypeUnscoped>(log, descriptorText(), type);
        if (location == kLocationCarried) {
            const uint8_t cridLength = entries.readU8();
            const std::span<const uint8_t> crid = entries.readBytesClamped(cridLength);
            // Tests the claimed length, not the bytes found: a claim of 70 with 10 left gives this
            // row, and the encoding test sees only those 10.
            if (cridLength > kLongestCrid)
                report<kCridLength>(log, descriptorText(), cridLength);
            if (std::any_of(crid.begin(), crid.end(), [](uint8_t b) { return b < 0x20 || b > 0x7F; }))
                report<kCridEncoding>(log, descriptorText());
        } else if (location == kLocationReference) {
            entries.readBytesClamped(2);
        } else {
            report<kLocationReserved>(log, descriptorText(), location);
            report<kLocation>(log, descriptorText(), location);
            return;
        }
    }
}

}  // namespace orv
