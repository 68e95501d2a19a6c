/*
 * Checks how TDT and TOT sections are decoded into UTC time, local time offset and kept
 * descriptors. The helpers build local_time_offset entries byte by byte and wrap them in
 * descriptors, and the fixture turns a section into a table for a receiver set to GBR. The tests
 * then vary one thing at a time: the country, the polarity, the time of change, the size of the
 * loop and the lengths. The time and the offset are judged apart, since a TOT may give a good time
 * and no offset.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/common/ReceiverProfile.h"
#include "engine/si/tables/TdtTotTable.h"
#include "support/SectionBuilder.h"

namespace orv {
namespace {

using test::Bytes;

// Packs two decimal digits into a byte, tens in the high half: 45 becomes 0x45. Valid for 0 to 99.
uint8_t bcd(int v)
{
    return static_cast<uint8_t>((v / 10) << 4 | (v % 10));
}

// One 13-byte local_time_offset entry.
Bytes offsetEntry(const std::string& country, uint8_t region, bool negative, int hours, int minutes,
                  uint64_t timeOfChange, int nextHours, int nextMinutes)
{
    // The country must have three letters for the entry to come to 3 + 1 + 2 + 5 + 2 = 13 bytes.
    Bytes b(country.begin(), country.end());
    // The region takes the upper six bits, so it must stay below 64; bit 1 is reserved and set,
    // and bit 0 is the polarity. Region 3 with a positive offset gives 0x0E. This one polarity bit
    // serves both the current and the next offset.
    b.push_back(static_cast<uint8_t>(region << 2 | 0x02 | (negative ? 1 : 0)));
    b.push_back(bcd(hours));
    b.push_back(bcd(minutes));
    // The time of change has 40 bits, 16 of MJD and 24 of BCD time, so it is written as its top
    // byte followed by the low 32 bits.
    test::put8(b, static_cast<uint32_t>(timeOfChange >> 32));
    test::put32(b, static_cast<uint32_t>(timeOfChange));
    b.push_back(bcd(nextHours));
    b.push_back(bcd(nextMinutes));
    return b;
}

Bytes localTimeOffset(std::initializer_list<Bytes> entries)
{
    return test::descriptor(0x58, test::concat(entries));
}

// Tables are given the address of the fixture's profile, which outlives them because they are
// local to the test body.
struct TdtTotTableGbr : ::testing::Test {
    TdtTotTableGbr() { profile.setCountry(ReceiverProfile::kCountryGbr); }
    std::unique_ptr<TdtTotTable> build(const Bytes& section) { return newTdtTotTable(section, &profile, 0x0014); }
    ReceiverProfile profile;
};

// kNow lies between the other two: a change at kSpring is still ahead of it, and one at kAutumn is
// already past.
const uint64_t kNow = test::utcTime(2020, 12, 14, 11, 16, 35);
const uint64_t kSpring = test::utcTime(2021, 3, 28, 1, 0, 0);
const uint64_t kAutumn = test::utcTime(2020, 10, 25, 1, 0, 0);

TEST_F(TdtTotTableGbr, TdtDecodesTheUtcTime)
{
    // MJD 0xC079 is 1993-10-13.
    auto tdt = build(test::tdt(uint64_t{0xC079} << 24 | 0x124500));
    EXPECT_EQ(tdt->getMarker(), kTableMarker);
    EXPECT_EQ(tdt->getTableId(), 0x70);
    EXPECT_EQ(tdt->getSectionSyntaxIndicator(), 0);
    EXPECT_EQ(tdt->getPid(), 0x0014);
    EXPECT_TRUE(tdt->isValid());
    // Three header bytes and five of UTC_time; a TDT has no CRC_32.
    EXPECT_EQ(tdt->getTotalBytes(), 8);
    EXPECT_EQ(tdt->getYear(), 1993);
    EXPECT_EQ(tdt->getMonth(), 10);
    EXPECT_EQ(tdt->getDay(), 13);
    EXPECT_EQ(tdt->getHour(), 12);
    EXPECT_EQ(tdt->getMinute(), 45);
    EXPECT_EQ(tdt->getSecond(), 0);
    // Seconds are counted from MJD 0, not from 1970: 0xC079 is day 49273, which gives 4257233100.
    // The count needs 64 bits, since the dates of 2020 used below exceed 32.
    EXPECT_EQ(tdt->getUtcSeconds(), ((49273ull * 24 + 12) * 60 + 45) * 60);
    EXPECT_FALSE(tdt->hasLocalTimeOffset());
    // Zero is also a valid offset, so only hasLocalTimeOffset() tells that there is none.
    EXPECT_EQ(tdt->getLocalTimeOffsetNow(), 0);
    EXPECT_EQ(tdt->getDescriptorsByTag(0x58, -1), nullptr);
    // equals() answers false even for the very same object.
    EXPECT_FALSE(tdt->equals(tdt.get()));
}

TEST_F(TdtTotTableGbr, TotTakesTheReceiversCountryAmongSeveral)
{
    // The second descriptor holds only DEU, so it must not clear the offset found in the first.
    Bytes loop = test::concat({
        localTimeOffset({offsetEntry("FRA", 0, false, 1, 0, kAutumn, 2, 0),
                         offsetEntry("GBR", 3, false, 1, 0, kSpring, 0, 0),
                         offsetEntry("GBR", 4, false, 5, 0, kSpring, 5, 0)}),
        localTimeOffset({offsetEntry("DEU", 0, false, 1, 0, kSpring, 2, 0)}),
    });
    auto tot = build(test::tot(kNow, loop));
    EXPECT_EQ(tot->getTableId(), 0x73);
    ASSERT_TRUE(tot->hasLocalTimeOffset());
    EXPECT_STREQ(tot->getCountryCode(), "GBR");
    EXPECT_EQ(tot->getCountryRegionId(), 3);  // the first GBR entry of the descriptor
    EXPECT_EQ(tot->getLocalTimeOffset(), 3600);
    EXPECT_EQ(tot->getChangeYear(), 2021);
    EXPECT_EQ(tot->getChangeMonth(), 3);
    EXPECT_EQ(tot->getChangeDay(), 28);
    EXPECT_EQ(tot->getChangeHour(), 1);
    EXPECT_EQ(tot->getNextTimeOffset(), 0);
    EXPECT_EQ(tot->getYear(), 2020);
    EXPECT_EQ(tot->getDay(), 14);

    // A later descriptor that holds the country replaces an earlier one.
    Bytes twice = test::concat({localTimeOffset({offsetEntry("GBR", 1, false, 1, 0, kSpring, 0, 0)}),
                                localTimeOffset({offsetEntry("gbr", 2, false, 0, 30, kSpring, 0, 0)})});
    auto later = build(test::tot(kNow, twice));
    ASSERT_TRUE(later->hasLocalTimeOffset());
    // The later entry writes its country in lower case, so this also shows that the match ignores
    // case.
    EXPECT_EQ(later->getCountryRegionId(), 2);
    EXPECT_EQ(later->getLocalTimeOffset(), 1800);

    // No entry for the country, or no profile: no offset.
    auto none = build(test::tot(kNow, localTimeOffset({offsetEntry("FRA", 0, false, 1, 0, kSpring, 2, 0)})));
    EXPECT_FALSE(none->hasLocalTimeOffset());
    EXPECT_EQ(none->getLocalTimeOffsetNow(), 0);
    EXPECT_EQ(none->getChangeYear(), 0);
    EXPECT_EQ(none->getNextTimeOffset(), 0);
    auto noProfile = newTdtTotTable(test::tot(kNow, loop), nullptr, 0x14);
    EXPECT_FALSE(noProfile->hasLocalTimeOffset());
    // The country is needed only to pick an offset; the UTC time is decoded without a profile.
    EXPECT_EQ(noProfile->getYear(), 2020);
}

TEST_F(TdtTotTableGbr, OffsetNowByPolarityAndTimeOfChange)
{
    struct Case {
        std::string name;
        bool negative;
        uint64_t timeOfChange;
        int32_t expected;
    };
    // The entry holds 1 hour now and 2 hours after the change. The next offset applies from the
    // very second of the change, so equal times already give 7200, and the polarity then sets the
    // sign of whichever offset was picked.
    const Case cases[] = {
        {"before the change", false, kSpring, 3600},
        {"after the change", false, kAutumn, 7200},
        {"at the change", false, kNow, 7200},
        {"negative before the change", true, kSpring, -3600},
        {"negative after the change", true, kAutumn, -7200},
    };
    for (const Case& c : cases) {
        auto tot = build(test::tot(kNow, localTimeOffset({offsetEntry("GBR", 0, c.negative, 1, 0, c.timeOfChange, 2, 0)})));
        ASSERT_TRUE(tot->hasLocalTimeOffset()) << c.name;
        EXPECT_EQ(tot->getLocalTimeOffsetNow(), c.expected) << c.name;
        EXPECT_EQ(tot->getLocalTimeOffsetPolarity(), c.negative ? 1 : 0) << c.name;
        // The next offset is handed out without its sign, 7200 even when the polarity is negative;
        // only getLocalTimeOffsetNow() applies it.
        EXPECT_EQ(tot->getNextTimeOffset(), 7200) << c.name;
    }
}

TEST_F(TdtTotTableGbr, DescriptorLoopOver1024BytesIsNotKeptButStillDecoded)
{
    Bytes loop = test::concat({test::descriptor(0x80, Bytes(250, 0xAA)), test::descriptor(0x80, Bytes(250, 0xAA)),
                               test::descriptor(0x80, Bytes(250, 0xAA)), test::descriptor(0x80, Bytes(250, 0xAA)),
                               localTimeOffset({offsetEntry("GBR", 0, false, 1, 0, kSpring, 0, 0)})});
    // The loop has 4 * 252 + 15 = 1023 bytes, and its two-byte length field makes 1025. This
    // guards the premise: if the limit were raised, the test would stop here.
    ASSERT_GT(loop.size() + 2, TdtTotTable::kMaxDescriptorField);
    auto tot = build(test::tot(kNow, loop));
    EXPECT_EQ(tot->getDescriptorsByTag(0x58, -1), nullptr);
    // The GBR descriptor comes last, behind the filler, so the offset must be decoded from the
    // section itself and not from the kept descriptors.
    ASSERT_TRUE(tot->hasLocalTimeOffset());
    EXPECT_EQ(tot->getLocalTimeOffsetNow(), 3600);

    auto small = build(test::tot(kNow, localTimeOffset({offsetEntry("GBR", 0, false, 1, 0, kSpring, 0, 0)})));
    // The section was a temporary and is gone by now, so the table must hold its own copy of the
    // descriptors.
    DescriptorIterator* kept = small->getDescriptorsByTag(0x58, -1);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->remaining(), 1);
    EXPECT_EQ(small->getDescriptorsByTag(0x7F, -1), nullptr);
}

TEST_F(TdtTotTableGbr, ShortAndInconsistentSections)
{
    Bytes tot = test::tot(kNow, localTimeOffset({offsetEntry("GBR", 0, false, 1, 0, kSpring, 0, 0)}));
    Bytes loopPastSection = tot;
    // The loop length goes from 15 to 23, while only 19 bytes follow it, CRC_32 included. The
    // CRC_32 is left as it was, and the time is still expected to be decoded.
    loopPastSection[9] = static_cast<uint8_t>(loopPastSection[9] + 8);  // descriptors_loop_length
    // Three header bytes, UTC_time and a zero loop length, but no CRC_32: four bytes short of the
    // smallest TOT, although its time could be read.
    Bytes tenBytes = test::shortSection(0x73, Bytes{0xE2, 0x7F, 0x11, 0x16, 0x35, 0xF0, 0x00});
    struct Case {
        std::string name;
        Bytes section;
        uint16_t totalBytes;
        uint8_t hour;      // the time is taken whenever the section holds a TOT's fixed fields
        uint16_t year;
        bool offset;       // the loop only when it lies inside the section
    };
    const Case cases[] = {
        {"empty", Bytes{}, 0, 0, 0, false},
        {"shorter than the time header", test::truncated(tot, 7), 0, 0, 0, false},
        {"cut before its declared end", test::truncated(tot, tot.size() - 1), 0, 0, 0, false},
        // Shorter than a TOT's fixed fields: no TOT at all.
        {"TOT without room for its loop", tenBytes, 0, 0, 0, false},
        // The UTC_time lies before the loop, inside the section.
        {"TOT loop past its section", loopPastSection, static_cast<uint16_t>(tot.size()), 11, 2020, false},
        {"whole", tot, static_cast<uint16_t>(tot.size()), 11, 2020, true},
    };
    for (const Case& c : cases) {
        auto table = build(c.section);
        // isValid() holds even for an empty section, so it does not tell whether a time was
        // decoded; zero UTC seconds do.
        EXPECT_TRUE(table->isValid()) << c.name;
        EXPECT_EQ(table->getTotalBytes(), c.totalBytes) << c.name;
        EXPECT_EQ(table->getHour(), c.hour) << c.name;
        EXPECT_EQ(table->getYear(), c.year) << c.name;
        EXPECT_EQ(table->getUtcSeconds() != 0, c.year != 0) << c.name;
        EXPECT_EQ(table->hasLocalTimeOffset(), c.offset) << c.name;
    }
}

TEST_F(TdtTotTableGbr, LocalTimeOffsetEntryCutByItsDescriptorIsIgnored)
{
    Bytes entry = offsetEntry("GBR", 0, false, 1, 0, kSpring, 0, 0);
    // The descriptor's length is computed from the shortened entry, so the lengths agree with each
    // other and the entry alone is a byte short, 12 instead of 13.
    entry.pop_back();
    auto tot = build(test::tot(kNow, test::descriptor(0x58, entry)));
    EXPECT_FALSE(tot->hasLocalTimeOffset());
    EXPECT_EQ(tot->getYear(), 2020);
}

TEST_F(TdtTotTableGbr, CloneKeepsEverything)
{
    auto tot = build(test::tot(kNow, localTimeOffset({offsetEntry("GBR", 5, true, 1, 0, kSpring, 2, 0)})));
    const uint64_t seconds = tot->getUtcSeconds();
    std::unique_ptr<TableObject> copy = tot->clone();
    // The original is destroyed before the clone is read, so a clone that still pointed into it
    // would fail here, above all in the descriptor iterator below.
    tot.reset();
    auto* clone = dynamic_cast<TdtTotTable*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->getTableId(), 0x73);
    EXPECT_EQ(clone->getPid(), 0x0014);
    EXPECT_EQ(clone->getUtcSeconds(), seconds);
    EXPECT_EQ(clone->getSecond(), 35);
    // The change in spring is still ahead, so the current hour applies, negated by the copied
    // polarity.
    EXPECT_EQ(clone->getLocalTimeOffsetNow(), -3600);
    EXPECT_EQ(clone->getCountryRegionId(), 5);
    EXPECT_EQ(clone->getChangeYear(), 2021);
    DescriptorIterator* kept = clone->getDescriptorsByTag(0x58, -1);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->remaining(), 1);
}

}  // namespace
}  // namespace orv
