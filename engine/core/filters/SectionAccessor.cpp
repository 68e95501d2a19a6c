/*
 * Reads section header fields straight from bytes the accessor only points at. set() stores the
 * pointer and decides validity, and the field getters go through byteAt() or u16At(), which give 0
 * past the held length. Only clone() copies bytes, so a clone does not depend on the original's
 * memory.
 */
#include "engine/core/filters/SectionAccessor.h"

#include <algorithm>

namespace orv {

void SectionAccessor::set(const uint8_t* data, uint32_t length, uint8_t flag, uint16_t pid)
{
    data_ = data;
    length_ = data != nullptr ? length : 0;
    flag_ = flag;
    pid_ = pid;
    // A 2-byte section keeps its length_ but is not valid, so has() fails and every header field
    // reads 0.
    valid_ = data != nullptr && length_ >= kMinimumLength;
}

void SectionAccessor::clear()
{
    data_ = nullptr;
    length_ = 0;
    flag_ = 0;
    valid_ = false;
}

const uint8_t* SectionAccessor::getBytes(uint32_t& length) const
{
    if (!valid_) {
        length = 0;
        return nullptr;
    }
    length = length_;
    return data_;
}

uint8_t SectionAccessor::byteAt(uint32_t i) const
{
    return has(i + 1) ? data_[i] : 0;
}

uint16_t SectionAccessor::u16At(uint32_t i) const
{
    return has(i + 2) ? uint16_t((data_[i] << 8) | data_[i + 1]) : 0;
}

uint8_t SectionAccessor::getTableId() const
{
    return byteAt(0);
}

uint8_t SectionAccessor::getSectionSyntaxIndicator() const
{
    return uint8_t(byteAt(1) >> 7);
}

uint8_t SectionAccessor::getPrivateIndicator() const
{
    return uint8_t((byteAt(1) >> 6) & 1);
}

uint16_t SectionAccessor::getSectionLength() const
{
    // The mask drops the flag bits sharing byte 1: bytes B0 0D read as 0xB00D and give 13.
    return uint16_t(u16At(1) & 0x0FFF);
}

uint16_t SectionAccessor::getTableIdExtension() const
{
    return u16At(3);
}

uint8_t SectionAccessor::getVersionNumber() const
{
    // Byte 0xC7 gives version 3: shifted it is 0x63, and the mask keeps the low five bits.
    return uint8_t((byteAt(5) >> 1) & 0x1F);
}

uint8_t SectionAccessor::getCurrentNextIndicator() const
{
    return uint8_t(byteAt(5) & 1);
}

uint8_t SectionAccessor::getSectionNumber() const
{
    return byteAt(6);
}

uint8_t SectionAccessor::getLastSectionNumber() const
{
    return byteAt(7);
}

std::unique_ptr<SectionAccessor> SectionAccessor::clone() const
{
    auto copy = std::make_unique<SectionAccessor>(capacity_);
    copy->owned_ = true;
    // Sized to the larger of capacity and length, so the copy below always fits.
    copy->own_.assign(capacity_ > length_ ? capacity_ : length_, 0);
    if (data_ != nullptr && length_ > 0)
        std::copy(data_, data_ + length_, copy->own_.begin());
    copy->data_ = copy->own_.data();
    copy->length_ = length_;
    copy->flag_ = flag_;
    copy->pid_ = pid_;
    copy->valid_ = valid_;
    return copy;
}

} // namespace orv
