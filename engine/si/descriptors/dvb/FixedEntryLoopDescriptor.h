#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/si/descriptors/DescriptorAccessor.h"
#include "engine/si/descriptors/dvb/DvbFieldReads.h"

namespace orv {

// An accessor whose descriptor carries a loop of fixed-size entries from byte `firstEntry`. The
// position goes back to the first entry each time the descriptor is parsed. Walk it as: while
// hasEntry, read the entry, then next.
class FixedEntryLoopDescriptor : public DescriptorAccessor {
public:
    // A whole entry lies at the position.
    bool hasEntry() const { return position_ + entrySize_ <= wholeLength(); }
    // Moves past the entry; false (and stays) when none is left.
    bool next()
    {
        if (!hasEntry())
            return false;
        position_ += entrySize_;
        return true;
    }

protected:
    FixedEntryLoopDescriptor(DescriptorKind kind, const DescriptorContext* context, size_t firstEntry, size_t entrySize)
        : DescriptorAccessor(kind, context), firstEntry_(firstEntry), entrySize_(entrySize), position_(firstEntry)
    {
    }

    void onAim() override { position_ = firstEntry_; }

    size_t position() const { return position_; }
    // `bits` bits from bit `bitInEntry` of the current entry; fallback when no entry is left.
    uint32_t entryField(size_t bitInEntry, unsigned bits, uint32_t fallback = 0) const
    {
        return entryFieldAt(position_, bitInEntry, bits, fallback);
    }
    // The same for the entry at `entryOffset`.
    uint32_t entryFieldAt(size_t entryOffset, size_t bitInEntry, unsigned bits, uint32_t fallback = 0) const
    {
        if (entryOffset + entrySize_ > wholeLength())
            return fallback;
        return field(0, entryOffset * 8 + bitInEntry, bits, fallback);
    }
    // Copies the three-letter code at byte `byteInEntry` of the current entry: 0, or -1 when no
    // entry is left.
    int entryCode(size_t byteInEntry, char* code) const
    {
        if (!hasEntry())
            return -1;
        return copyThreeLetterCode(bytes(), position_ + byteInEntry, code);
    }
    // The offset of the first entry (from the first, whatever the position) whose `keyBits` bits
    // from bit `keyBit` equal key; false when none has, or when L < minLength.
    bool findEntry(size_t minLength, size_t keyBit, unsigned keyBits, uint32_t key, size_t& entryOffset) const
    {
        if (wholeLength() < minLength)
            return false;
        for (size_t offset = firstEntry_; offset + entrySize_ <= wholeLength(); offset += entrySize_) {
            if (entryFieldAt(offset, keyBit, keyBits) == key) {
                entryOffset = offset;
                return true;
            }
        }
        return false;
    }

private:
    size_t firstEntry_;
    size_t entrySize_;
    size_t position_;
};

}  // namespace orv
