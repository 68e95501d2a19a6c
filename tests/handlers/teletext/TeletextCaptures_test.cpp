// Teletext and VBI handlers over real captures and a small multiplexed fixture, through the
// engine's filter stack: what each entry's handler decodes and counts, distinct dumps for entries
// that share a PID, and a worker slower than the input that still gets every PES packet.

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "TeletextFixtures.h"
#include "reports/XmlOutline.h"
#include "support/CaptureFeed.h"
#include "support/CaptureNames.h"
#include "support/TsBuilder.h"

namespace orv::test {
namespace {

// Runs teletext handlers over whole transport streams and compares what they counted, listed and
// dumped. runHandlers starts one handler per Entry, each with its own folder and sink, on the
// filter facility of one shared CaptureFeed, feeds the stream once, then stops the handlers and
// copies their state into results that keep the order of the entries. Tests over a capture skip
// themselves when its file reads as empty; the others build their stream with teletextMultiplex.
// The back pressure tests run the same entries with and without a delay per unit and expect equal
// results.
struct Entry {
    uint16_t pid;
    uint32_t kind;
};

// Copied out of a handler after it has stopped, because the handler, its sink and its dump folder
// are gone once runHandlers returns.
struct HandlerResult {
    uint32_t pesPackets = 0;
    uint32_t pesTotal = 0;
    uint32_t teletextUnits = 0;
    uint32_t vps = 0;
    uint32_t wss = 0;
    std::vector<uint16_t> lines;
    uint8_t parallel = 0;
    std::string packets;
    bool wellFormed = false;
    int items = 0;
    std::map<std::string, size_t> elements;  // element name -> count
};

// Counts only the elements at the top level, by following the nesting depth from tag to tag.
// "<X1><DataBytes>a</DataBytes></X1><X1/>" gives X1 = 2 and no entry for DataBytes. It scans text
// rather than parsing XML, so it relies on tags without attributes and on a '<' inside data being
// escaped.
std::map<std::string, size_t> countElements(const std::string& packets)
{
    std::map<std::string, size_t> counts;
    int depth = 0;
    for (size_t at = packets.find('<'); at != std::string::npos; at = packets.find('<', at + 1)) {
        const bool closing = packets[at + 1] == '/';
        // In a closing tag the search starts behind the slash, or it would stop on the tag's own
        // '/'.
        const size_t end = packets.find_first_of(">/", at + 1 + (closing ? 1 : 0));
        const bool selfClosing = end != std::string::npos && packets[end] == '/';
        if (closing) {
            --depth;
            continue;
        }
        // Tested before the depth is raised, so an element opening at depth 0 is counted and its
        // children are not.
        if (depth == 0)
            ++counts[packets.substr(at + 1, end - at - 1)];
        if (!selfClosing)
            ++depth;
    }
    return counts;
}

// A delay of zero sets no observer, so the handlers run at full speed. An Entry carries no page or
// magazine, hence two entries with equal PID and kind are set up alike and must give equal dumps.
std::vector<HandlerResult> runHandlers(const std::vector<uint8_t>& stream, const std::vector<Entry>& entries,
                                       std::chrono::microseconds delayPerUnit = {})
{
    // Locals are destroyed in reverse order: the handlers go first, while the sinks, folders and
    // feed they were given still exist.
    CaptureFeed feed;
    std::vector<std::unique_ptr<TempFolder>> folders;
    // Held by pointer so that a sink keeps its address when the vector grows; the handler gets
    // that raw address.
    std::vector<std::unique_ptr<RecordingViolationSink>> sinks;
    std::vector<std::unique_ptr<TeletextHandler>> handlers;
    for (const Entry& entry : entries) {
        folders.push_back(std::make_unique<TempFolder>());
        sinks.push_back(std::make_unique<RecordingViolationSink>());
        auto handler = newTeletextHandler(folders.back()->path(), feed.facility(), entry.kind, sinks.back().get());
        handler->setPid(entry.pid);
        if (delayPerUnit.count() > 0)
            handler->setUnitObserver([delayPerUnit] { std::this_thread::sleep_for(delayPerUnit); });
        // EXPECT rather than ASSERT, since ASSERT can only be used in functions returning void; a
        // failed start is reported and the run goes on.
        EXPECT_EQ(handler->start(), 0);
        handlers.push_back(std::move(handler));
    }
    // Fed once, after every handler has started, so that entries sharing a PID see the same
    // packets.
    EXPECT_TRUE(feed.feed(stream));
    std::vector<HandlerResult> results;
    for (size_t i = 0; i < handlers.size(); ++i) {
        TeletextHandler& h = *handlers[i];
        // Counters, lines and the dump are read only after the stop. What a slow worker still had
        // to do at this point must show in them too, or the back pressure tests fail.
        EXPECT_EQ(h.stop(), 0);
        HandlerResult r;
        r.pesPackets = h.getPesPacketCount();
        r.pesTotal = h.getPesPacketTotal();
        r.teletextUnits = h.getTeletextUnitCount();
        r.vps = h.getVpsCount();
        r.wss = h.getWssCount();
        r.lines.resize(32);
        // The list is cut to the number of lines the handler returned, out of the 32 it was
        // allowed.
        r.lines.resize(size_t(h.listTeletextLines(r.lines.data(), 32)));
        r.parallel = h.hasParallelMode();
        const std::string path = folders[i]->path() + "/EBUTeletextPackets.xml";
        r.packets = packetsOf(readText(path));
        // Only status 1 marks the dump as malformed; any other status leaves wellFormed true.
        r.wellFormed = testing::xmllintStatus(path) != 1;
        r.items = sinks[i]->items();
        // Checked here so that it holds for every run, the damaged capture included.
        EXPECT_TRUE(sinks[i]->rows().empty());
        r.elements = countElements(r.packets);
        results.push_back(std::move(r));
    }
    return results;
}

// Both ends are included: range(7, 10) gives 7, 8, 9, 10. last must stay below 65535, where the
// counter would wrap to 0 and the loop would not end.
std::vector<uint16_t> range(uint16_t first, uint16_t last)
{
    std::vector<uint16_t> v;
    for (uint16_t i = first; i <= last; ++i)
        v.push_back(i);
    return v;
}

// Rai: the page-100 entry of 0x240 (kind 0) and the subtitle entries (pages 777, 778: kind 1) of
// 0x240, 0x241 and 0x257, whose PIDs carry only non-subtitle units; the VBI stream 0x243 carries
// only units of other kinds.
TEST(TeletextCaptures, RaiTeletextPagesAndSubtitleEntries)
{
    const auto stream = readFileBytes(capturePath("test-108.ts"));
    if (stream.empty())
        GTEST_SKIP() << "no capture";
    // The order fixes the indexes used below: 0 is the page-100 entry, 1 to 3 are the subtitle
    // entries, 4 is the VBI stream.
    const auto results = runHandlers(stream, {{0x240, 0}, {0x240, 1}, {0x241, 1}, {0x257, 1}, {0x243, 3}});
    const HandlerResult& page100 = results[0];
    EXPECT_EQ(page100.pesPackets, 67u);
    EXPECT_EQ(page100.teletextUnits, 804u);
    EXPECT_EQ(page100.lines, range(7, 18));
    EXPECT_EQ(page100.parallel, 0);
    EXPECT_EQ(page100.items, 1);
    EXPECT_TRUE(page100.wellFormed);
    // at() throws when the name is missing, so an absent element fails the test instead of reading
    // as 0.
    EXPECT_EQ(page100.elements.at("X0_1FF"), 3u);
    for (const char* header : {"X0_1F0", "X0_1F1", "X0_1F2", "X0_1F3", "X0_1F4"})
        EXPECT_EQ(page100.elements.at(header), 1u) << header;
    EXPECT_GT(page100.elements.at("X1"), 0u);
    EXPECT_NE(page100.packets.find("<MagazineSerial>Serial Mode</MagazineSerial>"), std::string::npos);
    EXPECT_EQ(page100.packets.find("Parallel Mode"), std::string::npos);

    for (size_t i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        // The packets did arrive, so the zero units below come from the choice of units and not
        // from missing input.
        EXPECT_GT(results[i].pesPackets, 60u);
        EXPECT_EQ(results[i].teletextUnits, 0u);
        EXPECT_TRUE(results[i].lines.empty());
        EXPECT_EQ(results[i].packets, "");
        EXPECT_TRUE(results[i].wellFormed);
    }
    const HandlerResult& vbi = results[4];
    EXPECT_EQ(vbi.pesPackets, 34u);
    EXPECT_EQ(vbi.teletextUnits + vbi.vps + vbi.wss, 0u);
}

// Two subtitle entries (types 5 and 2, pages 888 and 889, both French) on 0x42C: each kind-1
// handler ignores the 0x02 units that carry most pages and decodes the 50 subtitle units.
TEST(TeletextCaptures, FrenchSubtitleEntriesDecodeOnlyTheSubtitleUnits)
{
    const auto stream = readFileBytes(capturePath("test-012.ts"));
    if (stream.empty())
        GTEST_SKIP() << "no capture";
    const auto results = runHandlers(stream, {{0x42C, 1}, {0x42C, 1}, {0x42C, 3}});
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const HandlerResult& r = results[i];
        EXPECT_EQ(r.pesPackets, 916u);
        EXPECT_EQ(r.teletextUnits, 50u);
        EXPECT_EQ(r.lines, range(7, 10));
        EXPECT_EQ(r.parallel, 0);
        EXPECT_TRUE(r.wellFormed);
        // 7 + 18 + 7 + 9 + 9 = 50, one top-level element for each unit counted. The whole map is
        // compared, so an unexpected element fails as well.
        EXPECT_EQ(r.elements, (std::map<std::string, size_t>{
                                  {"X0_888", 7}, {"X0_889", 18}, {"X0_152", 7}, {"X20", 9}, {"X22", 9}}));
        EXPECT_EQ(r.packets.find("Parallel Mode"), std::string::npos);
    }
    EXPECT_EQ(results[0].packets, results[1].packets);
    // The VBI data descriptor's handler (kind 3) takes both kinds of unit.
    EXPECT_EQ(results[2].teletextUnits, 6412u);
}

TEST(TeletextCaptures, AbcSubtitleEntryCarriesNoSubtitleUnits)
{
    const auto stream = readFileBytes(capturePath("ref-test-202.ts"));
    if (stream.empty())
        GTEST_SKIP() << "no capture";
    // The same PID is read as kind 1 and kind 0: the second handler shows that units are there,
    // the first must take none of them.
    const auto results = runHandlers(stream, {{0x90C, 1}, {0x90C, 0}});
    EXPECT_EQ(results[0].teletextUnits, 0u);
    EXPECT_GT(results[0].pesPackets, 0u);
    EXPECT_EQ(results[1].teletextUnits, results[1].pesPackets);  // one 0x02 unit on line 21 each
    EXPECT_EQ(results[1].lines, std::vector<uint16_t>{21});
}

TEST(TeletextCaptures, DamagedCaptureIsDecodedSafely)
{
    const auto stream = readFileBytes(capturePath("test-143.ts"));
    if (stream.empty())
        GTEST_SKIP() << "no capture";
    const auto results = runHandlers(stream, {{0x3E, 1}, {0x3E, 0}, {0xF6, 1}});
    EXPECT_GT(results[0].teletextUnits, 100u);
    EXPECT_EQ(results[0].parallel, 1);
    for (const HandlerResult& r : results)
        EXPECT_TRUE(r.wellFormed);
}

// A fixture multiplex: one teletext PID carrying a subtitle page (0x03 units) and other pages (0x02
// units) in 120 PES packets; two subtitle entries with the same language each get their own dump.
std::vector<uint8_t> teletextMultiplex(int packets)
{
    TsBuilder ts;
    for (int i = 0; i < packets; ++i) {
        // Per packet two 0x03 units, two 0x02 units and one of stuffing: a kind-1 handler counts 2
        // and a kind-0 handler 4, so 120 packets give 240 and 480.
        const std::vector<Bytes> units = {
            dataUnit(0x03, 7, 0, 0, headerData({0x88, uint16_t(i & 0x3F), kC11Serial | kC6Subtitle, "SOUS-TITRES"})),
            dataUnit(0x03, 8, 0, 22, rowData("Ligne " + std::to_string(i))),
            dataUnit(0x02, 9, 1, 0, headerData({0x00, 0, kC11Serial, "INDEX"})),
            dataUnit(0x02, 10, 1, 1, rowData("\x01Rouge \x5D\x24")),
            rawUnit(0xFF, Bytes(44, 0xFF)),
        };
        ts.pes(0x300, ebuPes(units));
    }
    return ts.bytes();
}

TEST(TeletextCaptures, TwoEntriesOfOnePidWriteTheirOwnDumps)
{
    const auto results = runHandlers(teletextMultiplex(120), {{0x300, 1}, {0x300, 1}, {0x300, 0}});
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(results[i].wellFormed);
        EXPECT_EQ(results[i].teletextUnits, 240u);
        EXPECT_EQ(results[i].elements, (std::map<std::string, size_t>{{"X0_888", 120}, {"X22", 120}}));
    }
    EXPECT_EQ(results[0].packets, results[1].packets);
    EXPECT_EQ(results[2].teletextUnits, 480u);
    EXPECT_EQ(results[2].elements.at("X1"), 120u);
    // The control byte 0x01 at the start of the row must be dumped as a named code, with the text
    // following it.
    EXPECT_NE(results[2].packets.find("<X1><DataBytes>/AlphaRed(0/1)Rouge D....  "), std::string::npos);
}

