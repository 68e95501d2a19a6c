#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// 0x0A ISO_639_language_descriptor (ISO/IEC 13818-1): a loop of 4-byte entries from byte 2.
// Walk it as: while hasEntry, read the entry, then next.
class ISO639LanguageDescriptor : public DescriptorAccessor {
public:
    static constexpr size_t kEntrySize = 4;

    explicit ISO639LanguageDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::ISO639Language, context) {}

    bool hasEntry() const;
    // Moves past the entry; false (and stays) when none is left.
    bool next();
    // Copies the entry's three-letter code into code[0..2] (no terminator): 0, or -1 when no
    // entry is left or code is null.
    int getLanguage(char* code) const;
    // audio_type of the entry; -1 when no entry is left.
    int getAudioType() const;

protected:
    void onAim() override { position_ = 2; }

private:
    size_t position_ = 2;
};

}  // namespace orv
