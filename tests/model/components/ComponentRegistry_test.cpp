// The component registry: which tables make, keep and stop which components (one table of
// transitions), the record lists, the stream name it hands on, and the life of every handler:
// each start stopped once before it is released, the handlers of at most 511 components, nothing left
// running.

#include "ComponentKit.h"
#include "engine/model/components/ComponentRecords.h"

#include <functional>

namespace orv::test {
namespace {

struct Table {
    std::unique_ptr<PmtTable> pmt;
    std::unique_ptr<CatTable> cat;
};

Table pmtOf(uint16_t program, const std::vector<PmtStream>& streams, const Bytes& programInfo = {}, uint8_t version = 0)
{
    return {pmtTable(program, streams, programInfo, version), nullptr};
}

Table catOf(const Bytes& descriptors)
{
    return {nullptr, catTable(descriptors)};
}

std::string pid4(uint16_t pid)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", unsigned(pid));
    return text;
}

const Bytes kTeletext = teletextEntries({{"eng", 1, 1, 0x00}});
const Bytes kSubtitles = subtitlingEntries({{"eng", 0x10, 1}});
const Bytes kAc3 = descriptor(0x6A, Bytes{0x00});

struct Transition {
    const char* name;
    std::function<std::vector<Table>()> tables;
    std::vector<std::string> events;  // handler starts and stops, in order
    size_t components;
};

std::vector<Transition> transitions()
{
    return {
        {"TwoProgramsListingOneSubtitlePidGetTwoComponents",
         [] {
             std::vector<Table> t;
             t.push_back(pmtOf(1, {{0x06, 0x0101, kSubtitles}}));
             t.push_back(pmtOf(2, {{0x06, 0x0101, kSubtitles}}));
             return t;
         },
         {"start subtitle 0x101", "start subtitle 0x101"},
         2},
        {"ARepeatedPmtVersionAddsNothing",
         [] {
             std::vector<Table> t;
             t.push_back(pmtOf(1, {{0x06, 0x0101, kSubtitles}}));
             t.push_back(pmtOf(1, {{0x06, 0x0101, kSubtitles}}, {}, 1));
             return t;
         },
         {"start subtitle 0x101"},
         1},
        {"APidTurningFromTeletextToAc3StopsEveryTeletextComponentOnItAndMakesNoAudio",
         [] {
             std::vector<Table> t;
             t.push_back(pmtOf(1, {{0x06, 0x0101, kTeletext}}));
             t.push_back(pmtOf(2, {{0x06, 0x0101, kTeletext}}));
             t.push_back(pmtOf(1, {{0x06, 0x0101, kAc3}}, {}, 1));
             return t;
         },
         {"start teletext 0x101", "start teletext 0x101", "stop teletext 0x101", "stop teletext 0x101"},
         2},
        {"ACatWithTwoCaDescriptorsOnOnePidMakesOneEmmComponent",
         [] {
             std::vector<Table> t;
             t.push_back(catOf(concat({caDescriptor(0x0500, 0x0200), caDescriptor(0x0100, 0x0200)})));
             return t;
         },
         {"start dumper 0x200"},
         1},
        {"OneEcmAtProgramAndStreamLevelIsOneComponentInTwoProgramsTwo",
         [] {
             std::vector<Table> t;
             t.push_back(pmtOf(1, {{0x02, 0x0102, caDescriptor(0x0500, 0x0300)}}, caDescriptor(0x0500, 0x0300)));
             t.push_back(pmtOf(2, {{0x02, 0x0202}}, caDescriptor(0x0500, 0x0300)));
             return t;
         },
         {"start dumper 0x300", "start dumper 0x300"},
         2},
        // The PID a CA descriptor names carries sections: a stream component on it stops, and the
        // dump reads them whatever else a table names the PID, before or after.
        {"ACatEmmOnAStreamsPidStopsTheStreamAndGetsItsDump",
         [] {
             std::vector<Table> t;
             t.push_back(pmtOf(1, {{0x06, 0x0101, kTeletext}}));
             t.push_back(catOf(caDescriptor(0x0500, 0x0101)));
             return t;
         },
         {"start teletext 0x101", "stop teletext 0x101", "start dumper 0x101"},
         2},
        {"ALaterStreamOnAnEmmPidKeepsTheEmmAndGetsItsComponent",
         [] {
             std::vector<Table> t;
             t.push_back(catOf(caDescriptor(0x0500, 0x0101)));
             t.push_back(pmtOf(1, {{0x06, 0x0101, kTeletext}}));
             return t;
         },
         {"start dumper 0x101", "start teletext 0x101"},
         2},
        {"AnEcmOfAnotherProgramOnAStreamsPidStopsTheStreamAndGetsItsDump",
         [] {
             std::vector<Table> t;
             t.push_back(pmtOf(5, {{0x03, 0x0112}}));
             t.push_back(pmtOf(4, {{0x02, 0x0401}}, caDescriptor(0x0500, 0x0112)));
             return t;
         },
         {"start audio 0x112", "stop audio 0x112", "start dumper 0x112"},
         2},
        {"ALaterStreamOfAnotherProgramOnAnEcmPidKeepsTheEcmAndGetsItsComponent",
         [] {
             std::vector<Table> t;
             t.push_back(pmtOf(4, {{0x02, 0x0401}}, caDescriptor(0x0500, 0x0112)));
             t.push_back(pmtOf(5, {{0x04, 0x0112}}));
             t.push_back(pmtOf(5, {{0x06, 0x0112, kTeletext}}, {}, 1));
             return t;
         },
         {"start dumper 0x112", "start audio 0x112", "stop audio 0x112"},
         2},
        {"AProgramListingItsOwnEcmPidAsAStreamKeepsTheEcmAndGetsItsComponent",
         [] {
             std::vector<Table> t;
             t.push_back(pmtOf(4, {{0x03, 0x0112}}, caDescriptor(0x0500, 0x0112)));
             return t;
         },
         {"start dumper 0x112", "start audio 0x112"},
         2},
        {"AnEcmAndAnEmmOnOnePidAreBothDumped",
         [] {
             std::vector<Table> t;
             t.push_back(pmtOf(4, {{0x02, 0x0401}}, caDescriptor(0x0500, 0x0112)));
             t.push_back(catOf(caDescriptor(0x0500, 0x0112)));
             t.push_back(pmtOf(5, {{0x02, 0x0501}}, caDescriptor(0x0500, 0x0112)));
             return t;
         },
         {"start dumper 0x112", "start dumper 0x112", "start dumper 0x112"},
         3},
        {"ACaDescriptorTooShortForItsPidNamesNoStream",
         [] {
             std::vector<Table> t;
             t.push_back(catOf(descriptor(0x09, Bytes{0x05, 0x00})));
             return t;
         },
         {},
         0},
    };
}

void PrintTo(const Transition& t, std::ostream* out)
{
    *out << t.name;
}

class Transitions : public testing::TestWithParam<Transition> {};

TEST_P(Transitions, GiveTheseComponents)
{
    RegistryBench bench;
    bench.settings.setScanSubsDVB(1);
    bench.settings.setScanTeletext(1);
    bench.settings.setAudioCodec(1);
    bench.registry.onInput("/in/t.ts");
    for (Table& table : GetParam().tables()) {
        if (table.pmt)
            bench.registry.onPMT(table.pmt.get());
        if (table.cat)
            bench.registry.onCAT(table.cat.get());
    }
    EXPECT_EQ(bench.log.events, GetParam().events);
    EXPECT_EQ(bench.registry.componentCount(), GetParam().components);
}

INSTANTIATE_TEST_SUITE_P(Table, Transitions, testing::ValuesIn(transitions()),
                         [](const testing::TestParamInfo<Transition>& info) { return std::string(info.param.name); });

TEST(ComponentRegistry, EachListCallMakesAnIndependentListAndOtherIsEmpty)
{
    RegistryBench bench;
    bench.settings.setScanTeletext(1);
    bench.registry.onInput("/in/t.ts");
    auto pmt = pmtTable(3, {{0x06, 0x0101, teletextEntries({{"eng", 1, 1, 0x00}, {"deu", 2, 1, 0x50}})}});
    bench.registry.onPMT(pmt.get());
    bench.registry.onEnd();
    std::unique_ptr<ComponentList> first = bench.registry.listTeletext();
    std::unique_ptr<ComponentList> second = bench.registry.listTeletext();
    ASSERT_EQ(first->size(), 2u);
    ASSERT_EQ(second->size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NE((*first)[i].get(), (*second)[i].get());
        EXPECT_EQ((*first)[i]->getName(), (*second)[i]->getName());
        EXPECT_EQ((*first)[i]->getPid(), 0x0101);
    }
    EXPECT_EQ((*first)[1]->getName(), "Program 3 Subtitles (deu)");
    first.reset();
    EXPECT_EQ((*second)[0]->getName(), "Program 3 (eng)") << "a list lives on when another is released";
    EXPECT_TRUE(bench.registry.listOther()->empty());
    EXPECT_TRUE(bench.registry.listAudio()->empty());
}

TEST(ComponentRegistry, HandsTheFactoryTheNameFromItsLastSlash)
{
    RegistryBench bench;
    bench.settings.setScanTeletext(1);
    bench.registry.onInput("C:/streams/a.ts");
    EXPECT_EQ(bench.registry.factoryStreamName(), "/a.ts");
    auto pmt = pmtTable(3, {{0x06, 0x0101, kTeletext}});
    bench.registry.onPMT(pmt.get());
    EXPECT_TRUE(std::filesystem::is_directory(bench.folder.path() + "/a.ts/TXT/program3/eng/pid0x101"));
    bench.registry.onInput("plain.ts");
    EXPECT_EQ(bench.registry.factoryStreamName(), "plain.ts");
    EXPECT_EQ(bench.registry.componentCount(), 0u);
}

// Every record of every component is listed: eight components of 32 subtitle entries give 256
// records, the eighth component's last.
TEST(ComponentRegistry, EveryRecordOfEveryComponentIsListed)
{
    RegistryBench bench;
    bench.settings.setScanSubsDVB(1);
    bench.registry.onInput("/in/t.ts");
    for (uint16_t program = 1; program <= 8; ++program) {
        Bytes descriptors;
        for (int d = 0; d < 2; ++d) {
            Bytes body;
            for (int e = 0; e < 16; ++e) {
                putBytes(body, Bytes{'e', 'n', uint8_t('a' + e)});
                put8(body, 0x10);
                put16(body, uint16_t(d * 16 + e));
                put16(body, 0);
            }
            putBytes(descriptors, descriptor(0x59, body));
        }
        auto pmt = pmtTable(program, {{0x06, uint16_t(0x0100 + program), descriptors}});
        bench.registry.onPMT(pmt.get());
    }
    EXPECT_EQ(bench.log.made.size(), 256u);
    std::unique_ptr<ComponentList> list = bench.registry.listSubtitles();
    ASSERT_EQ(list->size(), 8u * 32);
    EXPECT_EQ(list->back()->getPid(), 0x0108);
}

// Counting stubs: every handler started is stopped once before it is released; the next input
// releases the last one's components; nothing runs after the end of the input.
TEST(ComponentRegistry, EveryStartIsStoppedOnceBeforeRelease)
{
    RegistryBench bench;
    bench.settings.setScanSubsDVB(1);
    bench.settings.setScanTeletext(1);
    bench.settings.setAudioCodec(1);
    bench.registry.onInput("/in/a.ts");
    auto first = pmtTable(1, {{0x06, 0x0101, kSubtitles}, {0x03, 0x0102}, {0x06, 0x0103, kTeletext}},
                          caDescriptor(0x0500, 0x0300));
    auto changed = pmtTable(1, {{0x06, 0x0101, kAc3}}, {}, 1);
    auto cat = catTable(caDescriptor(0x0500, 0x0400));
    bench.registry.onPMT(first.get());
    bench.registry.onCAT(cat.get());
    bench.registry.onPMT(changed.get());  // stops the subtitle component before the end
    EXPECT_EQ(bench.log.started, 5);
    EXPECT_EQ(bench.log.stopped, 1);
    bench.registry.onEnd();
    EXPECT_EQ(bench.log.stopped, 5);
    EXPECT_EQ(bench.log.live, 5) << "the components live on, stopped, until the next input";
    bench.registry.onEnd();
    EXPECT_EQ(bench.log.stopped, 5) << "a second end stops nothing twice";
    bench.registry.onInput("/in/b.ts");
    EXPECT_EQ(bench.log.live, 0);
    EXPECT_EQ(bench.log.released, 5);
    EXPECT_EQ(bench.log.releasedRunning, 0);
}

// 600 selected streams: the handlers of 511 components at most; the 89 past them are components
// without handlers, each of whose records says why (no handler is made, started or left running),
// and one row of the end of the input counts them.
TEST(ComponentRegistry, SixHundredStreamsGiveFiveHundredElevenComponentsWithHandlersAndNameTheRest)
{
    RegistryBench bench;
    bench.settings.setAudioCodec(1);
    bench.registry.onInput("/in/many.ts");
    for (uint16_t program = 0; program < 10; ++program) {
        std::vector<PmtStream> streams;
        for (uint16_t s = 0; s < 60; ++s)
            streams.push_back({0x03, uint16_t(0x0100 + program * 60 + s)});
        auto pmt = pmtTable(uint16_t(program + 1), streams);
        bench.registry.onPMT(pmt.get());
    }
    EXPECT_EQ(bench.registry.componentCount(), 600u);
    EXPECT_EQ(bench.registry.placesInUse(), ComponentRegistry::kMaxComponents);
    EXPECT_EQ(bench.log.made.size(), 511u);
    EXPECT_EQ(bench.log.started, 511);
    EXPECT_EQ(bench.log.live, 511);
    const std::unique_ptr<ComponentList> audio = bench.registry.listAudio();
    ASSERT_EQ(audio->size(), 600u);
    for (size_t i = 0; i < audio->size(); ++i) {
        const std::string why = (*audio)[i]->getFilterRefusal();
        EXPECT_EQ(why, i < 511 ? std::string() : "all 511 stream handlers in use, none for PID " + pid4(uint16_t(0x0100 + i)))
            << i;
    }
    bench.registry.onEnd();
    const std::vector<RecordingViolationSink::Row> rows = bench.sink.rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].ruleId, "Handler.Limit");
    EXPECT_EQ(rows[0].text, "89 stream handler requests not served, each named in its list: all 511 stream handlers in use");
    bench.registry.onInput("/in/next.ts");
    EXPECT_EQ(bench.log.stopped, 511);
    EXPECT_EQ(bench.log.released, 511);
    EXPECT_EQ(bench.log.releasedRunning, 0);
}

