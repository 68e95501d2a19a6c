#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

class DvbString;

// Extension 0x08 message_descriptor (EN 300 468). Every getter needs L >= 7.
class MessageDescriptor : public DescriptorAccessor {
public:
    explicit MessageDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::Message, context) {}

    uint8_t getMessageId() const { return static_cast<uint8_t>(field(7, 24, 8)); }
    // Copies the language code: 0, or -1 when L < 7.
    int getLanguage(char* code) const;
    // The text over bytes 7 to the end; null when L < 7.
    DvbString* getText() const;
};

}  // namespace orv
