// The stream-handler factory with recording fakes in place of the handler constructors: each slot
// hands its constructor the factory's facility and violation sink and the caller's values, with
// the kinds a handler does not know turned into 0; the video slot makes nothing; the SI database
// is the same for every caller and gets the receiver-profile settings.

#include "StreamsKit.h"
#include "engine/core/streams/StreamHandlerFactory.h"
#include "engine/handlers/StreamHandlerWiring.h"
#include "engine/model/violations/ViolationSink.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace orv::test {
namespace {

// Records each constructor call as text: the slot and what the constructor received.
struct ConstructorCalls {
    // The addresses the test expects each constructor to receive. They are only compared with what
    // arrives, never dereferenced here, and are read at call time through the captured this, not
    // when makers() runs.
    FilterFacility* facility = nullptr;
    ViolationSink* sink = nullptr;
    // One line of text per constructor call, in call order. The test clears it before each case,
    // so a slot that called its constructor twice would fail the comparison as well.
    std::vector<std::string> calls;

    // Turns a pointer into a word that can stand in the expected text. The match is tested first,
    // so a null argument reads as "null" only when the expected pointer is not null itself; with a
    // null expectation it would read as the name.
    std::string who(const void* p, const void* expected, const char* name) const
    {
        return p == expected ? name : p == nullptr ? "null" : "other";
    }
    // Builds the fakes handed to the factory. Each lambda captures this, so the object must stay
    // in place and outlive every factory that uses its makers. Each fake writes down its arguments
    // in the order of its own parameter list and returns null, so no handler is ever built.
    StreamHandlerMakers makers()
    {
        StreamHandlerMakers m;
        // The values pass through C variadic arguments, so strings have to come as c_str(). The
        // temporaries that who() returns live until the end of the full expression, long enough
        // for the formatting. Text beyond 255 characters would be cut off.
        auto text = [](const char* format, auto... values) {
            char line[256];
            std::snprintf(line, sizeof line, format, values...);
            return std::string(line);
        };
        // The language is printed with %.3s, which reads at most three characters, so its bytes
        // need no terminator.
        m.subtitle = [this, text](ViolationSink* s, const std::string& folder, FilterFacility* f, uint16_t program,
                                  LanguageCode language) -> std::unique_ptr<SubtitleHandlerPort> {
            calls.push_back(text("subtitle %s %s %s %u %.3s", who(s, sink, "sink").c_str(), folder.c_str(),
                                 who(f, facility, "facility").c_str(), program, language.bytes));
            return nullptr;
        };
        m.teletext = [this, text](const std::string& folder, FilterFacility* f, uint32_t kind,
                                  ViolationSink* s) -> std::unique_ptr<TeletextHandlerPort> {
            calls.push_back(text("teletext %s %s %u %s", folder.c_str(), who(f, facility, "facility").c_str(), kind,
                                 who(s, sink, "sink").c_str()));
            return nullptr;
        };
        m.carousel = [this, text](ViolationSink* s, uint32_t mode, FilterFacility* f, const std::string& folder,
                                  uint16_t program) -> std::unique_ptr<CarouselHandlerPort> {
            calls.push_back(text("carousel %s %u %s %s %u", who(s, sink, "sink").c_str(), mode,
                                 who(f, facility, "facility").c_str(), folder.c_str(), program));
            return nullptr;
        };
        // Takes the same parameters as the section dumper's maker, so only the leading slot name
        // tells the two apart if the factory mixed them up.
        m.tableDumper = [this, text](FilterFacility* f, const std::string& folder,
                                     ViolationSink* s) -> std::unique_ptr<TableDumperPort> {
            calls.push_back(text("tableDumper %s %s %s", who(f, facility, "facility").c_str(), folder.c_str(),
                                 who(s, sink, "sink").c_str()));
            return nullptr;
        };
        m.audio = [this, text](ViolationSink* s, const std::string& folder, FilterFacility* f, uint32_t kind,
                               uint16_t program, LanguageCode language) -> std::unique_ptr<AudioHandlerPort> {
            calls.push_back(text("audio %s %s %s %u %u %.3s", who(s, sink, "sink").c_str(), folder.c_str(),
                                 who(f, facility, "facility").c_str(), kind, program, language.bytes));
            return nullptr;
        };
        m.sectionDumper = [this, text](FilterFacility* f, const std::string& folder,
                                       ViolationSink* s) -> std::unique_ptr<SectionDumperPort> {
            calls.push_back(text("sectionDumper %s %s %s", who(f, facility, "facility").c_str(), folder.c_str(),
                                 who(s, sink, "sink").c_str()));
            return nullptr;
        };
        // No violation sink reaches this constructor. The consumer is recorded only as null or
        // not, so another non-null consumer would go unnoticed.
        m.pidList = [this, text](FilterFacility* f, PacketSink* consumer, uint16_t identifier,
                                 uint8_t flag) -> std::unique_ptr<PidListHandlerPort> {
            calls.push_back(text("pidList %s %s %u %u", who(f, facility, "facility").c_str(),
                                 consumer != nullptr ? "consumer" : "null", identifier, flag));
            return nullptr;
        };
        return m;
    }
};

TEST(StreamHandlerFactory, EachSlotHandsItsConstructorTheFacilityTheSinkAndTheCallersValues)
{
    FacilityRoad road;
    ViolationSink sink(nullptr, nullptr);
    ProfileRecordingDatabase database;
    // Declared before the factory, and therefore destroyed after it, because the makers point back
    // into this object.
    ConstructorCalls constructors{&road.facility, &sink, {}};
    StreamHandlerFactory factory(&road.facility, &database, &sink, nullptr, constructors.makers());
    RecordingPacketSink consumer;

    // Kinds show the mapping: teletext passes 5 and 6 on, while 9 arrives as 0; audio passes 6 and
    // 1 on, while 7 arrives as 0, the same text as for a caller's own 0.
    struct Case {
        // Since the fakes return null, this is true for every slot that works as intended; what
        // tells the cases apart is the recorded text.
        std::function<bool()> make;  // true when the slot made nothing
        const char* call;            // what the constructor received; "" when it is not called
    } cases[] = {
        {[&] { return !factory.newSubtitleHandler("S", 1, {{'e', 'n', 'g'}}); }, "subtitle sink S facility 1 eng"},
        {[&] { return !factory.newTeletextHandler(5, "T"); }, "teletext T facility 5 sink"},
        {[&] { return !factory.newTeletextHandler(6, "T"); }, "teletext T facility 6 sink"},
        {[&] { return !factory.newTeletextHandler(9, "T"); }, "teletext T facility 0 sink"},
        {[&] { return !factory.newCarouselHandler(4, "C", 7); }, "carousel sink 4 facility C 7"},
        {[&] { return !factory.newPrivateTableDumper("E"); }, "tableDumper facility E sink"},
        {[&] { return !factory.newAudioHandler(6, "A", 3, {{'f', 'r', 'a'}}); }, "audio sink A facility 6 3 fra"},
        {[&] { return !factory.newAudioHandler(1, "A", 3, {{'f', 'r', 'a'}}); }, "audio sink A facility 1 3 fra"},
        {[&] { return !factory.newAudioHandler(0, "A", 3, {{'f', 'r', 'a'}}); }, "audio sink A facility 0 3 fra"},
        {[&] { return !factory.newAudioHandler(7, "A", 3, {{'f', 'r', 'a'}}); }, "audio sink A facility 0 3 fra"},
        {[&] { return !factory.newPrivateSectionDumper("H"); }, "sectionDumper facility H sink"},
        {[&] { return !factory.newPidListHandler(&consumer, 5, 2); }, "pidList facility consumer 5 2"},
        {[&] { return !factory.newVideoHandler(0, 1, 2); }, ""},
        {[&] { return !factory.newVideoHandler(3, 1, 2); }, ""},
        {[&] { return !factory.newVideoHandler(9, 1, 2); }, ""},
    };
    for (const Case& c : cases) {
        constructors.calls.clear();
        EXPECT_TRUE(c.make()) << c.call;
        // An empty text marks the video cases, where the check is that no constructor ran at all,
        // whichever of the kinds 0, 3 and 9 was asked for.
        if (*c.call == '\0')
            EXPECT_TRUE(constructors.calls.empty()) << "no video handler is built";
        else
            EXPECT_EQ(constructors.calls, std::vector<std::string>{c.call});
    }
    EXPECT_EQ(factory.reserved11(), 0);
}

TEST(StreamHandlerFactory, EveryCallerGetsTheSameDatabaseWhichGetsTheProfileSettings)
{
    ProfileRecordingDatabase database;
    // Only the database is given: handing out the database and passing on the settings must work
    // without a facility, a sink or makers.
    StreamHandlerFactory factory(nullptr, &database, nullptr, nullptr, {});
    EXPECT_EQ(factory.getSIDatabase(), &database);
    EXPECT_EQ(factory.getSIDatabase(), factory.getSIDatabase());
    EXPECT_EQ(factory.setCountry(0x46524100), 0);
    EXPECT_EQ(factory.setLanguage(0x656E6700), 0);
    // Comparing the whole list shows that the value arrived unchanged, exactly once, and not in
    // the other setting's list.
    EXPECT_EQ(database.countries, std::vector<uint32_t>{0x46524100});
    EXPECT_EQ(database.languages, std::vector<uint32_t>{0x656E6700});
    // Without makers nothing is made.
    EXPECT_EQ(factory.newPrivateSectionDumper("x"), nullptr);
    StreamHandlerFactory empty(nullptr, nullptr, nullptr, nullptr, {});
    // Without a database the result is still 0, so a 0 does not prove that a database received the
    // setting.
    EXPECT_EQ(empty.setCountry(1), 0);
}

// resetFilters leaves every handler as its owner left it: a dumper and a PID-list handler that
// were started still deliver.
TEST(StreamHandlerFactory, ResetFiltersLeavesStartedHandlersStarted)
{
    FacilityRoad road;
    // The engine's real makers are used here, because the fakes return null and could not show
    // whether delivery goes on.
    StreamHandlerFactory factory(&road.facility, nullptr, nullptr, nullptr, engineStreamHandlerMakers());
    std::unique_ptr<SectionDumperPort> dumper = factory.newPrivateSectionDumper("");
    ASSERT_NE(dumper, nullptr);
    dumper->setPid(0x300);
    ASSERT_EQ(dumper->start(), 0);
    RecordingPacketSink consumer;
    std::unique_ptr<PidListHandlerPort> copier = factory.newPidListHandler(&consumer, 1, 0);
    ASSERT_NE(copier, nullptr);
    const uint16_t pid = 0x400;
    copier->setPids(&pid, 1);
    ASSERT_EQ(copier->start(), 0);

    // The reset falls between the starts and the first routed data, so everything counted below
    // was delivered after it.
    EXPECT_EQ(factory.resetFilters(), 0);

    EXPECT_TRUE(road.manager.hasChannel(0x300));
    // The two handlers listen on different PIDs, 0x300 and 0x400, so each result below depends on
    // one handler alone.
    road.routeSections(0x300, {sectionOfSize(0x80, 1, 20)});
    TsBuilder ts;
    // This small PES unit fits into a single transport packet, hence the 188 bytes expected at the
    // consumer.
    ts.pes(0x400, pesPacket(0xC0, 100));
    road.route(ts);
    road.drain();
    // Both handlers are stopped after the drain and before the results are read, so no delivery
    // can change the numbers during the checks.
    dumper->stop();
    copier->stop();
    EXPECT_EQ(dumper->getSectionCount(), 1u);
    EXPECT_EQ(consumer.bytes().size(), 188u);
}

}  // namespace
}  // namespace orv::test
