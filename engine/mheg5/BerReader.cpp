#include "engine/mheg5/BerReader.h"

#include <new>

#include "engine/core/runtime/BitReader.h"

namespace orv::mheg5 {

namespace {

constexpr uint8_t kConstructedBit = 0x20;
constexpr uint8_t kTagMask = 0x1F;
constexpr uint8_t kHighTagNumber = 0x1F;
constexpr uint8_t kMoreBit = 0x80;  // continuation of a tag number, long form of a length

// The content bytes as a big-endian number; only the low 32 bits are kept.
uint32_t contentNumber(const BerHeader& header) {
    uint32_t value = 0;
    for (const uint8_t byte : header.bytes()) value = (value << 8) | byte;
    return value;
}

}  // namespace

bool readBerHeader(std::span<const uint8_t> avail, BerHeader& header, uint32_t& total) {
    if (avail.empty()) {
        header = BerHeader{0, false, 0, avail.data()};
        total = 0;
        return false;
    }
    BitReader reader(avail);
    const uint8_t identifier = reader.readU8();
    uint32_t tag = identifier & kTagMask;
    if (tag == kHighTagNumber) {
        // Seven bits a byte, most significant group first, up to a byte without the more bit;
        // a short read gives 0, which ends the loop with the error latched.
        tag = 0;
        uint8_t byte = 0;
        do {
            byte = reader.readU8();
            tag = (tag << 7) | (byte & 0x7Fu);
        } while ((byte & kMoreBit) != 0);
        if (reader.hasError()) return false;
    }

    const uint8_t first = reader.readU8();
    if (reader.hasError()) return false;
    uint64_t length = first;
    if ((first & kMoreBit) != 0) {
        // Long form: the low seven bits count the length bytes; 0 is the indefinite form.
        length = 0;
        for (unsigned n = first & 0x7Fu; n > 0; --n) {
            length = (length << 8) | reader.readU8();
            if (reader.hasError() || length > UINT32_MAX) return false;
        }
    }

    const size_t headerBytes = reader.getBitPosition() / 8;
    if (length > avail.size() - headerBytes) return false;

    header.tag = static_cast<uint16_t>(tag);
    header.constructed = (identifier & kConstructedBit) != 0;
    header.length = static_cast<uint32_t>(length);
    header.content = avail.data() + headerBytes;
    total = static_cast<uint32_t>(headerBytes + length);
    return true;
}

int32_t decodeBerInteger(const BerHeader& header) {
    uint32_t value = contentNumber(header);
    if (header.length >= 1 && header.length <= 3 && (header.content[0] & 0x80) != 0) {
        value |= UINT32_MAX << (8 * header.length);
    }
    return static_cast<int32_t>(value);
}

bool decodeBerBoolean(const BerHeader& header) { return contentNumber(header) != 0; }

MhegOctetString copyMhegString(const BerHeader& header) {
    MhegOctetString copy;
    if (header.length == 0) return copy;
    try {
        copy.value.assign(reinterpret_cast<const char*>(header.content), header.length);
    } catch (const std::bad_alloc&) {
        copy.value.clear();
    }
    return copy;
}

bool BerCursor::next(BerHeader& header) {
    uint32_t total = 0;
    if (!peek(header, total)) return false;
    position_ += total;
    return true;
}

bool BerCursor::peek(BerHeader& header, uint32_t& total) const {
    return readBerHeader(rest(), header, total);
}

bool readInnerElement(const BerHeader& element, BerHeader& inner) {
    uint32_t total = 0;
    return readBerHeader(element.bytes(), inner, total);
}

}  // namespace orv::mheg5
