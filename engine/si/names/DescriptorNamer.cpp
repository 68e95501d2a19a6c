/*
 * Picks a descriptor's display name by narrowing down which table applies. The generic namer
 * splits the tag range first, then lets a registration format identifier decide, and only without
 * one turns to the private_data_specifier. The AIT namer skips all this and uses the tag alone.
 * The order of the tests matters, since each one relies on the earlier ones having returned.
 */
#include "engine/si/names/DescriptorNamer.h"

#include "engine/si/names/NameTable.h"
#include "engine/si/names/tables/DescriptorNames.h"

#include <algorithm>

namespace orv {
namespace {

constexpr std::uint8_t kExtensionDescriptorTag = 0x7F;
constexpr std::uint8_t kAtscAc3DescriptorTag = 0x81;
constexpr std::uint8_t kLastSharedPrivateTag = 0x89;

bool isDtsFormat(std::uint32_t formatIdentifier)
{
    return formatIdentifier == fourCharCode("DTS1") || formatIdentifier == fourCharCode("DTS2") ||
           formatIdentifier == fourCharCode("DTS3") || formatIdentifier == fourCharCode("DTSH");
}

// User-private tags 0x80 to 0xFE without a registration format identifier.
const char* privateTagName(std::uint32_t privateDataSpecifier, std::uint8_t tag)
{
    if (privateDataSpecifier >= 2 && privateDataSpecifier <= 4) {
        return lookupName(kBskybTagNames, tag);
    }
    if (privateDataSpecifier == 0x233A) {
        return lookupName(kPrivateTagNamesFirst, tag);
    }
    // These specifiers share the first table up to tag 0x89; tag 0x8A is the first to go to the
    // Freesat table.
    if (privateDataSpecifier == fourCharCode("FSAT") || privateDataSpecifier == fourCharCode("FREI")) {
        return tag <= kLastSharedPrivateTag ? lookupName(kPrivateTagNamesFirst, tag)
                                            : lookupName(kFreesatTagNames, tag);
    }
    if (std::ranges::find(kSecondTableSpecifiers, privateDataSpecifier) !=
        std::end(kSecondTableSpecifiers)) {
        return lookupName(kPrivateTagNamesSecond, tag);
    }
    return lookupName(kOtherPrivateTagNames, tag);
}

} // namespace

const char* GenericDescriptorNamer::name(std::uint32_t formatIdentifier,
                                         std::uint32_t privateDataSpecifier, std::uint8_t tag,
                                         std::uint8_t extensionTag) const
{
    if (tag < kExtensionDescriptorTag) {
        return lookupName(kDescriptorTagNames, tag);
    }
    if (tag == kExtensionDescriptorTag) {
        // A DTS format identifier wins here whatever the extension tag says.
        if (isDtsFormat(formatIdentifier)) {
            return "DTS-HDAudioStreamDescriptor";
        }
        return lookupName(kExtensionTagNames, extensionTag);
    }
    if (tag == 0xFF) {
        return "Unknown";
    }
    // Any nonzero format identifier settles the name, so the specifier is ignored. With "AC-3",
    // tag 0x81 gives the AC3 name and tag 0x82 gives "Unknown".
    if (formatIdentifier != 0) {
        if (formatIdentifier == fourCharCode("AC-3") || isDtsFormat(formatIdentifier)) {
            return tag == kAtscAc3DescriptorTag ? "ATSC AC3Descriptor" : "Unknown";
        }
        return "User Defined";
    }
    return privateTagName(privateDataSpecifier, tag);
}

const char* AitDescriptorNamer::name(std::uint32_t, std::uint32_t, std::uint8_t tag,
                                     std::uint8_t) const
{
    return lookupName(kAitDescriptorNames, tag);
}

std::uint8_t descriptorExtensionTag(std::span<const std::uint8_t> descriptorBytes)
{
    return descriptorBytes.size() >= 3 ? descriptorBytes[2] : 0xFF;
}

} // namespace orv
