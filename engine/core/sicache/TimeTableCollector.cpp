/*
 * Each accepted TDT or TOT section passes through addSection(), which stores its bytes, has
 * decode() fill current_ from them and lets changed() compare that with previous_. The outcome
 * picks the listeners to notify; then current_ becomes previous_, and the record hook and the
 * stream time are served. decode() hands each local time offset descriptor to takeOffsetEntries(),
 * which needs the UTC time already in current_. getTable() works from the stored bytes, not from
 * the decoded values.
 */
#include "engine/core/sicache/TimeTableCollector.h"

#include "engine/core/runtime/DateTime.h"
#include "engine/core/common/ReceiverProfile.h"
#include "engine/core/common/StreamTimeHolder.h"
#include "engine/si/descriptors/DescriptorLoop.h"
#include "engine/si/tables/TdtTotTable.h"
#include "engine/si/time/UtcTimeHelper.h"

namespace orv {

namespace {

constexpr uint8_t kTdt = 0x70;
constexpr uint8_t kTot = 0x73;
constexpr int kTagLocalTimeOffset = 0x58;
constexpr size_t kTimeHeaderSize = 8;
constexpr size_t kEntrySize = 13;

}  // namespace

TimeTableCollector::TimeTableCollector(const SectionRecordHook* recordHook, const TableBuildContext& context)
    : recordHook_(recordHook), context_(context), loop_(newDescriptorLoop(newDescriptorParser()))
{
    if (context_.profile != nullptr)
        loop_->setReceiverProfile(context_.profile);
}

TimeTableCollector::~TimeTableCollector() = default;

int TimeTableCollector::removeListener(PendingTableListener* listener)
{
    lists_.remove(listener);
    return -1;
}

void TimeTableCollector::takeOffsetEntries(std::span<const uint8_t> descriptor)
{
    if (context_.profile == nullptr)
        return;
    // The first two bytes, tag and length, are skipped, and an entry cut off at the end is not
    // read: with 28 bytes, entries start at 2 and 15, and the second ends exactly at 28.
    for (size_t at = 2; at + kEntrySize <= descriptor.size(); at += kEntrySize) {
        const uint8_t* e = descriptor.data() + at;
        if (!context_.profile->isCountryCode(reinterpret_cast<const char*>(e)))
            continue;
        TimeValues& v = current_;
        v.countryCode = {static_cast<char>(e[0]), static_cast<char>(e[1]), static_cast<char>(e[2])};
        // The upper six bits are the region and the lowest is the polarity; bit 1 is passed over.
        // 0x0B gives region 2, polarity 1.
        v.countryRegionId = static_cast<uint8_t>(e[3] >> 2);
        v.polarity = static_cast<uint8_t>(e[3] & 1);
        v.localTimeOffset = bcdHourMinuteSeconds(e[4], e[5]);
        v.changeMjd = static_cast<uint16_t>(e[6] << 8 | e[7]);
        v.changeHour = static_cast<uint8_t>(bcdByte(e[8]));
        v.changeMinute = static_cast<uint8_t>(bcdByte(e[9]));
        v.changeSecond = static_cast<uint8_t>(bcdByte(e[10]));
        v.changeSeconds =
            mjdTimeSeconds(DateTime::widenMjd(v.changeMjd), v.changeHour, v.changeMinute, v.changeSecond);
        // Relies on decode() having set utcSeconds first; the exact second of the change already
        // counts as reached.
        v.changeReached = v.utcSeconds >= v.changeSeconds;
        v.nextTimeOffset = bcdHourMinuteSeconds(e[11], e[12]);
        v.offsetFound = true;
        // The first matching entry of a descriptor wins, but a match in a later descriptor of the
        // same loop overwrites it.
        return;
    }
}

void TimeTableCollector::decode()
{
    TimeValues& v = current_;
    // Starting from defaults keeps an offset of the previous section from surviving into one that
    // has none.
    v = TimeValues{};
    std::span<const uint8_t> s = section_;
    if (s.size() < kTimeHeaderSize)
        return;
    v.mjd = static_cast<uint16_t>(s[3] << 8 | s[4]);
    v.hour = static_cast<uint8_t>(bcdByte(s[5]));
    v.minute = static_cast<uint8_t>(bcdByte(s[6]));
    v.second = static_cast<uint8_t>(bcdByte(s[7]));
    // The wide MJD: a time after 2038-04-22 (field 0 again) is later, not earlier.
    v.utcSeconds = mjdTimeSeconds(DateTime::widenMjd(v.mjd), v.hour, v.minute, v.second);
    // Only a TOT has a descriptor loop, and its 12-bit length needs two more bytes. Returning here
    // or below keeps the UTC time, with offsetFound false.
    if (tableId_ != kTot || s.size() < kTimeHeaderSize + 2)
        return;
    if (loop_->initWith12BitLength(s.subspan(kTimeHeaderSize)) != 0)
        return;
    uint16_t length = 0;
    while (const uint8_t* descriptor = loop_->next(kTagLocalTimeOffset, length))
        takeOffsetEntries(std::span<const uint8_t>(descriptor, length));
}

bool TimeTableCollector::changed() const
{
    if (!hasPrevious_)
        return false;
    const TimeValues& c = current_;
    const TimeValues& p = previous_;
    // Time standing still or moving forward is no change by itself, but passing the change time
    // is, since changeReached flips.
    if (c.utcSeconds < p.utcSeconds)
        return true;
    return c.offsetFound != p.offsetFound || c.changeReached != p.changeReached || c.polarity != p.polarity ||
           c.localTimeOffset != p.localTimeOffset || c.changeMjd != p.changeMjd || c.changeHour != p.changeHour ||
           c.changeMinute != p.changeMinute || c.changeSecond != p.changeSecond ||
           c.nextTimeOffset != p.nextTimeOffset;
}

int TimeTableCollector::addSection(const RoutedSection& section)
{
    if (section.sectionSyntaxIndicator == 1 || (section.tableId != kTdt && section.tableId != kTot))
        return 0;
    if (section.bytes.size() < kBufferSize) {
        std::span<const uint8_t> bytes = section.bytes;
        // section_length counts the bytes after the first three, so a length of 5 in a 10-byte
        // buffer keeps 8 bytes and drops the trailing 2.
        if (size_t{section.sectionLength} + 3 < bytes.size())
            bytes = bytes.first(size_t{section.sectionLength} + 3);
        section_.assign(bytes.begin(), bytes.end());
        tableId_ = section.tableId;
        pid_ = section.pid;
    }
    decode();
    lists_.notifyWaiting(0, tableId_, 0, 0);
    if (changed())
        lists_.notifyDelivered(0, tableId_, 0, 0);
    // Must come after changed(), which would otherwise compare the section with itself.
    previous_ = current_;
    hasPrevious_ = true;
    have_ = true;
    if (recordHook_ != nullptr && *recordHook_)
        (*recordHook_)(section, false, false);
    if (context_.streamTime != nullptr)
        context_.streamTime->set(
            DateTime::secondsFromMjd(DateTime::widenMjd(current_.mjd), current_.hour, current_.minute, current_.second));
    return 0;
}

int TimeTableCollector::reset()
{
    have_ = false;
    hasPrevious_ = false;
    return 0;
}

int TimeTableCollector::dropSubTable(uint32_t)
{
    // hasPrevious_ stays set, unlike in reset(), so the next section is still compared with the
    // last one decoded.
    section_.clear();
    have_ = false;
    return 0;
}

std::unique_ptr<TableObject> TimeTableCollector::getTable(int32_t, uint8_t)
{
    // After reset() a table can still be built here although hasTable() says false, because the
    // stored bytes remain.
    if (section_.empty() || (tableId_ != kTdt && tableId_ != kTot))
        return nullptr;
    return newTdtTotTable(section_, context_.profile, pid_);
}

}  // namespace orv
