// How the teletext receiver walks the data units of its PES packets and counts them by kind and
// line, for each handler kind.

#include "TeletextFixtures.h"
#include "reports/XmlOutline.h"

namespace orv::test {
namespace {

// Feeds hand-built data units to a teletext handler through TeletextBench and checks its counters,
// line lists and packet dump. The table tests take a fresh bench for each case, because counts and
// the page being received carry on from unit to unit inside a handler. Kinds 0 and 3 take the 0x02
// units whatever their page, while kind 1 takes them only between a header of its own page and the
// header that ends it, so the order of units in a case matters. The last test feeds randomly
// damaged packets to one handler.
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

// Six units under three kinds give 18 cases. Only the expectation for the 0x02 unit changes with
// the kind.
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
        // Counted as teletext by each kind, yet no element is written, although the unit holds the
        // same page header as the two before it.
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
        // The three units travel in one PES packet.
        EXPECT_EQ(bench.handler.getPesPacketCount(), 1u);
        EXPECT_EQ(bench.handler.getTeletextUnitCount(), c.teletext);
        EXPECT_EQ(bench.handler.getVpsCount(), c.vps);
        EXPECT_EQ(bench.handler.getWssCount(), c.wss);
        const std::string packets = bench.packets();
        // The 0x02, 0x03 and 0xC0 units all carry the header of page 100, so this one element
        // tells whether the unit was decoded.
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
    // Four teletext units on three lines; the VPS and WSS units are not part of this count.
    EXPECT_EQ(bench.handler.getTeletextUnitCount(), 4u);
}

TEST(TeletextDataUnits, ABadFramingCodeIsCountedWithoutAPacket)
{
    TeletextBench bench;
    // In the data field the framing code appears as 0xE4, which is 0x27 with its bits reversed.
    // The first unit carries 0x27 itself and so is only counted.
    bench.feed({dataUnit(0x02, 7, 1, 0, headerData(kPage100), 0x27), dataUnit(0x02, 7, 1, 3, rowData("x"), 0xE4)});
    EXPECT_EQ(bench.handler.getTeletextUnitCount(), 2u);
    EXPECT_EQ(bench.packets(), "<X3><DataBytes>x                                       </DataBytes></X3>");
}

// The padding and audio cases have a data identifier that would be accepted, so the stream_id
// alone rules them out. The others test the edges of the identifiers: 0x1F, 0x99 and 0x9B are
// taken, 0x20 and 0x9C are not.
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
        // Unlike units, packets are counted whatever their stream_id or data identifier.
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
    // Cut after it was built, so its length byte still declares the full unit.
    cut.resize(30);
    // The VPS unit declares 200 bytes, more than the payload has left. The walk ends there: the
    // unit is not counted and the one behind it is not reached.
    bench.feed({dataUnit(0x02, 7, 1, 3, rowData("x")), rawUnit(0xC3, lineField(16, 14), 200), cut});
    EXPECT_EQ(bench.handler.getTeletextUnitCount(), 1u);
    EXPECT_EQ(bench.handler.getVpsCount(), 0u);
    // Without the VPS unit in between, the walk reaches the cut unit itself, which must not be
    // counted either.
    TeletextBench second;
    second.feed({dataUnit(0x02, 7, 1, 3, rowData("x")), cut});
    EXPECT_EQ(second.handler.getTeletextUnitCount(), 1u);
    // Units shorter than a data field: counted, not decoded, never read past.
    TeletextBench shortUnits;
    shortUnits.feed({rawUnit(0x02, {}), rawUnit(0x03, {0x27}), rawUnit(0x02, {0x27, 0xE4, 0xA8})});
    EXPECT_EQ(shortUnits.handler.getTeletextUnitCount(), 3u);
    // The line comes from the low five bits of the first byte, 0x27, so a unit of one byte already
    // has one; the empty unit adds none.
    EXPECT_EQ(shortUnits.teletextLines(), std::vector<uint16_t>{7});
    EXPECT_EQ(shortUnits.packets(), "");
}