// A place is held only by a component whose handlers run: 511 components take every place and
// then run no more, their handlers refused their filter at start (and released at once: a refused
// handler holds nothing) or stopped by a later PMT that names their PID as something else (and
// kept, stopped, until the next input). A request after them is served: its handler is made, its
// record names no refusal, and no "Handler.Limit" row counts a request not served.
TEST(ComponentRegistry, ComponentsWhoseHandlersRunNoMoreGiveTheirPlacesBack)
{
    struct Case {
        const char* name;
        std::function<void(RegistryBench&)> fill;
        int handlersKept;
    };
    constexpr uint16_t kFillers = 511;
    const Case cases[] = {
        {"ECM dumps refused their filter",
         [](RegistryBench& bench) {
             bench.log.refusedPids.insert("0x300");
             for (uint16_t program = 1; program <= kFillers; ++program)
                 bench.registry.onPMT(pmtTable(program, {}, caDescriptor(0x0500, 0x0300)).get());
         },
         0},
        {"teletext streams stopped by a later PMT",
         [](RegistryBench& bench) {
             for (uint8_t version = 0; version < 2; ++version)
                 for (uint16_t program = 1; program <= kFillers; ++program)
                     bench.registry.onPMT(
                         pmtTable(program, {{0x06, uint16_t(0x0100 + program), version == 0 ? kTeletext : kAc3}}, {},
                                  version)
                             .get());
         },
         kFillers},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegistryBench bench;
        bench.settings.setScanTeletext(1);
        bench.settings.setAudioCodec(1);
        bench.registry.onInput("/in/places.ts");
        c.fill(bench);
        EXPECT_EQ(bench.registry.componentCount(), size_t(kFillers));
        EXPECT_EQ(bench.registry.placesInUse(), 0u);
        EXPECT_EQ(bench.log.live, c.handlersKept);
        bench.registry.onPMT(pmtTable(kFillers + 1, {}, caDescriptor(0x0500, 0x1F00)).get());
        EXPECT_EQ(bench.registry.placesInUse(), 1u);
        const std::unique_ptr<ComponentList> ca = bench.registry.listConditionalAccess();
        ASSERT_FALSE(ca->empty());
        EXPECT_EQ(ca->back()->getPid(), 0x1F00);
        EXPECT_EQ(ca->back()->getFilterRefusal(), "");
        EXPECT_EQ(bench.log.made.back(), "dumper ECM/program512/ca_system_id0x500/pid0x1f00");
        bench.registry.onEnd();
        EXPECT_EQ(bench.registry.notServedCount(), 0u);
        EXPECT_TRUE(bench.sink.rows().empty());
        bench.registry.onInput("/in/next.ts");
        EXPECT_EQ(bench.log.releasedRunning, 0);
    }
}

