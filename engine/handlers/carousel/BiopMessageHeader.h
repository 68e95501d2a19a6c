#pragma once

// The header of one BIOP message (ISO/IEC 13818-6, TR 101 202) and the BIOP name of a binding.
// A message takes message_size + 12 bytes; every field is read inside the message, with 64-bit
// positions, so no length from the stream can make a read wrap or leave the message.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/handlers/carousel/CarouselBytes.h"

namespace orv {

class BiopMessageHeader {
public:
    static constexpr uint32_t kFixedBytes = 12;
    static constexpr uint32_t kMinimumBytes = 14;

    // 0, or -1 unless: the magic "BIOP", message_size + 12 within the bytes given, and the
    // objectKind_length, objectInfo_length, serviceContextList_count and messageBody_length fields
    // within the message.
    int parse(dsmcc::ByteSpan bytes);

    uint8_t getVersionMajor() const { return dsmcc::u8At(message_, 4); }
    uint8_t getVersionMinor() const { return dsmcc::u8At(message_, 5); }
    uint8_t getMessageType() const { return dsmcc::u8At(message_, 7); }
    // Empty without key (objectKey_length 0).
    dsmcc::ByteSpan getObjectKey() const { return objectKey_; }
    dsmcc::ByteSpan getObjectKind() const { return objectKind_; }
    // decodeObjectKind of an objectKind of exactly 4 bytes, else 0.
    uint32_t getObjectKindValue() const;
    // Empty when objectInfo_length is 0.
    dsmcc::ByteSpan getObjectInfo() const { return objectInfo_; }
    dsmcc::ByteSpan getServiceContextList() const { return serviceContexts_; }
    // Empty when messageBody_length is 0 or the body does not fit.
    dsmcc::ByteSpan getMessageBody() const { return body_; }
    uint32_t getMessageSize() const { return messageSize_; }
    // message_size + 12: how far the message reaches (12 when no message is held).
    uint64_t getTotalSize() const { return uint64_t(messageSize_) + kFixedBytes; }

private:
    dsmcc::ByteSpan message_{};
    uint32_t messageSize_ = 0;
    dsmcc::ByteSpan objectKey_{};
    dsmcc::ByteSpan objectKind_{};
    dsmcc::ByteSpan objectInfo_{};
    dsmcc::ByteSpan serviceContexts_{};
    dsmcc::ByteSpan body_{};
};

// One component of a BIOP name: its id and kind bytes.
struct BiopNameComponent {
    dsmcc::ByteSpan id{};
    dsmcc::ByteSpan kind{};

    uint32_t getKindValue() const;
};

class BiopName {
public:
    // 0, or -1 when a component does not fit.
    int parse(dsmcc::ByteSpan bytes);
    const std::vector<BiopNameComponent>& getComponents() const { return components_; }
    // The bytes the name takes.
    uint64_t getLength() const { return length_; }

private:
    std::vector<BiopNameComponent> components_;
    uint64_t length_ = 0;
};

}  // namespace orv