// The dumps are compared as whole text, so units that were reordered or altered show even where
// the counts agree.
void expectSameResults(const HandlerResult& slow, const HandlerResult& fast)
{
    EXPECT_EQ(slow.pesPackets, fast.pesPackets);
    EXPECT_EQ(slow.teletextUnits, fast.teletextUnits);
    EXPECT_EQ(slow.lines, fast.lines);
    EXPECT_EQ(slow.packets, fast.packets);
}

TEST(TeletextBackPressure, ASlowWorkerStillGetsEveryPacketOfTheCapture)
{
    const auto stream = readFileBytes(capturePath("test-108.ts"));
    if (stream.empty())
        GTEST_SKIP() << "no capture";
    const std::vector<Entry> entries = {{0x240, 0}, {0x241, 0}, {0x242, 0}, {0x257, 0}};
    const auto fast = runHandlers(stream, entries);
    const auto slow = runHandlers(stream, entries, std::chrono::microseconds(200));
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        expectSameResults(slow[i], fast[i]);
        // Keeps the comparison from passing on two runs that both decoded nothing.
        EXPECT_GT(slow[i].teletextUnits, 300u);
    }
}

// Many times the filter's buffer of teletext on one PID: the input waits for the slow worker.
TEST(TeletextBackPressure, ASlowWorkerHoldsTheInputBackAndLosesNothing)
{
    const auto stream = teletextMultiplex(600);
    const auto slow = runHandlers(stream, {{0x300, 0}}, std::chrono::microseconds(100));
    const auto fast = runHandlers(stream, {{0x300, 0}});
    EXPECT_EQ(slow[0].pesPackets, 600u);
    // 600 packets of four teletext units each. The slow run is held to fixed numbers first, so an
    // equal loss in both runs would not pass.
    EXPECT_EQ(slow[0].teletextUnits, 2400u);
    expectSameResults(slow[0], fast[0]);
}

}  // namespace
}  // namespace orv::test
