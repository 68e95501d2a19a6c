/*
 * Routes hand-built sections through a SectionRouter and checks what its listeners hear, which
 * tables it then holds, and how often a version came back in another number of sections or with
 * other content. Most cases are data: a list of sections, and in the first suite also of listener
 * registrations, is played in order, and a text log written by LoggingListener is compared with
 * the expected one. The order of registering and routing matters, since a listener hears only what
 * is routed after it registered. Later tests cover the store's byte bound, the keys of sub-tables,
 * unknown table_ids, resetting and an exhausted pool.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/SectionBuilder.h"
#include "engine/core/runtime/MemoryPool.h"
#include "engine/core/sicache/PendingTableListener.h"
#include "engine/core/sicache/PmtStore.h"
#include "engine/core/sicache/SectionRouter.h"
#include "engine/core/sicache/SubTableCollector.h"
#include "engine/core/sicache/TableCollectors.h"
#include "engine/si/tables/PatTable.h"

namespace orv {
namespace {

using test::Bytes;

// Writes every notification into a shared log as "<name>:<C|N>:<extension>" (C onComplete, N
// onNewVersion). Takes every notification, or only those of one extension. When it takes one it
// builds the table (the PAT's one sub-table), and logs its program count as "=<n>". A PAT
// notification carries the transport_stream_id of its last section.
class LoggingListener final : public PendingTableListener {
public:
    // An onlyExtension of -2 means no filter. The log and the router are held by reference, so
    // both must outlive the listener.
    LoggingListener(std::string name, std::vector<std::string>& log, SectionRouter& router, int32_t onlyExtension = -2)
        : name_(std::move(name)), log_(log), router_(router), onlyExtension_(onlyExtension)
    {
    }

    // Both notifications go through take() and differ only in the letter logged. PID and version
    // are dropped, so a case tells versions apart by C or N and by the program count.
    int onComplete(uint16_t, uint8_t tableId, int32_t extension, uint8_t) override { return take('C', tableId, extension); }
    int onNewVersion(uint16_t, uint8_t tableId, int32_t extension, uint8_t) override { return take('N', tableId, extension); }
    int onPat(const PatTable&) override { return 0; }
    // Does nothing because the tests own their listeners, on the stack or in a map of unique_ptr.
    void release() override {}

private:
    // Returns 0 when the notification is taken and 1 when it is declined.
    int take(char kind, uint8_t tableId, int32_t extension)
    {
        // Declines before anything is logged, so an offer that was refused leaves no trace in the
        // expected logs. A listener for extension 8 stays silent when the sub-table of extension 7
        // completes.
        if (onlyExtension_ != -2 && extension != onlyExtension_)
            return 1;
        std::string entry = name_ + ":" + kind + ":" + std::to_string(extension);
        // The table is built inside the notification, so the count shows what the router offers at
        // that very moment, even from a set that is still incomplete. Tables other than the PAT
        // are logged without a count, as in "A:C:7".
        if (tableId == 0x00) {
            std::unique_ptr<TableObject> table = router_.getTable(tableId, -1, 0);
            // A null table makes the cast give null too, so an entry without "=" tells that no PAT
            // could be built.
            if (auto* pat = dynamic_cast<PatTable*>(table.get()))
                entry += "=" + std::to_string(pat->getProgramCount());
        }
        log_.push_back(entry);
        return 0;
    }

    std::string name_;
    std::vector<std::string>& log_;
    SectionRouter& router_;
    int32_t onlyExtension_;
};

// The table_id and its extension keep the defaults of SectionHeader; callers that build other
// tables by hand set them afterwards.
test::SectionHeader header(uint8_t version, uint8_t number = 0, uint8_t last = 0)
{
    test::SectionHeader h;
    h.version = version;
    h.sectionNumber = number;
    h.lastSectionNumber = last;
    return h;
}

// A PAT section of transport stream 1 whose programs are numbered from `first`, `count` of them.
Bytes patSection(uint8_t version, uint8_t number, uint8_t last, uint16_t first = 1, int count = 1,
                 uint16_t transportStreamId = 1)
{
    // Program numbers and PMT PIDs run in step: first 5 and count 2 give programs 5 and 6 on PIDs
    // 0x105 and 0x106. Sections of one version get different `first` values where the whole
    // table's count should be the sum.
    std::vector<test::PatEntry> programs;
    for (int i = 0; i < count; ++i)
        programs.push_back({static_cast<uint16_t>(first + i), static_cast<uint16_t>(0x100 + first + i)});
    return test::pat(transportStreamId, programs, header(version, number, last));
}

Bytes sdtOther(uint16_t transportStreamId, uint8_t version)
{
    return test::sdt(false, transportStreamId, 1, {{0x10}}, header(version));
}

// One action of a case. An empty section is what marks a registration, so an empty section cannot
// itself be routed through a step.
struct Step {
    Bytes section;       // routed on PID 0x20 when not empty
    std::string listen;  // else: a listener of that name registers on the section's table_id
    uint8_t tableId = 0x00;
    int32_t onlyExtension = -2;
};

Step listen(std::string name, uint8_t tableId = 0x00, int32_t onlyExtension = -2)
{
    return Step{{}, std::move(name), tableId, onlyExtension};
}

Step section(Bytes bytes) { return Step{std::move(bytes), {}, 0, -2}; }

// The expected log is compared in order. The record count covers stored sections, not routed ones:
// a section sent twice adds one.
struct CollectorCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> expected;
    int records;  // sections stored (told to the section record hook)
};

// The parameter is an index into collectorCases(), not the case itself.
class CollectorCases : public ::testing::TestWithParam<int> {};

// The list is a static inside the function, so it is ready whoever calls first, including the
// suite instantiation that asks for its size.
const std::vector<CollectorCase>& collectorCases()
{
    // What happens to an incomplete set depends on the version that follows. Section 0 of 0..1
    // with three programs, then version 1 whole with two, gives "A:C:1=3" from the cut set and
    // then "A:N:1=2". If the same version follows in another number of sections, the cut set is
    // not offered, and the log holds only the whole table.
    static const std::vector<CollectorCase> cases = {
        {"single-section PAT completes at once; repetitions notify only waiting listeners",
         {listen("A"), section(patSection(0, 0, 0)), section(patSection(0, 0, 0)), listen("B"),
          section(patSection(0, 0, 0))},
         {"A:C:1=1", "B:C:1=1"},
         1},
        {"multi-section new version is announced only when whole",
         {listen("A"), section(patSection(0, 0, 1, 1)), section(patSection(0, 1, 1, 5)),
          section(patSection(1, 0, 1, 1, 2)), section(patSection(1, 0, 1, 1, 2)),
          section(patSection(1, 1, 1, 5, 2))},
         {"A:C:1=2", "A:N:1=4"},
         4},
        {"a new version arriving while the old is incomplete offers the old set",
         {listen("A"), section(patSection(0, 0, 1, 1, 3)), section(patSection(1, 0, 0, 7, 2))},
         {"A:C:1=3", "A:N:1=2"},
         2},
        {"a version cut short, then sent whole in another number of sections, is taken once whole; the cut one "
         "is not offered (the same version may still come whole)",
         {listen("A"), section(patSection(0, 0, 2, 1)), section(patSection(0, 1, 2, 5)),
          section(patSection(0, 0, 0, 1, 3))},
         {"A:C:1=3"},
         3},
        {"a new version cut short, then sent whole in another number of sections, is announced once whole",
         {listen("A"), section(patSection(0, 0, 0, 1)), section(patSection(1, 0, 1, 1)),
          section(patSection(1, 0, 0, 1, 2))},
         {"A:C:1=1", "A:N:1=2"},
         3},
        {"a whole version sent by turns in two sections and in one, with the same programs, is one table; each "
         "section is recorded once",
         {listen("A"), section(patSection(0, 0, 1, 1)), section(patSection(0, 1, 1, 2)),
          section(patSection(0, 0, 0, 1, 2)), section(patSection(0, 0, 1, 1)), section(patSection(0, 1, 1, 2)),
          section(patSection(0, 0, 0, 1, 2)), listen("B"), section(patSection(0, 0, 1, 1)),
          section(patSection(0, 1, 1, 2))},
         {"A:C:1=2", "B:C:1=2"},
         3},
        {"a new version that comes while a later turn of a whole version is cut short is announced; the cut "
         "turn is not offered (the version was handed on whole)",
         {listen("A"), section(patSection(0, 0, 0, 1, 2)), section(patSection(0, 0, 1, 1)),
          section(patSection(1, 0, 0, 1, 3))},
         {"A:C:1=2", "A:N:1=3"},
         3},
        {"the one section sent between the two of the other count is the same table, whole each time",
         {listen("A"), section(patSection(0, 0, 0, 1, 2)), section(patSection(0, 0, 1, 1)),
          section(patSection(0, 0, 0, 1, 2)), section(patSection(0, 1, 1, 2)), section(patSection(0, 0, 0, 1, 2)),
          section(patSection(0, 0, 1, 1)), section(patSection(0, 0, 0, 1, 2))},
         {"A:C:1=2"},
         3},
        {"a whole version sent again in another number of sections with other content is not taken: a "
         "receiver keeps the content it had",
         {listen("A"), section(patSection(0, 0, 0, 1)), section(patSection(0, 0, 1, 1, 2)),
          section(patSection(0, 0, 1, 1, 2)), section(patSection(0, 1, 1, 5))},
         {"A:C:1=1"},
         3},
        {"duplicates are stored and recorded once",
         {listen("A"), section(patSection(0, 1, 1, 5)), section(patSection(0, 1, 1, 5)),
          section(patSection(0, 0, 1, 1))},
         {"A:C:1=2"},
         2},
        {"a listener that takes a new version while waiting is not offered it again",
         {listen("A"), section(patSection(0, 0, 0)), listen("B"), section(patSection(1, 0, 0, 1, 2))},
         {"A:C:1=1", "B:C:1=2", "A:N:1=2"},
         2},
        {"PAT sections of another transport stream fall in the same sub-table, as a new version",
         {listen("A"), section(patSection(0, 0, 0, 1, 1, 1)), section(patSection(0, 0, 0, 1, 3, 2))},
         {"A:C:1=1", "A:N:2=3"},
         2},
        {"SDT other sub-tables are one per transport stream",
         {listen("A", 0x46), section(sdtOther(7, 0)), listen("B", 0x46, 8), section(sdtOther(8, 0)),
          section(sdtOther(7, 1))},
         {"A:C:7", "B:C:8", "A:N:7"},
         3},
        {"sections that are not current or not long-form are ignored",
         {listen("A"), section([] {
              // Built as an otherwise ordinary PAT with only the current/next flag cleared, so
              // that flag alone is the reason it is ignored. The short section after it has the
              // PAT's table_id but lacks the long form.
              test::SectionHeader h = header(0);
              h.currentNext = false;
              return test::pat(1, {{1, 0x101}}, h);
          }()),
          section(test::shortSection(0x00, Bytes{1, 2, 3}))},
         {},
         0},
    };
    return cases;
}

TEST_P(CollectorCases, NotifiesAsTheStandardSays)
{
    const CollectorCase& c = collectorCases()[static_cast<size_t>(GetParam())];
    // The hook given to the router counts here, so the counter has to exist before the router and
    // as long as it routes.
    int records = 0;
    MemoryPool pool("SIDatabase0", 1 << 20);
    SectionRouter router(&pool, nullptr, [&](const RoutedSection&, bool, bool) { ++records; }, nullptr);
    std::vector<std::string> log;
    std::map<std::string, std::unique_ptr<LoggingListener>> listeners;
    for (const Step& step : c.steps) {
        if (!step.section.empty()) {
            router.addSection(RoutedSection::parse(step.section, 0x20));
        } else {
            // The map keeps the listener alive while later steps notify it. Names must be unique
            // within a case, because a second listener of the same name would destroy the first
            // one, which the router still notifies.
            auto& listener = listeners[step.listen];
            listener = std::make_unique<LoggingListener>(step.listen, log, router, step.onlyExtension);
            // Registration is for extension -1, and a narrower choice is made by the listener
            // declining. Registering delivers nothing by itself: a B that registers after version
            // 0 with one program, and before version 1 with two, logs "B:C:1=2" and not "=1".
            EXPECT_EQ(router.addListener(step.tableId, -1, listener.get()), 0);
        }
    }
    // The order counts as well: when version 1 arrives, the waiting B logs its C before A, already
    // served, logs its N.
    EXPECT_EQ(log, c.expected) << c.name;
    EXPECT_EQ(records, c.records) << c.name;
}

INSTANTIATE_TEST_SUITE_P(SectionRouter, CollectorCases,
                         ::testing::Range(0, static_cast<int>(collectorCases().size())));

// An AIT section of application type 0x10 with one application per id (organisation 0x17, control
// code 1, no descriptors), no common descriptor.
Bytes aitSection(uint8_t number, uint8_t last, const std::vector<uint16_t>& applications)
{
    // The AIT is assembled by hand from the long-section header and a body of two length-prefixed
    // loops.
    test::SectionHeader h = header(0, number, last);
    h.tableId = 0x74;
    h.tableIdExtension = 0x10;
    Bytes loop;
    for (const uint16_t id : applications)
        loop.insert(loop.end(), {0x00, 0x00, 0x00, 0x17, uint8_t(id >> 8), uint8_t(id), 0x01, 0xF0, 0x00});
    // Both lengths are 12 bits under four set bits. The first is zero, for no common descriptors;
    // the second is the size of the application loop at nine bytes per application, so two
    // applications give 18 bytes and the pair 0xF0 0x12. The shift binds tighter than the OR.
    Bytes body{0xF0, 0x00, uint8_t(0xF0 | loop.size() >> 8), uint8_t(loop.size())};
    body.insert(body.end(), loop.begin(), loop.end());
    return test::longSection(h, body);
}

// A version sent again in another number of sections is counted once per change, by sub-table and
// version_number, until the collectors start over for the next input; whatever its content (other
// content is counted apart, and not handed on). A new
// version in another number of sections is no such change, and each version's changes are its own
// (a version_number sent again later counts on where it was).
TEST(SectionRouter, CountsEachChangeOfTheSectionCountOfAVersion)
{
    struct Case {
        const char* name;
        uint8_t tableId;
        std::vector<Bytes> sections;  // routed on PID 0x20, in order
        std::vector<std::string> log;  // what a listener registered first hears
        // "<table_id> <extension> v<version> <changes> of <fewest>-<most>", one per version that changed
        std::vector<std::string> counted;
        uint64_t contentChanges = 0;  // under version 0
    };
    // The two-section and one-section forms carry the same programs, 1 and 2, or the same
    // applications, so only the number of sections differs between turns.
    const std::vector<Bytes> twoPat = {patSection(0, 0, 1, 1), patSection(0, 1, 1, 2)};
    const Bytes onePat = patSection(0, 0, 0, 1, 2);
    const std::vector<Bytes> twoAit = {aitSection(0, 1, {1}), aitSection(1, 1, {2})};
    const Bytes oneAit = aitSection(0, 0, {1, 2});
    // Three turns of two sections and then one make nine sections, whose section counts run 2, 1,
    // 2, 1, 2, 1: five changes. Only the last single section is replaced by otherOne, so differing
    // content shows up once.
    const auto byTurns = [](const std::vector<Bytes>& two, const Bytes& one, const Bytes& otherOne) {
        std::vector<Bytes> sections;
        for (int turn = 0; turn < 3; ++turn) {
            sections.insert(sections.end(), two.begin(), two.end());
            sections.push_back(turn == 2 ? otherOne : one);
        }
        return sections;
    };
    // The PAT of programs 1 and 2 in that version, by turns in two sections and in one.
    const auto patTurns = [&](uint8_t version) {
        const Bytes one = patSection(version, 0, 0, 1, 2);
        return byTurns({patSection(version, 0, 1, 1), patSection(version, 1, 1, 2)}, one, one);
    };
    const auto joined = [](std::vector<std::vector<Bytes>> parts) {
        std::vector<Bytes> sections;
        for (const std::vector<Bytes>& part : parts)
            sections.insert(sections.end(), part.begin(), part.end());
        return sections;
    };
    // Numbers in the counted strings are decimal: 116 is table_id 0x74 and 16 is extension 0x10.
    // In the last case version 0 comes by turns, then version 1, then version 0 again, and gives 5
    // + 5 = 10. The step from the single section before version 1 to the two sections after it is
    // not a change, since the return to version 0 is announced as a new version.
    const Case cases[] = {
        {"PAT, the same programs", 0x00, byTurns(twoPat, onePat, onePat), {"A:C:1=2"}, {"0 1 v0 5 of 1-2"}},
        {"PAT, other programs in the last turn's one section", 0x00, byTurns(twoPat, onePat, patSection(0, 0, 0, 1, 3)),
         {"A:C:1=2"}, {"0 1 v0 5 of 1-2"}, 1},
        {"AIT, the same applications", 0x74, byTurns(twoAit, oneAit, oneAit), {"A:C:16"}, {"116 16 v0 5 of 1-2"}},
        {"a new version in another number of sections", 0x00, {twoPat[0], twoPat[1], patSection(1, 0, 0, 1, 2)},
         {"A:C:1=2", "A:N:1=2"}, {}},
        {"two versions, each by turns", 0x00, joined({patTurns(0), patTurns(1)}), {"A:C:1=2", "A:N:1=2"},
         {"0 1 v0 5 of 1-2", "0 1 v1 5 of 1-2"}},
        {"version 0 by turns again after version 1", 0x00,
         joined({patTurns(0), {patSection(1, 0, 0, 1, 2)}, patTurns(0)}), {"A:C:1=2", "A:N:1=2", "A:N:1=2"},
         {"0 1 v0 10 of 1-2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SectionRouter router(nullptr, nullptr, {}, nullptr);
        // Done before the listener registers, because addListener returns -1 for a table_id that
        // has no collector, and the ASSERT below would then end the test.
        installTableCollectors(router, nullptr);
        std::vector<std::string> log;
        LoggingListener listener("A", log, router);
        ASSERT_EQ(router.addListener(c.tableId, -1, &listener), 0);
        for (const Bytes& bytes : c.sections)
            router.addSection(RoutedSection::parse(bytes, 0x20));
        EXPECT_EQ(log, c.log);
        std::vector<std::string> counted;
        // The strings are compared as a list, so the order is checked too: version 0 comes before
        // version 1 of the same sub-table.
        for (const SectionCountChanges& changed : router.sectionCountChanges()) {
            counted.push_back(std::to_string(changed.tableId) + " " + std::to_string(changed.extension) + " v" +
                              std::to_string(changed.version) + " " + std::to_string(changed.changes) + " of " +
                              std::to_string(changed.fewest) + "-" + std::to_string(changed.most));
            EXPECT_EQ(changed.pid, 0x20);
        }
        EXPECT_EQ(counted, c.counted);
        const std::vector<ContentChanges> contents = router.contentChanges();
        if (c.contentChanges == 0) {
            EXPECT_TRUE(contents.empty());
        } else {
            // Must be an ASSERT, as the lines after it index the first entry.
            ASSERT_EQ(contents.size(), 1u);
            EXPECT_EQ(contents[0].version, 0);
            EXPECT_EQ(contents[0].changes, c.contentChanges);
        }
        // Both counters must be empty after the reset, or changes seen on one input would be added
        // to those of the next.
        router.resetAll();
        EXPECT_TRUE(router.sectionCountChanges().empty());
        EXPECT_TRUE(router.contentChanges().empty());
    }
}

// A PMT version handed on whole and sent again in another number of sections is watched, not
// stored anew: the copies of the sections it is sent in count in the PMT store's bound. With room
// for them its content is judged (the same table, or other content counted); where the bound is
// reached its content is not judged, and nothing is told refused (the PMT held stays as it was).
// The change of the section count is counted either way.
TEST(SectionRouter, TheCopiesOfAVersionSentAgainCountInTheStoresBound)
{
    // The single section and the pair `first` and `second` describe the same two streams of
    // program 9. `otherSecond` keeps version 0 but moves the second stream from PID 0x102 to
    // 0x103, which makes it other content under an unchanged version.
    const Bytes one = test::pmt(9, 0x101, {}, {{0x02, 0x101}, {0x03, 0x102}}, header(0, 0, 0));
    const Bytes first = test::pmt(9, 0x101, {}, {{0x02, 0x101}}, header(0, 0, 1));
    const Bytes second = test::pmt(9, 0x101, {}, {{0x03, 0x102}}, header(0, 1, 1));
    const Bytes otherSecond = test::pmt(9, 0x101, {}, {{0x03, 0x103}}, header(0, 1, 1));
    // What one section takes from the store's bound: its own bytes plus a fixed share per section.
    // The bounds below are sums of this, so they leave room for exactly the named sections.
    const auto held = [](const Bytes& section) { return uint64_t{section.size() + PmtStore::kSectionShare}; };
    struct Case {
        const char* name;
        uint64_t bytes;
        const Bytes* second;
        uint64_t contentChanges;
    };
    // The last two cases route the same sections and differ only in the bound. With room the other
    // stream counts as one content change; with room for the held section alone, even the copy of
    // `first` does not fit, so the difference goes unjudged and the count stays 0.
    const Case cases[] = {
        {"room for the copies, the same streams", held(one) + held(first) + held(second), &second, 0},
        {"room for the copies, another stream", held(one) + held(first) + held(otherSecond), &otherSecond, 1},
        {"room for the held version only, another stream", held(one), &otherSecond, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PmtStore store(c.bytes);
        std::vector<uint16_t> refused;
        // Set before any section is routed, so a refusal at any point of the case would be noted
        // and fail the check below.
        store.setOnRefused([&refused](uint16_t program) { refused.push_back(program); });
        SectionRouter router(nullptr, nullptr, {}, nullptr);
        // Puts table_id 0x02 on a collector over the bounded store, using the router's own record
        // hook and build context. It is installed before the listener registers, so that the
        // listener waits on this collector.
        router.installCollector({0x02}, std::make_unique<SubTableCollector>(store, router.recordHook(),
                                                                            router.buildContext()));
        std::vector<std::string> log;
        LoggingListener listener("A", log, router);
        ASSERT_EQ(router.addListener(0x02, 9, &listener), 0);
        // The whole version comes first, so the listener is served from it, and the pair then
        // arrives as a repetition. The section count goes from 1 to 2 once, hence one change.
        for (const Bytes* bytes : {&one, &first, c.second})
            router.addSection(RoutedSection::parse(*bytes, 0x20));
        EXPECT_EQ(log, std::vector<std::string>{"A:C:9"});
        EXPECT_TRUE(refused.empty());
        const std::vector<SectionCountChanges> counted = router.sectionCountChanges();
        ASSERT_EQ(counted.size(), 1u);
        EXPECT_EQ(counted[0].changes, 1u);
        EXPECT_EQ(counted[0].extension, 9);
        const std::vector<ContentChanges> contents = router.contentChanges();
        // No entry at all means zero content changes, so the empty list is handled before
        // indexing.
        EXPECT_EQ(contents.empty() ? 0u : contents[0].changes, c.contentChanges);
    }
}

TEST(SectionRouter, SharedKeyOfPatCatNitActualAndSdtActual)
{
    // For these table_ids the extension is not part of the key. The section carries 0x1234, yet
    // its set is found under kSingleKey and not under 0x1234, and a lookup with -1 reaches the
    // same table.
    for (const uint8_t tableId : {0x00, 0x01, 0x40, 0x42}) {
        test::SectionHeader h = header(3);
        h.tableId = tableId;
        h.tableIdExtension = 0x1234;
        SectionRouter router(nullptr, nullptr, {}, nullptr);
        router.addSection(RoutedSection::parse(test::longSection(h, Bytes{0xF0, 0x00}), 0x10));
        auto* collector = dynamic_cast<SubTableCollector*>(router.collectorFor(tableId));
        ASSERT_NE(collector, nullptr);
        EXPECT_NE(collector->findSet(SubTableCollector::kSingleKey), nullptr) << int(tableId);
        EXPECT_EQ(collector->findSet(0x1234), nullptr) << int(tableId);
        EXPECT_TRUE(router.hasTable(tableId, -1)) << int(tableId);
        EXPECT_TRUE(router.hasTable(tableId, SubTableCollector::kSingleKey)) << int(tableId);
    }
    // Here the extension is the key, so -1 finds nothing and the sub-table has to be asked for by
    // 0x1234.
    for (const uint8_t tableId : {0x02, 0x41, 0x46, 0x4A}) {
        test::SectionHeader h = header(3);
        h.tableId = tableId;
        h.tableIdExtension = 0x1234;
        SectionRouter router(nullptr, nullptr, {}, nullptr);
        router.addSection(RoutedSection::parse(test::longSection(h, Bytes{0xF0, 0x00}), 0x10));
        EXPECT_FALSE(router.hasTable(tableId, -1)) << int(tableId);
        EXPECT_TRUE(router.hasTable(tableId, 0x1234)) << int(tableId);
        // The array has room for more keys than expected, so an extra sub-table would show in the
        // count.
        uint16_t keys[4] = {};
        int count = 0;
        EXPECT_EQ(router.listExtensions(tableId, keys, 4, &count), 0);
        EXPECT_EQ(count, 1);
        EXPECT_EQ(keys[0], 0x1234);
    }
}

TEST(SectionRouter, DropsTableIdsWithoutCollector)
{
    SectionRouter router(nullptr, nullptr, {}, nullptr);
    LoggingListener* none = nullptr;
    EXPECT_EQ(router.addListener(0xFF, -1, none), -1);
    EXPECT_EQ(router.addListener(0x4E, -1, none), -1);  // no EIT collector installed
    test::SectionHeader h = header(0);
    h.tableId = 0x80;
    // A well-formed long section whose table_id has no collector is rejected with -1, and the
    // lookups below show that nothing was kept of it.
    EXPECT_EQ(router.addSection(RoutedSection::parse(test::longSection(h, Bytes{}), 0x30)), -1);
    // Parsing no bytes must still give something the router can reject with -1.
    EXPECT_EQ(router.addSection(RoutedSection::parse({}, 0x30)), -1);
    EXPECT_EQ(router.getTable(0x80, 0, 0), nullptr);
    EXPECT_FALSE(router.hasTable(0x80, 0));
}

TEST(SectionRouter, ResetAllMakesDeliveredListenersWaitAndForgetsSubTables)
{
    SectionRouter router(nullptr, nullptr, {}, nullptr);
    std::vector<std::string> log;
    LoggingListener a("A", log, router);
    router.addListener(0x00, -1, &a);
    router.addSection(RoutedSection::parse(patSection(0, 0, 0), 0));
    EXPECT_TRUE(router.hasTable(0x00, -1));
    // Sub-tables are dropped but the registration stays. The same version 0 sent again is
    // therefore heard as a second C, neither ignored as a repetition nor announced as N.
    router.resetAll();
    EXPECT_FALSE(router.hasTable(0x00, -1));
    EXPECT_EQ(router.getTable(0x00, -1, 0), nullptr);
    router.addSection(RoutedSection::parse(patSection(0, 0, 0), 0));
    EXPECT_EQ(log, (std::vector<std::string>{"A:C:1=1", "A:C:1=1"}));
}

TEST(SectionRouter, ExhaustedPoolLeavesTheSubTableIncomplete)
{
    // Twenty programs at four bytes each, with 8 header bytes and a 4-byte CRC, make a section of
    // 92 bytes, more than the 64 the pool holds.
    MemoryPool pool("SIDatabase0", 64);
    SectionRouter router(&pool, nullptr, {}, nullptr);
    router.addSection(RoutedSection::parse(patSection(0, 0, 0, 1, 20), 0));
    EXPECT_FALSE(router.hasTable(0x00, -1));
    // The failed store must not leave part of the section charged to the pool.
    EXPECT_EQ(pool.usedBytes(), 0u);
}

TEST(SectionRouter, PrivateLookupTableNeedsBothSubTables)
{
    SectionRouter router(nullptr, nullptr, {}, nullptr);
    test::SectionHeader h = header(0);
    h.tableId = 0xD2;
    // Only the sub-table of extension 0 is sent. It is whole by itself, so hasTable says yes, but
    // building the table gives null: a true hasTable does not promise a table here, and callers
    // have to check the result.
    h.tableIdExtension = 0;
    router.addSection(RoutedSection::parse(test::longSection(h, Bytes{1, 2}), 0x40));
    EXPECT_TRUE(router.hasTable(0xD2, 0));
    EXPECT_EQ(router.getTable(0xD2, 0, 0), nullptr);
}

}  // namespace
}  // namespace orv
