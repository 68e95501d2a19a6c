#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

class DvbString;

// The loop shared by the multilingual network, bouquet and component name descriptors: entries
// of ISO_639_language_code, a length byte and that many text bytes. The walk moves past each
// entry as declared but never beyond the descriptor.
class MultilingualTextLoopDescriptor : public DescriptorAccessor {
public:
    // position + 4 <= L.
    bool hasEntry() const { return position_ + 4 <= wholeLength(); }
    // Moves past the entry (to the end at most); false (and stays) when no entry is left.
    bool next();
    // Copies the entry's language code: 0, or -1 when no entry is left.
    int getLanguage(char* code) const;

protected:
    MultilingualTextLoopDescriptor(DescriptorKind kind, const DescriptorContext* context, size_t firstEntry)
        : DescriptorAccessor(kind, context), firstEntry_(firstEntry), position_(firstEntry) {}

    void onAim() override { position_ = firstEntry_; }
    // The entry's text; null when no entry is left or the text does not fit.
    DvbString* entryText() const;

private:
    size_t firstEntry_;
    size_t position_;
};

}  // namespace orv
