#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "engine/core/runtime/DateTime.h"

namespace orv {

// Reads one 40-bit UTC_time field of EN 300 468: 16 bits of Modified Julian Date followed by six
// BCD digits of hours, minutes and seconds. The field's bytes are copied, so the caller's buffer
// may go away. The MJD is widened here (DateTime::widenMjd), so that dates from 2038-04-23 on, when
// the field starts again at 0, keep their order; the raw field stays readable for reports.
class UtcTimeDecoder {
public:
    static constexpr size_t kFieldLength = 5;

    // 0 when the field has 5 bytes (the decoder is then valid), else -1 (not valid).
    int set(std::span<const uint8_t> field);
    int set(const uint8_t* data, size_t length);

    bool isValid() const { return valid_; }
    // Bytes 0-1 big-endian, the raw field; 0 when not valid.
    uint16_t getMjd() const;
    // The MJD widened (see DateTime::widenMjd); 0 when not valid.
    uint32_t getWideMjd() const;
    // The calendar date of the wide MJD; 0 when not valid.
    uint16_t getYear() const { return year_; }
    uint16_t getMonth() const { return month_; }
    uint16_t getDay() const { return day_; }
    // Bytes 2, 3 and 4 as two BCD digits each (tens * 10 + units, no range check); 0 when not valid.
    uint8_t getHour() const;
    uint8_t getMinute() const;
    uint8_t getSecond() const;

private:
    std::array<uint8_t, kFieldLength> field_{};
    bool valid_ = false;
    uint16_t year_ = 0;
    uint16_t month_ = 0;
    uint16_t day_ = 0;
};

// A decoded UTC_time, handed out by a UtcTimeHelper and valid until its next decode.
class UtcTime {
public:
    // ((MJD * 24 + hour) * 60 + minute) * 60 + second, of the wide MJD.
    int64_t getMjdSeconds() const;
    // Seconds since 2000-01-01 00:00:00 (0 before 2000).
    uint32_t getSecondsSince2000() const;
    // The raw 16-bit field, and the wide MJD computed with.
    uint16_t getMjd() const { return decoder_->getMjd(); }
    uint32_t getWideMjd() const { return decoder_->getWideMjd(); }
    uint16_t getYear() const { return decoder_->getYear(); }
    uint16_t getMonth() const { return decoder_->getMonth(); }
    uint16_t getDay() const { return decoder_->getDay(); }
    uint8_t getHour() const { return decoder_->getHour(); }
    uint8_t getMinute() const { return decoder_->getMinute(); }
    uint8_t getSecond() const { return decoder_->getSecond(); }

private:
    friend class UtcTimeHelper;
    explicit UtcTime(const UtcTimeDecoder* decoder) : decoder_(decoder) {}
    const UtcTimeDecoder* decoder_;
};

// Owns a UtcTimeDecoder and the UtcTime accessor over it.
class UtcTimeHelper {
public:
    UtcTimeHelper() = default;
    UtcTimeHelper(const UtcTimeHelper&) = delete;
    UtcTimeHelper& operator=(const UtcTimeHelper&) = delete;

    // The UtcTime of the field, valid until the next decode; null unless the field has 5 bytes.
    const UtcTime* decode(std::span<const uint8_t> field);
    const UtcTime* decode(const uint8_t* data, size_t length);

private:
    UtcTimeDecoder decoder_;
    UtcTime time_{&decoder_};
};

std::unique_ptr<UtcTimeHelper> newUtcTimeHelper();

// Date of a wide Modified Julian Date, by the exact Gregorian calendar (EN 300 468 Annex C's
// formula holds only from 1900-03-01 to 2100-02-28). A raw 16-bit field is widened first.
struct MjdDate {
    uint16_t year;
    uint16_t month;
    uint16_t day;
};
MjdDate dateFromMjd(uint32_t wideMjd);

// One byte read as two BCD digits: tens * 10 + units, no range check (0x7A reads as 80).
constexpr unsigned bcdByte(uint8_t b) { return (b >> 4) * 10u + (b & 0x0Fu); }

// A wide MJD day and a time of day as seconds since MJD 0 (the time fields already decoded).
constexpr uint64_t mjdTimeSeconds(uint32_t wideMjd, unsigned hour, unsigned minute, unsigned second)
{
    return ((uint64_t{wideMjd} * 24 + hour) * 60 + minute) * 60 + second;
}

// Four BCD digits hh mm (a local time offset) as seconds; the digits are not range-checked.
constexpr uint16_t bcdHourMinuteSeconds(uint8_t hours, uint8_t minutes)
{
    return static_cast<uint16_t>((bcdByte(hours) * 60 + bcdByte(minutes)) * 60);
}

// A 24-bit duration field of six BCD digits hh mm ss (EIT duration, change_duration) in seconds;
// 0 unless the field has 3 bytes. The digits are not range-checked.
uint32_t durationSeconds(std::span<const uint8_t> field);

}  // namespace orv
