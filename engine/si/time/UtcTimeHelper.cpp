/*
 * Decodes 5-byte UTC time fields and 3-byte BCD durations. The helper passes the bytes to its
 * decoder, which keeps a copy, works out the calendar date once and reads the time digits on
 * request; the accessor handed out stores no values and reads through to that decoder. A later
 * decode therefore changes what an earlier result reports.
 */
#include "engine/si/time/UtcTimeHelper.h"

#include <algorithm>

namespace orv {

MjdDate dateFromMjd(uint32_t wideMjd)
{
    const DateTime::Date date = DateTime::dateOfMjd(wideMjd);
    return MjdDate{static_cast<uint16_t>(date.year), static_cast<uint16_t>(date.month),
                   static_cast<uint16_t>(date.day)};
}

uint32_t durationSeconds(std::span<const uint8_t> field)
{
    if (field.size() != 3)
        return 0;
    // Bytes 01 30 15 give 1 * 3600 + 30 * 60 + 15 = 5415.
    return bcdByte(field[0]) * 3600u + bcdByte(field[1]) * 60u + bcdByte(field[2]);
}

int UtcTimeDecoder::set(std::span<const uint8_t> field)
{
    return set(field.data(), field.size());
}

int UtcTimeDecoder::set(const uint8_t* data, size_t length)
{
    // Cleared before the length check so that a refused field leaves no date from the previous
    // one.
    year_ = month_ = day_ = 0;
    if (data == nullptr || length != kFieldLength) {
        valid_ = false;
        field_ = {};
        return -1;
    }
    std::copy_n(data, kFieldLength, field_.begin());
    // Must precede the date computation: getWideMjd answers 0 while the decoder is not valid.
    valid_ = true;
    const MjdDate date = dateFromMjd(getWideMjd());
    year_ = date.year;
    month_ = date.month;
    day_ = date.day;
    return 0;
}

uint16_t UtcTimeDecoder::getMjd() const
{
    return valid_ ? static_cast<uint16_t>((field_[0] << 8) | field_[1]) : 0;
}

uint32_t UtcTimeDecoder::getWideMjd() const
{
    return valid_ ? DateTime::widenMjd(getMjd()) : 0;
}

uint8_t UtcTimeDecoder::getHour() const
{
    return valid_ ? static_cast<uint8_t>(bcdByte(field_[2])) : 0;
}

uint8_t UtcTimeDecoder::getMinute() const
{
    return valid_ ? static_cast<uint8_t>(bcdByte(field_[3])) : 0;
}

uint8_t UtcTimeDecoder::getSecond() const
{
    return valid_ ? static_cast<uint8_t>(bcdByte(field_[4])) : 0;
}

int64_t UtcTime::getMjdSeconds() const
{
    return static_cast<int64_t>(
        mjdTimeSeconds(decoder_->getWideMjd(), decoder_->getHour(), decoder_->getMinute(), decoder_->getSecond()));
}

uint32_t UtcTime::getSecondsSince2000() const
{
    return DateTime::secondsFromMjd(decoder_->getWideMjd(), decoder_->getHour(), decoder_->getMinute(),
                                    decoder_->getSecond());
}

const UtcTime* UtcTimeHelper::decode(std::span<const uint8_t> field)
{
    return decode(field.data(), field.size());
}

const UtcTime* UtcTimeHelper::decode(const uint8_t* data, size_t length)
{
    // Each success returns the same object; after a failure, a pointer kept from an earlier decode
    // reads 0 from its getters.
    return decoder_.set(data, length) == 0 ? &time_ : nullptr;
}

std::unique_ptr<UtcTimeHelper> newUtcTimeHelper()
{
    return std::make_unique<UtcTimeHelper>();
}

}  // namespace orv