// ---- A subtitle page sent in non-subtitle units (0x02) ----

// A page header of magazine m: serial (C11 1) or parallel transmission.
Bytes header02(uint8_t magazine, uint8_t page, bool serial = true, uint8_t id = 0x02)
{
    return dataUnit(id, 7, magazine, 0, headerData({page, 0x0000, serial ? kC11Serial : 0u, "RAI"}));
}

// A row of the given magazine. It names no page, so which page it belongs to follows from the
// headers sent before it.
Bytes packet02(uint8_t magazine, uint8_t packet, uint8_t id = 0x02)
{
    return dataUnit(id, 8, magazine, packet, rowData("sottotitolo"));
}

struct PageCase {
    const char* name;
    std::vector<Bytes> units;
    uint32_t counted02;  // units of the page 777 taken from the 0x02 units
    uint32_t counted03;
};

// The magazine's own header opens the page and counts as its first unit. In the serial case header
// 777 and row 1 count, the header of magazine 1 closes the page and row 2 is dropped, giving 2. In
// parallel mode that header leaves magazine 7 open, so row 2 counts as well, giving 3.
std::vector<PageCase> pageCases()
{
    Bytes unreadableHeader = header02(7, 0x77);
    // Bytes 0 and 1 are the unit's id and length, 2 and 3 the line and framing code, 4 and 5 the
    // packet address; byte 6 is the first one of the page number.
    unreadableHeader[6] = 0x00;  // the page units byte is no Hamming 8/4 byte
    return {
        {"header and rows of the page", {header02(7, 0x77), packet02(7, 1), packet02(7, 22)}, 3, 0},
        {"another page of the magazine", {header02(7, 0x10), packet02(7, 1), packet02(7, 2)}, 0, 0},
        {"the page in another magazine", {header02(1, 0x77), packet02(1, 1)}, 0, 0},
        {"serial: any header ends the page",
         {header02(7, 0x77), packet02(7, 1), header02(1, 0x00), packet02(7, 2)}, 2, 0},
        {"parallel: another magazine's header does not end it",
         {header02(7, 0x77, false), packet02(7, 1), header02(1, 0x00, false), packet02(1, 1), packet02(7, 2)}, 3, 0},
        {"parallel: the magazine's next header ends it",
         {header02(7, 0x77, false), packet02(7, 1), header02(7, 0x78, false), packet02(7, 2)}, 2, 0},
        {"a time filling header ends it", {header02(7, 0x77), packet02(7, 1), header02(7, 0xFF), packet02(7, 2)}, 2, 0},
        {"an unreadable header ends it", {header02(7, 0x77), packet02(7, 1), unreadableHeader, packet02(7, 2)}, 2, 0},
        {"packets 26 to 28 belong to the page, 29 to 31 do not",
         {header02(7, 0x77), packet02(7, 26), packet02(7, 27), packet02(7, 28), packet02(7, 29), packet02(7, 30),
          packet02(7, 31)},
         4, 0},
        {"rows before the first header belong to no page", {packet02(7, 1), header02(7, 0x77), packet02(7, 2)}, 2, 0},
        {"a bad framing code is no packet of the page",
         {header02(7, 0x77), dataUnit(0x02, 8, 7, 1, rowData("x"), 0x27)}, 1, 0},
        // Subtitle units count whatever page they carry, and their headers end the page too.
        {"subtitle units of any page",
         {header02(8, 0x88, true, 0x03), packet02(8, 1, 0x03), header02(7, 0x77), packet02(7, 1)}, 2, 2},
        {"a subtitle unit's header ends the page",
         {header02(7, 0x77), header02(8, 0x88, true, 0x03), packet02(7, 1)}, 1, 1},
    };
}

