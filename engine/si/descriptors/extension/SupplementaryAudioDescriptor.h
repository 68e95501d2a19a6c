#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// Extension 0x06 supplementary_audio_descriptor (EN 300 468).
class SupplementaryAudioDescriptor : public DescriptorAccessor {
public:
    explicit SupplementaryAudioDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::SupplementaryAudio, context) {}

    // L >= 4 for these three.
    uint8_t getMixType() const { return static_cast<uint8_t>(field(4, 24, 1)); }
    uint8_t getEditorialClassification() const { return static_cast<uint8_t>(field(4, 25, 5)); }
    bool getLanguageCodePresent() const { return flag(4, 31); }
    // Writes three spaces into code, then copies the language code: 0 when language_code_present
    // and L >= 7, else -1.
    int getLanguage(char* code) const;
    // The private_data bytes from byte 4, or from 7 when the language code is present; null and 0
    // unless that start lies before L (and L >= 4).
    const uint8_t* getPrivateData(uint16_t& length) const;
};

}  // namespace orv
