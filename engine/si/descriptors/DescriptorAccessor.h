#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "engine/core/runtime/BitReader.h"
#include "engine/si/descriptors/DescriptorFields.h"
#include "engine/si/descriptors/DescriptorKind.h"

namespace orv {

class DvbTextDecoder;
class UtcTimeHelper;

// What a parser shares with all its accessors: the one text decoder and the one UTC time helper,
// each made the first time an accessor asks for it (a PMT kept for the end of the input, whose
// descriptors carry no text, costs no decoder). A text (or time) handed out by one accessor stays
// valid until the next text (or time) getter of any accessor of the same parser.
class DescriptorContext {
public:
    DescriptorContext();
    ~DescriptorContext();
    DescriptorContext(const DescriptorContext&) = delete;
    DescriptorContext& operator=(const DescriptorContext&) = delete;

    DvbTextDecoder* textDecoder() const;
    UtcTimeHelper* timeHelper() const;

private:
    mutable std::unique_ptr<DvbTextDecoder> textDecoder_;
    mutable std::unique_ptr<UtcTimeHelper> timeHelper_;
};

// Typed view of one descriptor, handed out by a DescriptorParser (or, for descriptors without a
// type, by the descriptor loop as its raw accessor). It lives inside its parser and reads the
// descriptor in place: valid until the parser next parses a descriptor of the same kind.
//
// Every getter of a derived type reads its field through one BitReader over the descriptor's
// real bytes (tag and length bytes included, "L" = that whole length): a field that does not fit
// gives the getter's default (0 unless the type says -1 or 65535; false; null with length 0).
class DescriptorAccessor {
public:
    explicit DescriptorAccessor(DescriptorKind kind, const DescriptorContext* context = nullptr)
        : kind_(kind), context_(context) {}
    virtual ~DescriptorAccessor() = default;
    DescriptorAccessor(const DescriptorAccessor&) = delete;
    DescriptorAccessor& operator=(const DescriptorAccessor&) = delete;

    // descriptor_tag; 0 when the descriptor is empty.
    virtual uint8_t getTag() const;
    // descriptor_length byte; 0 when fewer than 2 bytes.
    virtual uint8_t getLength() const;
    // Stores the whole length (header included) and returns the tag byte's address; null when
    // fewer than 2 bytes.
    virtual const uint8_t* getBytes(uint16_t& length) const;

    DescriptorKind getKind() const { return kind_; }
    // The private_data_specifier in force where the descriptor stood (0 when none).
    uint32_t getSpecifierInForce() const { return privateDataSpecifier_; }
    // Whole length L, header included.
    uint16_t getWholeLength() const { return static_cast<uint16_t>(bytes_.size()); }

    // Points the accessor at a descriptor (its parser does this; the loop for its raw accessor).
    // Loop positions go back to the first entry and pre-read fields are read again.
    void aim(std::span<const uint8_t> descriptor, uint32_t privateDataSpecifier);

protected:
    // Called after every aim: types with a loop reset their position here, types with pre-read
    // fields read them.
    virtual void onAim() {}

    std::span<const uint8_t> bytes() const { return bytes_; }
    size_t wholeLength() const { return bytes_.size(); }
    // A reader over the descriptor, positioned at byte `offset` (at the end, error latched, when
    // the offset lies beyond).
    BitReader readerAt(size_t offset) const { return fieldReaderAt(bytes_, offset); }
    // `bits` bits from bit `bitOffset` of the descriptor when L >= minLength and they fit; else
    // fallback.
    uint32_t field(size_t minLength, size_t bitOffset, unsigned bits, uint32_t fallback = 0) const
    {
        return readField(bytes_, minLength, bitOffset, bits, fallback);
    }
    bool flag(size_t minLength, size_t bitOffset) const { return field(minLength, bitOffset, 1) != 0; }
    // The `count` bytes from byte `offset`, when they lie inside the descriptor; else null and 0.
    const uint8_t* byteRun(size_t offset, size_t count, uint16_t& length) const
    {
        return readByteRun(bytes_, offset, count, length);
    }
    // The bytes from `offset` to the end, when at least one is there; else null and 0.
    const uint8_t* bytesFrom(size_t offset, uint16_t& length) const { return readBytesFrom(bytes_, offset, length); }

    const DescriptorContext* context() const { return context_; }

private:
    DescriptorKind kind_;
    const DescriptorContext* context_;
    std::span<const uint8_t> bytes_{};
    uint32_t privateDataSpecifier_ = 0;
};

// A descriptor without a type, read as bytes: the three common operations only.
class RawDescriptorAccessor : public DescriptorAccessor {
public:
    RawDescriptorAccessor() : DescriptorAccessor(DescriptorKind::Raw) {}
};

}  // namespace orv
