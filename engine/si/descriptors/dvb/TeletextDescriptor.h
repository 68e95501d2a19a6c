#pragma once

#include "engine/si/descriptors/dvb/FixedEntryLoopDescriptor.h"

namespace orv {

// 0x56 teletext_descriptor (EN 300 468): 5-byte entries of ISO_639_language_code, teletext_type,
// teletext_magazine_number and teletext_page_number. The VBI_teletext_descriptor (0x46) has the
// same layout and the same operations.
class TeletextDescriptor : public FixedEntryLoopDescriptor {
public:
    explicit TeletextDescriptor(const DescriptorContext* context = nullptr)
        : TeletextDescriptor(DescriptorKind::Teletext, context) {}

    // Copies the entry's language code: 0, or -1 when no entry is left.
    int getLanguage(char* code) const { return entryCode(0, code); }
    // -1 when no entry is left.
    int getTeletextType() const { return hasEntry() ? static_cast<int>(entryField(24, 5)) : -1; }
    // 1 to 8: the coded magazine 0 is magazine 8. -1 when no entry is left.
    int getTeletextMagazineNumber() const;
    // -1 when no entry is left.
    int getTeletextPageNumber() const { return hasEntry() ? static_cast<int>(entryField(32, 8)) : -1; }

protected:
    TeletextDescriptor(DescriptorKind kind, const DescriptorContext* context)
        : FixedEntryLoopDescriptor(kind, context, 2, 5) {}
};

}  // namespace orv