// The handler wants magazine 7, page 0x77, dumped as page 777. Both numbers are set before the
// first unit is fed, since units are judged as they arrive.
TEST(TeletextDataUnits, ASubtitleHandlerTakesItsPageFromNonSubtitleUnits)
{
    for (const PageCase& c : pageCases()) {
        SCOPED_TRACE(c.name);
        TeletextBench bench(TeletextHandler::kKindSubtitles);
        bench.handler.setMagazineNumber(7);
        bench.handler.setPageNumber(0x77);
        bench.feed(c.units);
        EXPECT_EQ(bench.handler.getEbuUnitCount(0x02), c.counted02);
        EXPECT_EQ(bench.handler.getEbuUnitCount(0x03), c.counted03);
        EXPECT_EQ(bench.handler.getTeletextUnitCount(), c.counted02 + c.counted03);
        // Counts the units that were passed over too, so it equals the number fed whatever the
        // page.
        EXPECT_EQ(bench.handler.getEbuUnitsOnPid(), uint32_t(c.units.size()));
        // What is taken is decoded: the page's header is in the dump exactly when it was taken.
        const bool headerTaken = c.counted02 > 0;
        EXPECT_EQ(bench.packets().find("<X0_777>") != std::string::npos, headerTaken);
    }
}

TEST(TeletextDataUnits, MagazineCodedZeroIsMagazineEight)
{
    TeletextBench bench(TeletextHandler::kKindSubtitles);
    bench.handler.setMagazineNumber(0);
    bench.handler.setPageNumber(0x01);
    // The first header and row are taken. The 0xFF header ends the page without being counted, so
    // the last row is left out and the count stays 2.
    bench.feed({header02(8, 0x01), packet02(8, 1), header02(8, 0xFF), packet02(8, 2)});
    EXPECT_EQ(bench.handler.getEbuUnitCount(0x02), 2u);
}

// The page set is 777 but the units carry pages 710 and 888; all three must count, which shows
// that these kinds ignore the page setting.
TEST(TeletextDataUnits, OtherKindsTakeEveryUnitWhateverItsPage)
{
    for (uint32_t kind : {TeletextHandler::kKindTeletext, TeletextHandler::kKindVbi}) {
        TeletextBench bench(kind);
        bench.handler.setMagazineNumber(7);
        bench.handler.setPageNumber(0x77);
        bench.feed({header02(7, 0x10), packet02(7, 1), header02(8, 0x88, true, 0x03)});
        EXPECT_EQ(bench.handler.getEbuUnitCount(0x02), 2u) << kind;
        EXPECT_EQ(bench.handler.getEbuUnitCount(0x03), 1u) << kind;
        EXPECT_EQ(bench.handler.getTeletextUnitCount(), 3u) << kind;
    }
}

// Kind 9 must also act as kind 0, not just report it: the 0x02 unit is counted without any page
// being set.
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
    // The fixed seed gives the same damage on each run, so a failing round can be repeated.
    uint32_t state = 777;
    const auto next = [&state] {
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so they are dropped.
        return state >> 8;
    };
    // One handler takes all the rounds, so whatever state a damaged packet leaves behind meets the
    // next one.
    TeletextBench bench;
    for (int round = 0; round < 400; ++round) {
        Bytes pes = ebuPes(units);
        // The bytes before this offset stay as built, so that each of the 400 packets still counts
        // as a PES packet.
        const size_t payloadStart = 45;
        // At least one byte and at most eight are changed; the limit is drawn again before each
        // pass.
        for (int i = 0; i < 1 + int(next() % 8); ++i)
            pes[payloadStart + next() % (pes.size() - payloadStart)] = uint8_t(next());
        // Leaves anything from no payload at all (45 bytes) to the full packet, because the + 1
        // lets the remainder reach the whole payload length.
        pes.resize(payloadStart + next() % (pes.size() - payloadStart + 1));
        FakePes packet(pes);
        bench.handler.processPacket(packet.header());
    }
    EXPECT_EQ(bench.handler.getPesPacketCount(), 400u);
    // The dump is checked as a finished file, so the handler is stopped first.
    bench.handler.stop();
    EXPECT_NE(testing::xmllintStatus(bench.folder.path() + "/EBUTeletextPackets.xml"), 1);
}

}  // namespace
}  // namespace orv::test
