#include "engine/core/demux/Crc32.h"
#include "support/SectionBuilder.h"
#include "support/TsBuilder.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

using test::Bytes;

TEST(Crc32, KnownCheckValue)
{
    // CRC-32/MPEG-2 check value of "123456789".
    const Bytes text{'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(crc32Mpeg2(text), 0x0376E6E7u);
    EXPECT_EQ(test::referenceCrc32(text), 0x0376E6E7u);
}

TEST(Crc32, TableDrivenAgreesWithBitwiseAtEveryLengthAndAlignment)
{
    Bytes data(300);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 37 + 11);
    for (size_t offset = 0; offset < 8; ++offset)
        for (size_t n = 0; n + offset <= data.size(); n += 13)
            ASSERT_EQ(crc32Mpeg2(data.data() + offset, n),
                      test::referenceCrc32(std::span<const uint8_t>(data.data() + offset, n)))
                << "offset " << offset << " length " << n;
}

TEST(Crc32, WholeSectionGivesZeroAndABitFlipDoesNot)
{
    for (size_t total : {12u, 13u, 188u, 1021u, 4096u}) {
        Bytes s = test::privateLongSection({.tableId = 0x80, .tableIdExtension = 7}, total);
        ASSERT_EQ(s.size(), total);
        EXPECT_EQ(crc32Mpeg2(s), 0u) << total;
        test::corruptCrc(s);
        EXPECT_NE(crc32Mpeg2(s), 0u) << total;
    }
}

TEST(Crc32, BuilderTablesCarryValidCrc)
{
    const std::vector<Bytes> sections{
        test::pat(1, {{0, 0x10}, {1, 0x100}}),
        test::cat(test::caDescriptor(0x0500, 0x1234)),
        test::pmt(1, 0x101, {}, {{0x02, 0x101, {}}, {0x03, 0x102, {}}}),
        test::nit(true, 0x3001, test::networkNameDescriptor("Net"), {{1, 0x3001, {}}}),
        test::bat(0x1000, {}, {{1, 0x3001, {}}}),
        test::sdt(true, 1, 0x3001, {{.serviceId = 1, .descriptors = test::serviceDescriptor(1, "P", "S")}}),
        test::eit(0x4E, 1, 1, 0x3001, {{.eventId = 5, .startTime = test::utcTime(2020, 12, 14, 11, 16, 35),
                                        .duration = test::bcdDuration(1, 0, 0)}}),
        test::tot(test::utcTime(2020, 12, 14, 11, 16, 35), {}),
    };
    for (const auto& s : sections)
        EXPECT_EQ(crc32Mpeg2(s), 0u) << "table_id " << int(s[0]);
    EXPECT_EQ(test::tdt(test::utcTime(1993, 10, 13, 12, 45, 0)) [3], 0xC0);  // MJD 49273 = 0xC079
    EXPECT_EQ(test::tdt(test::utcTime(1993, 10, 13, 12, 45, 0)) [4], 0x79);
}

} // namespace
} // namespace orv

namespace orv {
namespace {

TEST(TsBuilderCheck, PackedSectionsPointAtTheFirstStartInEachPacket)
{
    using namespace test;
    const Bytes a = privateShortSection(0x80, 150);
    const Bytes b = privateShortSection(0x81, 100);
    TsBuilder ts;
    ts.sections(0x100, {a, b}, true);
    ASSERT_EQ(ts.packetCount(), 2u);
    const auto& p = ts.packets();
    EXPECT_EQ(p[0][1] & 0x40, 0x40);
    EXPECT_EQ(p[0][4], 0);  // a starts right after pointer_field
    // 183 bytes in the first packet: all of a (150) and 33 of b; the rest of b fills packet 2,
    // where no section starts, so it has no pointer_field.
    EXPECT_EQ(p[1][1] & 0x40, 0);
    EXPECT_EQ(p[0][5 + 150], 0x81);
}

TEST(TsBuilderCheck, StridesAndContinuity)
{
    using namespace test;
    for (size_t stride : {188u, 192u, 204u}) {
        TsBuilder ts(stride);
        ts.nullPackets(3).skipContinuity(0x1FFF).nullPackets(1);
        ASSERT_EQ(ts.bytes().size(), 4 * stride);
        const size_t sync = stride == 192 ? 4 : 0;
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(ts.bytes()[i * stride + sync], 0x47);
        EXPECT_EQ(ts.packets()[3][3] & 0x0F, 4);
    }
}

} // namespace
} // namespace orv

namespace orv {
namespace {

// One bit at a time from any start value: the definition, with nothing to share with a fast form.
uint32_t bitByBit(std::span<const uint8_t> data, uint32_t crc)
{
    for (uint8_t byte : data)
        for (int bit = 7; bit >= 0; --bit) {
            const bool top = ((crc >> 31) ^ (byte >> bit)) & 1;
            crc = (crc << 1) ^ (top ? 0x04C11DB7u : 0u);
        }
    return crc;
}

TEST(Crc32, LongRunsAgreeWithBitwiseWhateverTheLengthAlignmentAndStartValue)
{
    // Sections up to 4096 bytes and beyond: every length around the 16- and 64-byte steps of a
    // block-wise computation, at every alignment, from the usual and from a carried start value.
    test::Bytes data(5000);
    uint32_t seed = 0x12345678u;
    for (uint8_t& b : data) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(seed >> 24);
    }
    std::vector<size_t> lengths;
    for (size_t n = 100; n <= 300; ++n)
        lengths.push_back(n);
    for (size_t n : {1021u, 1024u, 4093u, 4096u, 4984u})
        lengths.push_back(n);
    for (uint32_t start : {0xFFFFFFFFu, 0u, 0x89ABCDEFu}) {
        for (size_t offset = 0; offset < 16; ++offset) {
            for (size_t n : lengths) {
                const std::span<const uint8_t> run(data.data() + offset, n);
                const uint32_t expected = bitByBit(run, start);
                ASSERT_EQ(crc32Mpeg2(run.data(), n, start), expected)
                    << "start " << start << " offset " << offset << " length " << n;
            }
        }
    }
    // Split anywhere, the second half carries on from the first.
    for (size_t cut : {0u, 1u, 64u, 200u, 2047u, 4999u})
        EXPECT_EQ(crc32Mpeg2(data.data() + cut, data.size() - cut, crc32Mpeg2(data.data(), cut)),
                  crc32Mpeg2(data.data(), data.size()))
            << cut;
}

} // namespace
} // namespace orv
