#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"
#include "engine/si/descriptors/dvb/DvbFieldReads.h"

namespace orv {

// One entry of a content_identifier_descriptor, over the bytes from the entry to the end of the
// descriptor.
class ContentIdentifierEntry : public NestedView {
public:
    static constexpr uint16_t kNoCridRef = 255;

    uint8_t getCridType() const { return static_cast<uint8_t>(at(0, 0, 6)); }
    uint8_t getCridLocation() const { return static_cast<uint8_t>(at(0, 6, 2)); }
    // The CRID bytes (length = crid_length) for crid_location 0 when they fit; else null and 0.
    const uint8_t* getCrid(uint16_t& length) const;
    // The CRID bytes of location 0 that lie inside the descriptor: crid_length of them, or as many
    // as the descriptor still holds when crid_length claims more; null and 0 when none is there.
    const uint8_t* getCridInside(uint16_t& length) const;
    // crid_ref for crid_location 1; 255 otherwise or when fewer than three bytes remain.
    uint16_t getCridRef() const;

    void aim(std::span<const uint8_t> bytes) { aimView(bytes); }
};

// 0x76 content_identifier_descriptor (EN 300 468, TS 102 323): entries of crid_type and
// crid_location, then the CRID led by its length (location 0) or a 16-bit crid_ref (location 1).
class ContentIdentifierDescriptor : public DescriptorAccessor {
public:
    explicit ContentIdentifierDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::ContentIdentifier, context) {}

    bool hasEntry() const { return position_ + 1 <= wholeLength(); }
    // Moves past the entry: location 0 past the length byte and the CRID bytes, location 1 past
    // crid_ref, other locations past the first byte only; never beyond the descriptor. False (and
    // stays) when no entry is left.
    bool next();
    // The entry at the position; null when no entry is left. Valid until the next call.
    ContentIdentifierEntry* getEntry();

protected:
    void onAim() override { position_ = 2; }

private:
    size_t position_ = 2;
    ContentIdentifierEntry entry_;
};

}  // namespace orv
