/*
 * Splits a BIOP message into its header fields and body, and a BIOP name into id and kind pairs,
 * all as slices of the caller's bytes, which must stay alive. Both parsers walk fields whose
 * positions depend on the lengths before them, check each step, and return 0 or -1. Members are
 * filled only at the end, so a failed parse leaves the object empty.
 */
#include "engine/handlers/carousel/BiopMessageHeader.h"

#include "engine/handlers/carousel/BiopIor.h"

namespace orv {

using namespace dsmcc;

namespace {
constexpr uint32_t kBiopMagic = 0x42494F50;  // "BIOP"
}

int BiopMessageHeader::parse(ByteSpan bytes)
{
    *this = BiopMessageHeader();
    if (bytes.size() < kFixedBytes || u32At(bytes, 0) != kBiopMagic)
        return -1;
    const uint64_t total = uint64_t(u32At(bytes, 8)) + kFixedBytes;
    if (total > bytes.size() || bytes.size() < kMinimumBytes)
        return -1;
    // Cut to this message, so the lengths inside are held against it and cannot reach into bytes
    // that follow it.
    const ByteSpan message = bytes.first(size_t(total));
    const uint64_t keyLength = u8At(message, 12);
    // Each position builds on the last. With a 4-byte key, a 4-byte kind and no info, the kind
    // length is at 17, the info length at 25, the context count at 27 and the contexts start at
    // 28.
    const uint64_t kindLengthAt = 13 + keyLength;
    if (!fitsAt(message, kindLengthAt, 4))
        return -1;
    const uint64_t kindLength = u32At(message, kindLengthAt);
    const uint64_t infoLengthAt = kindLengthAt + 4 + kindLength;
    if (!fitsAt(message, infoLengthAt, 2))
        return -1;
    const uint64_t infoLength = u16At(message, infoLengthAt);
    const uint64_t contextCountAt = infoLengthAt + 2 + infoLength;
    if (!fitsAt(message, contextCountAt, 1))
        return -1;
    const uint8_t contexts = u8At(message, contextCountAt);
    uint64_t position = contextCountAt + 1;
    const uint64_t contextsStart = position;
    for (uint8_t i = 0; i < contexts; ++i) {
        // context_id(4) context_data_length(2) context_data
        if (!fitsAt(message, position, 6))
            continue;
        position += 6ull + u16At(message, position + 4);
    }
    // Also catches a context whose data length has carried position past the end of the message.
    if (!fitsAt(message, position, 4))
        return -1;
    const uint64_t bodyLength = u32At(message, position);

    message_ = message;
    // The size as coded, without the fixed bytes that total includes.
    messageSize_ = uint32_t(total - kFixedBytes);
    objectKey_ = sliceAt(message, 13, keyLength);
    objectKind_ = sliceAt(message, kindLengthAt + 4, kindLength);
    objectInfo_ = sliceAt(message, infoLengthAt + 2, infoLength);
    serviceContexts_ = sliceAt(message, contextsStart, position - contextsStart);
    body_ = bodyLength == 0 ? ByteSpan() : sliceAt(message, position + 4, bodyLength);
    return 0;
}

uint32_t BiopMessageHeader::getObjectKindValue() const
{
    // Here the kind must be exactly four bytes; decodeObjectKind alone would accept a longer one
    // by its first four.
    return objectKind_.size() == 4 ? decodeObjectKind(objectKind_) : kObjectKindNone;
}

uint32_t BiopNameComponent::getKindValue() const
{
    return decodeObjectKind(kind);
}

int BiopName::parse(ByteSpan bytes)
{
    components_.clear();
    length_ = 0;
    if (!fitsAt(bytes, 0, 1))
        return -1;
    const uint8_t count = u8At(bytes, 0);
    uint64_t position = 1;
    // Collected apart from components_, so a name that breaks off midway leaves no partial list
    // behind.
    std::vector<BiopNameComponent> components;
    for (uint8_t i = 0; i < count; ++i) {
        if (!fitsAt(bytes, position, 1))
            return -1;
        const uint64_t idLength = u8At(bytes, position);
        // The extra byte is the kind length that follows the id.
        if (!fitsAt(bytes, position + 1, idLength + 1))
            return -1;
        const uint64_t kindLength = u8At(bytes, position + 1 + idLength);
        if (!fitsAt(bytes, position + 2 + idLength, kindLength))
            return -1;
        components.push_back({sliceAt(bytes, position + 1, idLength), sliceAt(bytes, position + 2 + idLength, kindLength)});
        // With a 2-byte id and a 4-byte kind, a component at 1 has its id at 2, kind length at 4
        // and kind at 5, and the next starts at 9.
        position += 2 + idLength + kindLength;
    }
    components_ = std::move(components);
    // Counts the leading count byte too, so a name with no components has length 1.
    length_ = position;
    return 0;
}

}  // namespace orv
