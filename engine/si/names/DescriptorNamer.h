#pragma once

#include <cstdint>
#include <span>

namespace orv {

// Names a descriptor for tree documents and violation texts. The name depends on more than
// the tag: the extension tag for tag 0x7F, the registration format_identifier for a few
// audio descriptors and the private_data_specifier in force for user-private tags. The
// namers take these as plain values so that any descriptor representation can be named.
class DescriptorNamer {
public:
    virtual ~DescriptorNamer() = default;

    // The display name (a constant UTF-8 text, possibly empty). extensionTag is only read
    // for tag 0x7F; descriptorExtensionTag() gives it for a descriptor's bytes.
    virtual const char* name(std::uint32_t formatIdentifier, std::uint32_t privateDataSpecifier,
                             std::uint8_t tag, std::uint8_t extensionTag) const = 0;
};

// Descriptors of PSI/SI tables other than the AIT.
class GenericDescriptorNamer final : public DescriptorNamer {
public:
    const char* name(std::uint32_t formatIdentifier, std::uint32_t privateDataSpecifier,
                     std::uint8_t tag, std::uint8_t extensionTag) const override;
};

// Descriptors inside an AIT, which have a tag space of their own; the format identifier,
// the specifier and the extension tag are not used.
class AitDescriptorNamer final : public DescriptorNamer {
public:
    const char* name(std::uint32_t formatIdentifier, std::uint32_t privateDataSpecifier,
                     std::uint8_t tag, std::uint8_t extensionTag) const override;
};

// The descriptor_tag_extension of a whole descriptor (tag, length, body): its third byte,
// or 0xFF when the descriptor is shorter than three bytes, which names it as a user-defined
// extension rather than reading past its end.
std::uint8_t descriptorExtensionTag(std::span<const std::uint8_t> descriptorBytes);

} // namespace orv
