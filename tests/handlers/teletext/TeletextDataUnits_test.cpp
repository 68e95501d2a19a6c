// How the teletext receiver walks the data units of its PES packets and counts them by kind and
// line, for each handler kind.

#include "TeletextFixtures.h"
#include "reports/XmlOutline.h"

namespace orv::test {
namespace {

const HeaderFields kPage100 = {0x00, 0x0000, kC11Serial, "EBU TEST"};

struct UnitCase {
    const char* name;
    uint32_t kind;
    Bytes unit;
    uint32_t teletext;
    uint32_t vps;
    uint32_t wss;
    bool decoded;  // a packet element was written
};

std::vector<UnitCase> unitCases()
{
    const Bytes nonSubtitle = dataUnit(0x02, 7, 1, 0, headerData(kPage100));
    const Bytes subtitle = dataUnit(0x03, 8, 1, 0, headerData(kPage100));
    const Bytes inverted = dataUnit(0xC0, 9, 1, 0, headerData(kPage100));
    const Bytes vps = rawUnit(0xC3, lineField(16, 14));
    const Bytes wss = rawUnit(0xC4, lineField(23, 3));
    const Bytes stuffing = rawUnit(0xFF, Bytes(44, 0xFF));
    std::vector<UnitCase> cases;
    for (uint32_t kind : {0u, 1u, 3u}) {
        const bool all = kind != 1;
        cases.push_back({"0x02 EBU teletext non-subtitle", kind, nonSubtitle, all ? 1u : 0u, 0, 0, all});
        cases.push_back({"0x03 EBU teletext subtitle", kind, subtitle, 1, 0, 0, true});
        cases.push_back({"0xC0 inverted teletext", kind, inverted, 1, 0, 0, false});
        cases.push_back({"0xC3 VPS", kind, vps, 0, 1, 0, false});
        cases.push_back({"0xC4 WSS", kind, wss, 0, 0, 1, false});
        cases.push_back({"0xFF stuffing", kind, stuffing, 0, 0, 0, false});
    }
    return cases;
}

TEST(TeletextDataUnits, EachKindCountsAndDecodesAsTheTableSays)
{
    for (const UnitCase& c : unitCases()) {
        SCOPED_TRACE(std::string(c.name) + ", kind " + std::to_string(c.kind));
        TeletextBench bench(c.kind);
        // The unit between two stuffing units, which must be skipped by their length.
        const Bytes stuffing = rawUnit(0xFF, Bytes(44, 0xFF));
        bench.feed({stuffing, c.unit, stuffing});
        EXPECT_EQ(bench.handler.getPesPacketCount(), 1u);
        EXPECT_EQ(bench.handler.getTeletextUnitCount(), c.teletext);
        EXPECT_EQ(bench.handler.getVpsCount(), c.vps);
        EXPECT_EQ(bench.handler.getWssCount(), c.wss);
        const std::string packets = bench.packets();
        EXPECT_EQ(packets.find("<X0_100>") != std::string::npos, c.decoded) << packets;
    }
}

TEST(TeletextDataUnits, LinesAreListedAscendingPerKind)
{
    TeletextBench bench;
    bench.feed({dataUnit(0x02, 21, 1, 1, rowData("a")), dataUnit(0x03, 7, 1, 1, rowData("b")),
                dataUnit(0xC0, 12, 1, 1, rowData("c")), dataUnit(0x02, 7, 1, 2, rowData("d")),
                rawUnit(0xC3, lineField(16, 14)), rawUnit(0xC4, lineField(23, 3)), rawUnit(0xC4, lineField(5, 3))});
    EXPECT_EQ(bench.teletextLines(), (std::vector<uint16_t>{7, 12, 21}));
    std::vector<uint16_t> lines(8);
    lines.resize(size_t(bench.handler.listVpsLines(lines.data(), 8)));
    EXPECT_EQ(lines, std::vector<uint16_t>{16});
    lines.assign(8, 0);
    lines.resize(size_t(bench.handler.listWssLines(lines.data(), 8)));
    EXPECT_EQ(lines, (std::vector<uint16_t>{5, 23}));
    // At most max of them.
    uint16_t two[2] = {};
    EXPECT_EQ(bench.handler.listTeletextLines(two, 2), 2);
    EXPECT_EQ(two[1], 12);
    EXPECT_EQ(bench.handler.getTeletextUnitCount(), 4u);
}

TEST(TeletextDataUnits, ABadFramingCodeIsCountedWithoutAPacket)
{
    TeletextBench bench;
    bench.feed({dataUnit(0x02, 7, 1, 0, headerData(kPage100), 0x27), dataUnit(0x02, 7, 1, 3, rowData("x"), 0xE4)});
    EXPECT_EQ(bench.handler.getTeletextUnitCount(), 2u);
    EXPECT_EQ(bench.packets(), "<X3><DataBytes>x                                       </DataBytes></X3>");
}

TEST(TeletextDataUnits, PacketsThatCarryNoEbuDataAreCountedOnly)
{
    const struct {
        const char* name;
        uint8_t streamId;
        uint8_t dataIdentifier;
        uint32_t units;
    } cases[] = {
        {"padding", 0xBE, 0x10, 0},
        {"audio", 0xC0, 0x10, 0},
        {"DVB subtitles", 0xBD, 0x20, 0},
        {"EBU data 0x1F", 0xBD, 0x1F, 1},
        {"VBI data 0x99", 0xBD, 0x99, 1},
        {"VBI data 0x9B", 0xBD, 0x9B, 1},
        {"0x9C", 0xBD, 0x9C, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TeletextBench bench;
        bench.feed({dataUnit(0x02, 7, 1, 3, rowData("x"))}, c.streamId, c.dataIdentifier);
        EXPECT_EQ(bench.handler.getPesPacketCount(), 1u);
        EXPECT_EQ(bench.handler.getPesPacketTotal(), 1u);
        EXPECT_EQ(bench.handler.getTeletextUnitCount(), c.units);
    }
}

// The packet's bytes end with the units, so a sanitizer build sees any read past them.
TEST(TeletextDataUnits, AUnitRunningPastThePayloadEndsTheWalk)
{
    TeletextBench bench;
    Bytes cut = dataUnit(0x02, 8, 1, 4, rowData("y"));
    cut.resize(30);
    bench.feed({dataUnit(0x02, 7, 1, 3, rowData("x")), rawUnit(0xC3, lineField(16, 14), 200), cut});
    EXPECT_EQ(bench.handler.getTeletextUnitCount(), 1u);
    EXPECT_EQ(bench.handler.getVpsCount(), 0u);
    TeletextBench second;
    second.feed({dataUnit(0x02, 7, 1, 3, rowData("x")), cut});
    EXPECT_EQ(second.handler.getTeletextUnitCount(), 1u);
    // Units shorter than a data field: counted, not decoded, never read past.
    TeletextBench shortUnits;
    shortUnits.feed({rawUnit(0x02, {}), rawUnit(0x03, {0x27}), rawUnit(0x02, {0x27, 0xE4, 0xA8})});
    EXPECT_EQ(shortUnits.handler.getTeletextUnitCount(), 3u);
    EXPECT_EQ(shortUnits.teletextLines(), std::vector<uint16_t>{7});
    EXPECT_EQ(shortUnits.packets(), "");
}

TEST(TeletextDataUnits, KindsAboveSixAreKindZero)
{
    TeletextBench bench(9);
    EXPECT_EQ(bench.handler.getKind(), 0u);
    bench.feed({dataUnit(0x02, 7, 1, 3, rowData("x"))});
    EXPECT_EQ(bench.handler.getTeletextUnitCount(), 1u);
}

}  // namespace
}  // namespace orv::test

namespace orv::test {
namespace {

// Units damaged at random: nothing is read outside the payload (a sanitizer build checks) and the
// dump stays well-formed.
TEST(TeletextDataUnits, RandomlyDamagedUnitsAreHandledSafely)
{
    const std::vector<Bytes> units = {
        dataUnit(0x02, 7, 1, 0, headerData(kPage100)), dataUnit(0x03, 8, 1, 1, rowData("abc")),
        dataUnit(0x02, 9, 1, 26, designatedData(ham(0), Bytes(39, 0x55))),
        dataUnit(0x02, 10, 1, 27, designatedData(ham(0), Bytes(39, ham(3)))), rawUnit(0xC3, lineField(16, 14)),
        rawUnit(0xC4, lineField(23, 3)), rawUnit(0xFF, Bytes(44, 0xFF))};
    uint32_t state = 777;
    const auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    };
    TeletextBench bench;
    for (int round = 0; round < 400; ++round) {
        Bytes pes = ebuPes(units);
        const size_t payloadStart = 45;
        for (int i = 0; i < 1 + int(next() % 8); ++i)
            pes[payloadStart + next() % (pes.size() - payloadStart)] = uint8_t(next());
        pes.resize(payloadStart + next() % (pes.size() - payloadStart + 1));
        FakePes packet(pes);
        bench.handler.processPacket(packet.header());
    }
    EXPECT_EQ(bench.handler.getPesPacketCount(), 400u);
    bench.handler.stop();
    EXPECT_NE(testing::xmllintStatus(bench.folder.path() + "/EBUTeletextPackets.xml"), 1);
}

}  // namespace
}  // namespace orv::test
