/*
 * Decodes one TDT or TOT section into its UTC time and, for a TOT, the local time offset entry of
 * the receiver's country. All decoding happens once, in the constructor: the time first, then the
 * descriptor loop, then each local_time_offset_descriptor through takeOffsetEntry. The getters
 * only read the results, and getLocalTimeOffsetNow picks between the two offsets by comparing the
 * table's time with the time of change. The descriptor bytes are kept beside this for
 * getDescriptorsByTag.
 */
#include "engine/si/tables/TdtTotTable.h"

#include "engine/core/runtime/BitReader.h"
#include "engine/core/common/ReceiverProfile.h"
#include "engine/si/descriptors/DescriptorFields.h"
#include "engine/si/time/UtcTimeHelper.h"

namespace orv {

namespace {

constexpr int kTagLocalTimeOffset = 0x58;
constexpr int kTagExtension = 0x7F;
// The descriptor's tag and length bytes come before its first entry.
constexpr size_t kOffsetEntryOffset = 2;
// 3 bytes of country code, 1 of region and polarity, 2 of offset, 5 of time of change and 2 of
// next offset.
constexpr size_t kOffsetEntrySize = 13;

}  // namespace

TdtTotTable::TdtTotTable(std::span<const uint8_t> section, const ReceiverProfile* profile, uint16_t pid)
    : profile_(profile), loop_(newDescriptorLoop(newDescriptorParser())), pid_(pid)
{
    if (profile_ != nullptr)
        loop_->setReceiverProfile(profile_);
    decode(section, profile);
}

// The copy gets a new parser and loop, and iterator_ is left in its default state, so nothing in
// it points into the original. Only the profile is shared, and it must outlive both.
TdtTotTable::TdtTotTable(const TdtTotTable& other)
    : TableObject(other), profile_(other.profile_), loop_(newDescriptorLoop(newDescriptorParser())),
      descriptorField_(other.descriptorField_), pid_(other.pid_), tableId_(other.tableId_),
      sectionSyntaxIndicator_(other.sectionSyntaxIndicator_), totalBytes_(other.totalBytes_), mjd_(other.mjd_),
      year_(other.year_), month_(other.month_), day_(other.day_), hour_(other.hour_), minute_(other.minute_),
      second_(other.second_), utcSeconds_(other.utcSeconds_), hasLocalTimeOffset_(other.hasLocalTimeOffset_),
      country_(other.country_), countryRegionId_(other.countryRegionId_), polarity_(other.polarity_),
      localTimeOffset_(other.localTimeOffset_), change_(other.change_), nextTimeOffset_(other.nextTimeOffset_)
{
    if (profile_ != nullptr)
        loop_->setReceiverProfile(profile_);
}

std::unique_ptr<TdtTotTable> newTdtTotTable(std::span<const uint8_t> section, const ReceiverProfile* profile,
                                            uint16_t pid)
{
    return std::make_unique<TdtTotTable>(section, profile, pid);
}

std::unique_ptr<TableObject> TdtTotTable::clone() const
{
    return std::make_unique<TdtTotTable>(*this);
}

// A section that is not whole leaves every field at its initial 0, which getTotalBytes() shows.
void TdtTotTable::decode(std::span<const uint8_t> bytes, const ReceiverProfile* profile)
{
    SectionReader section(bytes, overruns());
    if (!section.whole())
        return;
    tableId_ = section.tableId();
    sectionSyntaxIndicator_ = section.syntaxIndicator() ? 1 : 0;
    totalBytes_ = static_cast<uint16_t>(section.bytes().size());
    BitReader& fields = section.fields();
    mjd_ = fields.readU16();
    // The time fields are BCD: the bytes 12 45 30 in hex mean 12:45:30.
    hour_ = static_cast<uint8_t>(bcdByte(fields.readU8()));
    minute_ = static_cast<uint8_t>(bcdByte(fields.readU8()));
    second_ = static_cast<uint8_t>(bcdByte(fields.readU8()));
    // Computed with the wide MJD (after 2038-04-22 the field starts again at 0); mjd_ keeps the field.
    utcSeconds_ = mjdTimeSeconds(DateTime::widenMjd(mjd_), hour_, minute_, second_);
    MjdDate date = dateFromMjd(DateTime::widenMjd(mjd_));
    year_ = date.year;
    month_ = static_cast<uint8_t>(date.month);
    day_ = static_cast<uint8_t>(date.day);

    // The loop with its length field in front, as the descriptor loop reads it.
    std::vector<uint8_t> descriptorField;
    if (tableId_ == kTableIdTot) {
        // The UTC_time lies before the loop and stands; a loop that claims more than the section
        // has is not read.
        const std::span<const uint8_t> loop = section.descriptorLoop("descriptors_loop_length");
        if (section.overrun())
            return;
        appendLengthLed(descriptorField, loop);
        // Only a loop that fits is kept for getDescriptorsByTag; the local copy still serves the
        // search below.
        if (!loop.empty() && descriptorField.size() <= kMaxDescriptorField)
            descriptorField_ = descriptorField;
    }

    // Every local_time_offset_descriptor is read, also from a loop too long to keep; the last one
    // holding the receiver's country wins.
    if (tableId_ != kTableIdTot || profile == nullptr || loop_->initWith12BitLength(descriptorField) != 0)
        return;
    uint16_t length = 0;
    while (const uint8_t* descriptor = loop_->next(kTagLocalTimeOffset, length))
        takeOffsetEntry(std::span<const uint8_t>(descriptor, length), *profile);
}

// Takes the first entry that matches within this descriptor. A match in a later descriptor
// overwrites all the fields again.
bool TdtTotTable::takeOffsetEntry(std::span<const uint8_t> descriptor, const ReceiverProfile& profile)
{
    // A descriptor of 28 bytes has entries at 2 and 15, and the walk stops at 28. A shorter piece
    // left at the end is ignored.
    for (size_t offset = kOffsetEntryOffset; offset + kOffsetEntrySize <= descriptor.size();
         offset += kOffsetEntrySize) {
        std::span<const uint8_t> entry = descriptor.subspan(offset, kOffsetEntrySize);
        // The code is read in place from the entry and has no terminating zero behind it.
        if (!profile.isCountryCode(reinterpret_cast<const char*>(entry.data())))
            continue;
        BitReader reader(entry);
        for (size_t i = 0; i < 3; ++i)
            country_[i] = static_cast<char>(reader.readU8());
        country_[3] = '\0';
        // One byte holds 6 bits of region id, a reserved bit and the polarity: 0x0B gives region 2
        // and polarity 1.
        countryRegionId_ = static_cast<uint8_t>(reader.readBits(6));
        reader.skipBits(1);
        polarity_ = static_cast<uint8_t>(reader.readBits(1));
        // Read into a variable of its own because C++ does not fix the order in which arguments
        // are evaluated; with both reads in the call, hours and minutes could be swapped. The same
        // holds for nextHours below.
        uint8_t offsetHours = reader.readU8();
        localTimeOffset_ = bcdHourMinuteSeconds(offsetHours, reader.readU8());
        change_ = Time{};
        change_.mjd = reader.readU16();
        change_.hour = static_cast<uint8_t>(bcdByte(reader.readU8()));
        change_.minute = static_cast<uint8_t>(bcdByte(reader.readU8()));
        change_.second = static_cast<uint8_t>(bcdByte(reader.readU8()));
        // Widened just like the table's own time, so that getLocalTimeOffsetNow compares two
        // values on one scale.
        change_.seconds =
            mjdTimeSeconds(DateTime::widenMjd(change_.mjd), change_.hour, change_.minute, change_.second);
        MjdDate date = dateFromMjd(DateTime::widenMjd(change_.mjd));
        change_.year = date.year;
        change_.month = static_cast<uint8_t>(date.month);
        change_.day = static_cast<uint8_t>(date.day);
        uint8_t nextHours = reader.readU8();
        nextTimeOffset_ = bcdHourMinuteSeconds(nextHours, reader.readU8());
        hasLocalTimeOffset_ = true;
        return true;
    }
    return false;
}

int32_t TdtTotTable::getLocalTimeOffsetNow() const
{
    if (!hasLocalTimeOffset_)
        return 0;
    // The moment of change already counts as after it. With offsets of 3600 and 7200, one second
    // before gives 3600 and the exact second gives 7200; polarity 1 negates either.
    int32_t offset = utcSeconds_ < change_.seconds ? localTimeOffset_ : nextTimeOffset_;
    return polarity_ == 1 ? -offset : offset;
}

DescriptorIterator* TdtTotTable::getDescriptorsByTag(int tag, int extensionTag)
{
    // Fewer than 2 descriptor bytes cannot hold a descriptor.
    if ((tag == kTagExtension && extensionTag == -1) || readField(descriptorField_, 2, 4, 12) < 2)
        return nullptr;
    // There is one iterator per table, so this call resets the one handed out before.
    iterator_.init(loop_.get(), descriptorField_, DescriptorLoop::kKnownSpecifiers, tag, extensionTag);
    return &iterator_;
}

}  // namespace orv
