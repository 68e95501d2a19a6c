#pragma once

#include "engine/si/descriptors/dvb/FixedEntryLoopDescriptor.h"

namespace orv {

// 0x59 subtitling_descriptor (EN 300 468): 8-byte entries.
class SubtitlingDescriptor : public FixedEntryLoopDescriptor {
public:
    static constexpr uint16_t kAbsent = 65535;

    explicit SubtitlingDescriptor(const DescriptorContext* context = nullptr)
        : FixedEntryLoopDescriptor(DescriptorKind::Subtitling, context, 2, 8) {}

    // Copies the entry's language code: 0, or -1 when no entry is left.
    int getLanguage(char* code) const { return entryCode(0, code); }
    // -1 when no entry is left.
    int getSubtitlingType() const { return hasEntry() ? static_cast<int>(entryField(24, 8)) : -1; }
    uint16_t getCompositionPageId() const { return static_cast<uint16_t>(entryField(32, 16)); }
    // 65535 when no entry is left.
    uint16_t getAncillaryPageId() const { return static_cast<uint16_t>(entryField(48, 16, kAbsent)); }
};

}  // namespace orv
