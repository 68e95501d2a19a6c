#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

class DvbString;

// 0x4D short_event_descriptor (EN 300 468): ISO_639_language_code, then the event name and the
// text, each led by its length byte.
class ShortEventDescriptor : public DescriptorAccessor {
public:
    explicit ShortEventDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::ShortEvent, context) {}

    // Copies the language code: 0, or -1 when L < 7.
    int getLanguage(char* code) const;
    // Null unless event_name_length + 7 <= L (the text's length byte must fit too).
    DvbString* getEventName() const;
    // Null unless its length byte and all its bytes fit.
    DvbString* getText() const;
};

}  // namespace orv