// The lists name 8,192 components: 90 programs of 100 ECM PIDs each and a CAT of 20 EMM PIDs ask
// for 9,020; the requests past the bound are counted by program and EMM PID in one more row, and a
// new version of a program past it counts it once.
TEST(ComponentRegistry, RequestsPastTheListsBoundAreCountedByProgramInOneRow)
{
    RegistryBench bench;
    bench.registry.onInput("/in/many.ts");
    const auto pmtOfEcms = [](uint16_t program, uint8_t version) {
        Bytes descriptors;
        for (uint16_t e = 0; e < 100; ++e)
            descriptors = concat({descriptors, caDescriptor(0x0500, uint16_t(0x0100 + (program * 100 + e) % 0x1E00))});
        return pmtTable(program, {}, descriptors, version);
    };
    for (uint16_t program = 1; program <= 90; ++program)
        bench.registry.onPMT(pmtOfEcms(program, 0).get());
    bench.registry.onPMT(pmtOfEcms(90, 1).get());
    Bytes emms;
    for (uint16_t e = 0; e < 20; ++e)
        emms = concat({emms, caDescriptor(0x0600, uint16_t(0x1F00 + e))});
    bench.registry.onCAT(catTable(emms).get());
    EXPECT_EQ(bench.registry.componentCount(), ComponentRegistry::kMaxListedComponents);
    EXPECT_EQ(bench.registry.listConditionalAccess()->size(), ComponentRegistry::kMaxListedComponents);
    bench.registry.onEnd();
    std::vector<std::string> rows;
    for (const RecordingViolationSink::Row& row : bench.sink.rows())
        rows.push_back(row.ruleId + "|" + row.text);
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "Handler.Limit|7681 stream handler requests not served, each named in its list: all 511 stream "
                        "handlers in use",
                        "Handler.Limit|stream handler requests of 9 programs and 20 EMM PIDs neither served nor "
                        "listed: the lists name 8192 stream components"}));
}

