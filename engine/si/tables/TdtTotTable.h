#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/si/descriptors/DescriptorLoop.h"
#include "engine/si/tables/TableObject.h"

namespace orv {

class ReceiverProfile;

// The time and date table (0x70) or the time offset table (0x73): one section, its UTC_time, and
// for a TOT its descriptors and the local time offset entry of the receiver's country. A time
// table has no version and no section counts.
class TdtTotTable : public TableObject {
public:
    // The TOT descriptor loop field (length field and descriptors) kept for getDescriptorsByTag.
    static constexpr size_t kMaxDescriptorField = 1024;
    static constexpr uint8_t kTableIdTdt = 0x70;
    static constexpr uint8_t kTableIdTot = 0x73;

    // profile decides which country's offset is taken (none without a profile).
    TdtTotTable(std::span<const uint8_t> section, const ReceiverProfile* profile, uint16_t pid);
    TdtTotTable(const TdtTotTable& other);

    // A copy with its own parser and loop.
    std::unique_ptr<TableObject> clone() const override;
    bool equals(const TableObject*) const override { return false; }

    uint16_t getPid() const { return pid_; }
    uint8_t getTableId() const { return tableId_; }
    uint8_t getSectionSyntaxIndicator() const { return sectionSyntaxIndicator_; }
    bool isValid() const { return true; }
    // section_length + 3 (0 when the section was not decoded).
    uint16_t getTotalBytes() const { return totalBytes_; }
    // ((MJD x 24 + hour) x 60 + minute) x 60 + second, MJD 0 as the origin.
    uint64_t getUtcSeconds() const { return utcSeconds_; }
    // The raw 16-bit MJD field (the seconds and the date are computed with it widened).
    uint16_t getMjd() const { return mjd_; }
    uint16_t getYear() const { return year_; }
    uint8_t getMonth() const { return month_; }
    uint8_t getDay() const { return day_; }
    bool reserved12() const { return false; }
    uint8_t getHour() const { return hour_; }
    uint8_t getMinute() const { return minute_; }
    uint8_t getSecond() const { return second_; }

    // The offset of local time in force at the table's UTC time, in seconds: local_time_offset
    // before time_of_change, next_time_offset from then on, negative for polarity 1; 0 without an
    // entry for the receiver's country.
    int32_t getLocalTimeOffsetNow() const;
    bool hasLocalTimeOffset() const { return hasLocalTimeOffset_; }
    // The chosen entry's fields; 0 (or empty) without one.
    const char* getCountryCode() const { return hasLocalTimeOffset_ ? country_.data() : ""; }
    uint8_t getCountryRegionId() const { return countryRegionId_; }
    uint8_t getLocalTimeOffsetPolarity() const { return polarity_; }
    uint16_t getLocalTimeOffset() const { return localTimeOffset_; }
    uint16_t getChangeYear() const { return change_.year; }
    uint8_t getChangeMonth() const { return change_.month; }
    uint8_t getChangeDay() const { return change_.day; }
    uint8_t getChangeHour() const { return change_.hour; }
    uint8_t getChangeMinute() const { return change_.minute; }
    uint8_t getChangeSecond() const { return change_.second; }
    uint64_t getChangeSeconds() const { return change_.seconds; }
    // next_time_offset in seconds, without the polarity.
    uint16_t getNextTimeOffset() const { return nextTimeOffset_; }

    // The kept TOT descriptors (every specifier the receiver profile knows); null when fewer than
    // 2 descriptor bytes are kept, or for tag 0x7F without an extension tag.
    DescriptorIterator* getDescriptorsByTag(int tag, int extensionTag);

private:
    // A decoded 40-bit UTC_time.
    struct Time {
        uint16_t mjd = 0;
        uint16_t year = 0;
        uint8_t month = 0;
        uint8_t day = 0;
        uint8_t hour = 0;
        uint8_t minute = 0;
        uint8_t second = 0;
        uint64_t seconds = 0;
    };

    void decode(std::span<const uint8_t> section, const ReceiverProfile* profile);
    // The entry of the receiver's country in one local_time_offset_descriptor; false when none.
    bool takeOffsetEntry(std::span<const uint8_t> descriptor, const ReceiverProfile& profile);

    const ReceiverProfile* profile_;  // borrowed; the process-wide one when null
    std::unique_ptr<DescriptorLoop> loop_;
    DescriptorIterator iterator_;
    std::vector<uint8_t> descriptorField_;  // empty, or the TOT's loop field when it fits

    uint16_t pid_;
    uint8_t tableId_ = 0;
    uint8_t sectionSyntaxIndicator_ = 0;
    uint16_t totalBytes_ = 0;
    uint16_t mjd_ = 0;
    uint16_t year_ = 0;
    uint8_t month_ = 0;
    uint8_t day_ = 0;
    uint8_t hour_ = 0;
    uint8_t minute_ = 0;
    uint8_t second_ = 0;
    uint64_t utcSeconds_ = 0;

    bool hasLocalTimeOffset_ = false;
    std::array<char, 4> country_{};
    uint8_t countryRegionId_ = 0;
    uint8_t polarity_ = 0;
    uint16_t localTimeOffset_ = 0;
    Time change_;
    uint16_t nextTimeOffset_ = 0;
};

// The table of one TDT or TOT section (table_id to CRC_32), from `pid`.
std::unique_ptr<TdtTotTable> newTdtTotTable(std::span<const uint8_t> section, const ReceiverProfile* profile,
                                            uint16_t pid);

}  // namespace orv
