#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

class DvbString;

// 0x89 guidance_descriptor (UK D-Book, private_data_specifier 0x233A): guidance_type 0 carries a
// language code and the text from byte 3, guidance_type 1 a guidance_mode byte first; other types
// are reserved and carry nothing this accessor reads.
class GuidanceDescriptor : public DescriptorAccessor {
public:
    explicit GuidanceDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::Guidance, context) {}

    // 2 bits; -1 when L < 3.
    int getGuidanceType() const { return static_cast<int>(field(3, 22, 2, static_cast<uint32_t>(-1))); }
    // Bit 0 of byte 3, for guidance_type 1 only; else 0.
    uint8_t getGuidanceMode() const;
    // Copies the language code (bytes 3-5 for type 0, L >= 6; bytes 4-6 for type 1, L >= 7): 0.
    // For another type three spaces are written and the result is -1; a descriptor too short for
    // its code gives -1.
    int getLanguage(char* code) const;
    // The text over bytes 6 (type 0) or 7 (type 1) to the end; null for other types or when too
    // short.
    DvbString* getText() const;

private:
    // Offset of the language code for this guidance_type; 0 for a type without one.
    size_t languageOffset() const;
};

}  // namespace orv