// The end of the input (a Stop's as much as any) tells every handler to stop before it joins the
// first: 100 programs of an ECM dump, subtitles, teletext and an MHEG-5 carousel each, every
// handler told (the carousels too, which leave their shared thread) before any is stopped, so no
// handler waits for another's worker to end; then each is stopped once, in the order they were
// made.
TEST(ComponentRegistry, EveryHandlerIsToldToStopBeforeTheFirstIsJoined)
{
    constexpr uint16_t kPrograms = 100;
    const Bytes mheg5 = concat({descriptor(0x66, Bytes{0x01, 0x06}), descriptor(0x13, Bytes{0, 0, 0, 1, 0}),
                                descriptor(0x52, Bytes{0x10})});
    RegistryBench bench;
    bench.settings.setScanSubsDVB(1);
    bench.settings.setScanTeletext(1);
    bench.settings.setScanMHEG5(1);
    bench.registry.onInput("/in/stop.ts");
    std::vector<std::string> handlers;
    for (uint16_t program = 1; program <= kPrograms; ++program) {
        const uint16_t ecm = uint16_t(0x1000 + program);
        const uint16_t subtitles = uint16_t(0x0100 + program);
        const uint16_t teletext = uint16_t(0x0300 + program);
        const uint16_t carousel = uint16_t(0x0500 + program);
        auto pmt = pmtTable(program, {{0x06, subtitles, kSubtitles}, {0x06, teletext, kTeletext}, {0x0B, carousel, mheg5}},
                            caDescriptor(0x0500, ecm));
        bench.registry.onPMT(pmt.get());
        for (const std::string& handler : {"dumper " + hex(ecm), "subtitle " + hex(subtitles),
                                           "teletext " + hex(teletext), "carousel " + hex(carousel)})
            handlers.push_back(handler);
    }
    ASSERT_EQ(bench.log.started, int(handlers.size()));
    bench.log.events.clear();
    bench.registry.onEnd();
    std::vector<std::string> expected;
    for (const char* step : {"tell", "stop"})
        for (const std::string& handler : handlers)
            expected.push_back(std::string(step) + " " + handler);
    EXPECT_EQ(bench.log.events, expected);
}

}  // namespace
}  // namespace orv::test
