#pragma once
// Reading the ASN.1 BER encoding of MHEG-5 files (ISO/IEC 13522-5): element headers, the
// primitive values, and a cursor that walks the elements of one content. Every read is bounded
// by the bytes of the content that encloses it; a header whose length claims more bytes than
// are left fails, and the level that read it ends there.

#include <cstdint>
#include <span>
#include <string>

namespace orv::mheg5 {

// One element header. The content points into the caller's buffer; nothing is owned.
struct BerHeader {
    uint16_t tag = 0;          // the tag number without its class (low 16 bits)
    bool constructed = false;  // bit 5 of the identifier octet
    uint32_t length = 0;       // the content length in bytes (0 for the indefinite form)
    const uint8_t* content = nullptr;

    std::span<const uint8_t> bytes() const { return {content, length}; }
};

// A decoded OCTET STRING: an owned copy of the bytes. data() is followed by one zero byte that
// length() does not count, so a name can be handed on as a C text.
struct MhegOctetString {
    std::string value;

    uint32_t length() const { return static_cast<uint32_t>(value.size()); }
    const uint8_t* data() const { return reinterpret_cast<const uint8_t*>(value.c_str()); }
    bool empty() const { return value.empty(); }
};

// Reads the header of the element at the start of avail. On success fills header, sets total to
// the size of the whole element (header bytes plus content) and returns true. Fails on no byte
// at all (header cleared, total 0), on a tag number or length whose bytes run past avail, and on
// a content longer than what follows the header; header is then left as it was. Lengths are
// kept in full (up to 32 bits); the indefinite form (0x80) gives length 0.
bool readBerHeader(std::span<const uint8_t> avail, BerHeader& header, uint32_t& total);

// The content as a big-endian number reduced to 32 bits; contents of 1 to 3 bytes whose first
// bit is set are sign-extended. Empty content gives 0.
int32_t decodeBerInteger(const BerHeader& header);

// True when the content, read as a big-endian number reduced to 32 bits, is not zero.
bool decodeBerBoolean(const BerHeader& header);

// A copy of the content; empty when memory runs out.
MhegOctetString copyMhegString(const BerHeader& header);

// Walks the elements of one content, first to last. next() reads the element at the current
// position and moves past it; peek() reads it and stays. Both fail at the end of the content
// and on a header that cannot be read, which ends every level alike.
class BerCursor {
public:
    explicit BerCursor(std::span<const uint8_t> content) : content_(content) {}
    explicit BerCursor(const BerHeader& element) : content_(element.bytes()) {}

    bool next(BerHeader& header);
    bool peek(BerHeader& header, uint32_t& total) const;
    void skip(uint32_t total) { position_ += total; }

    // A sequential level: takes elements while take(element) handles them. The first element it
    // does not handle, like a header that cannot be read, ends the level unread, so that the
    // next level of the same content starts with it.
    template <class Take>
    void takeWhile(Take take) {
        BerHeader header;
        uint32_t total = 0;
        while (peek(header, total) && take(header)) skip(total);
    }

    // Bytes taken so far, from the start of the content.
    uint32_t consumed() const { return position_; }
    std::span<const uint8_t> rest() const { return content_.subspan(position_); }

private:
    std::span<const uint8_t> content_;
    uint32_t position_ = 0;
};

// The first element of an element's content (the inner element of an explicitly tagged CHOICE).
bool readInnerElement(const BerHeader& element, BerHeader& inner);

}  // namespace orv::mheg5
