#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/demux/PacketRouter.h"
#include "engine/core/runtime/MemoryPool.h"
#include "engine/core/common/ReceiverProfile.h"
#include "engine/core/sicache/ProgramListing.h"
#include "engine/core/sicache/SICache.h"
#include "engine/core/sicache/SiFilterOpener.h"
#include "engine/si/tables/AitTable.h"
#include "engine/si/tables/EitTable.h"
#include "engine/si/tables/NitTable.h"
#include "engine/si/tables/SdtTable.h"
#include "engine/si/tables/PatTable.h"
#include "engine/si/tables/PmtTable.h"
#include "tests/support/SectionBuilder.h"

namespace orv {
namespace {

using test::Bytes;

// Counts users per PID as the real opener does, without filters.
class FakeOpener final : public SiFilterOpener {
public:
    FakeOpener() : SiFilterOpener(nullptr) {}
    int open(uint16_t pid, uint8_t) override
    {
        log.push_back("open " + std::to_string(pid));
        return users_[pid]++ == 0 ? 0 : -1;
    }
    int close(uint16_t pid, uint8_t) override
    {
        log.push_back("close " + std::to_string(pid));
        if (users_[pid] == 0)
            return -1;
        return --users_[pid] == 0 ? 0 : -1;
    }
    int flushAll() override
    {
        log.push_back("flush");
        return 0;
    }
    bool isOpen(uint16_t pid) const override { return users_[pid] != 0; }
    std::vector<std::string> log;
};

// Logs each delivery as "<label>:PAT <tsid>", "<label>:PMT <program>", "<label>:<extension> v<version>
// of <sections>" (SDT, NIT, BAT; an AIT after its PID), "<label>:EIT <tsid>/<service> events <n>" or
// "<label>:status <n>", and releases the table.
class LogSink final : public TableSink {
public:
    int deliverTable(void* sinkArg, void*, TableObject* table) override
    {
        std::string entry = std::string(static_cast<const char*>(sinkArg)) + ":";
        if (auto* pat = dynamic_cast<PatTable*>(table))
            entry += "PAT " + std::to_string(pat->getTransportStreamId());
        else if (auto* pmt = dynamic_cast<PmtTable*>(table))
            entry += "PMT " + std::to_string(pmt->getProgramNumber());
        else if (auto* ait = dynamic_cast<AitTable*>(table))
            entry += "AIT on " + std::to_string(ait->getPid()) + " " + versionOf(ait->getApplicationType(), *ait);
        else if (auto* sdt = dynamic_cast<SdtTable*>(table))
            entry += versionOf(sdt->getTransportStreamId(), *sdt);
        else if (auto* network = dynamic_cast<TransportStreamTable*>(table))
            entry += versionOf(network->getTableIdExtension(), *network);
        else if (auto* eit = dynamic_cast<EitTable*>(table))
            entry += "EIT " + std::to_string(eit->getTransportStreamId()) + "/" + std::to_string(eit->getServiceId()) +
                     " events " + std::to_string(eit->getEventCount());
        else
            entry += "table";
        log.push_back(entry);
        table->release();
        return 0;
    }
    int deliverStatus(void* sinkArg, void*, int32_t status) override
    {
        log.push_back(std::string(static_cast<const char*>(sinkArg)) + ":status " + std::to_string(status));
        return 0;
    }
    std::vector<std::string> log;

private:
    static std::string versionOf(uint16_t extension, const SectionTable& table)
    {
        return std::to_string(extension) + " v" + std::to_string(table.getVersionNumber()) + " of " +
               std::to_string(table.getSectionCount());
    }
};

// Logs each table delivered as "v<version> of <sections>" and releases it.
class VersionSink final : public TableSink {
public:
    int deliverTable(void*, void*, TableObject* table) override
    {
        if (auto* pat = dynamic_cast<SectionTable*>(table))
            log.push_back("v" + std::to_string(pat->getVersionNumber()) + " of " +
                          std::to_string(pat->getSectionCount()));
        table->release();
        return 0;
    }
    int deliverStatus(void*, void*, int32_t) override { return 0; }
    std::vector<std::string> log;
};

test::SectionHeader version(uint8_t v)
{
    test::SectionHeader h;
    h.version = v;
    return h;
}

Bytes patOf(std::vector<test::PatEntry> programs, uint8_t v = 0) { return test::pat(1, programs, version(v)); }
Bytes pmtOf(uint16_t program, uint8_t v = 0) { return test::pmt(program, 0x200, {}, {{0x02, 0x300}}, version(v)); }

char kPatLabel[] = "PAT";
char kPmtLabel[] = "PMT";

// The PIDs the router reads for the cache, as "257 258".
std::string assembled(const PacketRouter& router)
{
    std::string pids;
    for (uint16_t pid = 0; pid < 0x1FFF; ++pid)
        if (router.assemblesSectionsOf(pid))
            pids += (pids.empty() ? "" : " ") + std::to_string(pid);
    return pids;
}

struct Fixture {
    Fixture() { cache.readPmtsFrom(&router); }

    ReceiverProfile profile;
    MemoryPool pool{"SIDatabase0", 1 << 20};
    FakeOpener opener;
    PacketRouter router{nullptr, nullptr, nullptr};
    SICache cache{profile, nullptr, &pool, opener, nullptr, false};
    LogSink sink;
};

TEST(SICache, RegisterOnlyDeliversACompleteSubTableAtItsNextSection)
{
    Fixture f;
    f.cache.routeSection(patOf({{1, 0x101}}), 0);
    TableRequest* request = f.cache.requestTable(0x00, -1, -1, 3, &f.sink, kPatLabel);
    ASSERT_NE(request, nullptr);
    EXPECT_TRUE(f.sink.log.empty());
    f.cache.routeSection(patOf({{1, 0x101}}), 0);
    f.cache.routeSection(patOf({{1, 0x101}}), 0);
    EXPECT_EQ(f.sink.log, (std::vector<std::string>{"PAT:PAT 1"}));
    request->cancel();
    request->release();
    EXPECT_EQ(f.cache.pendingCount(), 0u);
}

TEST(SICache, DeliverNowAndOnlyNow)
{
    Fixture f;
    EXPECT_EQ(f.cache.requestTable(0x00, -1, -1, 0, &f.sink, kPatLabel), nullptr);
    EXPECT_EQ(f.cache.pendingCount(), 0u);
    f.cache.routeSection(patOf({{1, 0x101}}), 0);
    TableRequest* now = f.cache.requestTable(0x00, -1, -1, 1, &f.sink, kPatLabel);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(f.sink.log, (std::vector<std::string>{"PAT:PAT 1"}));
    EXPECT_EQ(f.cache.pendingCount(), 0u);
    now->cancel();
    now->release();
    const RingEntry* entry = f.cache.getTable(0x00, -1, -1, 0);
    ASSERT_NE(entry, nullptr);
    auto* table = static_cast<TableObject*>(entry->word3());
    ASSERT_NE(dynamic_cast<PatTable*>(table), nullptr);
    table->release();
}

// The PAT has the router read the PMT PIDs it lists (not its network PID); a PMT request opens no
// filter, and its PMT comes from the router's sections, delivered once.
TEST(SICache, ThePatHasTheRouterReadItsPmtPidsAndAPmtRequestOpensNothing)
{
    Fixture f;
    TableRequest* request = f.cache.requestTable(0x02, 5, -1, 3, &f.sink, kPmtLabel);
    f.cache.routeSection(patOf({{0, 0x10}, {5, 0x105}}), 0);
    EXPECT_EQ(assembled(f.router), "261");
    const Bytes section = pmtOf(5);
    for (int i = 0; i < 2; ++i)
        f.cache.onRouterSection(0x105, section.data(), uint32_t(section.size()), 1);
    EXPECT_TRUE(f.cache.routerSectionsWaiting());
    f.cache.pumpSections();
    EXPECT_FALSE(f.cache.routerSectionsWaiting());
    EXPECT_EQ(f.sink.log, (std::vector<std::string>{"PMT:PMT 5"}));
    request->cancel();
    request->release();
    EXPECT_TRUE(f.opener.log.empty());
}

// A section the router hands on whose CRC failed is not routed (and counted); one of a PID the SI
// side filters itself comes from that filter alone, not twice.
TEST(SICache, RouterSectionsAreRoutedOnceAndOnlySound)
{
    Fixture f;
    TableRequest* request = f.cache.requestTable(0x02, 5, -1, 3, &f.sink, kPmtLabel);
    f.cache.routeSection(patOf({{5, 0x11}}), 0);
    f.opener.open(0x11, 0x42);
    const Bytes section = pmtOf(5);
    f.cache.onRouterSection(0x11, section.data(), uint32_t(section.size()), 1);
    f.cache.pumpSections();
    EXPECT_TRUE(f.sink.log.empty()) << "the filter of PID 0x11 hands it on";
    f.opener.close(0x11, 0x42);
    f.cache.onRouterSection(0x11, section.data(), uint32_t(section.size()), 0);
    f.cache.pumpSections();
    EXPECT_TRUE(f.sink.log.empty());
    EXPECT_EQ(f.cache.crcFailures(), 1u);
    f.cache.onRouterSection(0x11, section.data(), uint32_t(section.size()), 1);
    f.cache.pumpSections();
    EXPECT_EQ(f.sink.log, (std::vector<std::string>{"PMT:PMT 5"}));
    request->cancel();
    request->release();
}

TEST(SICache, ProgramMissingFromThePatGivesStatus2WithoutDeliveringOtherPmtsAgain)
{
    Fixture f;
    f.cache.routeSection(patOf({{5, 0x105}}), 0);
    TableRequest* five = f.cache.requestTable(0x02, 5, -1, 3, &f.sink, kPmtLabel);
    f.cache.routeSection(pmtOf(5), 0x105);
    ASSERT_EQ(f.sink.log, (std::vector<std::string>{"PMT:PMT 5"}));
    TableRequest* nine = f.cache.requestTable(0x02, 9, -1, 3, &f.sink, kPmtLabel);
    // Nothing tells program 9 until a PAT is taken: a new version without it.
    f.cache.routeSection(patOf({{5, 0x105}, {6, 0x106}}, 1), 0);
    f.cache.routeSection(pmtOf(5), 0x105);
    EXPECT_EQ(f.sink.log, (std::vector<std::string>{"PMT:PMT 5", "PMT:status 2"}));
    // Program 9 arrives later: its PMT is delivered once.
    f.cache.routeSection(patOf({{5, 0x105}, {9, 0x109}}, 2), 0);
    f.cache.routeSection(pmtOf(9), 0x109);
    f.cache.routeSection(pmtOf(9), 0x109);
    EXPECT_EQ(f.sink.log, (std::vector<std::string>{"PMT:PMT 5", "PMT:status 2", "PMT:PMT 9"}));
    for (TableRequest* r : {five, nine}) {
        r->cancel();
        r->release();
    }
}

TEST(SICache, ANewPatVersionMovesThePidsTheRouterReads)
{
    Fixture f;
    TableRequest* request = f.cache.requestTable(0x02, 5, -1, 3, &f.sink, kPmtLabel);
    f.cache.routeSection(patOf({{5, 0x105}}), 0);
    EXPECT_EQ(assembled(f.router), "261");
    f.cache.routeSection(patOf({{5, 0x205}}, 1), 0);
    EXPECT_EQ(assembled(f.router), "517");
    EXPECT_TRUE(f.opener.log.empty());
    f.cache.routeSection(pmtOf(5), 0x205);
    EXPECT_EQ(f.sink.log, (std::vector<std::string>{"PMT:PMT 5"}));
    request->cancel();
    request->release();
}

// A PMT is its program's table whichever PID carried it: the same PMT sent on the PID a new PAT
// version moves its program to is no new table (nothing delivered again), and it is the program's
// PMT of that listing, which the tables hold; a program moved (back, too) where no PMT comes has
// none of the listing, until one does; a new version of it, wherever it comes, is a new table.
TEST(SICache, AMovedProgramsUnchangedPmtIsOneTableWhicheverPidCarriesIt)
{
    Fixture f;
    TableRequest* request = f.cache.requestTable(0x02, 5, -1, 3, &f.sink, kPmtLabel);
    struct Step {
        const char* name;
        Bytes section;
        uint16_t pid;  // 0: the PAT
        uint8_t version;
        size_t delivered;  // PMTs delivered so far
        bool taken;        // the tables hold the PMT of the present listing
        std::optional<uint16_t> takenElsewhere;
    };
    const Step steps[] = {
        {"listed on 0x105", patOf({{5, 0x105}}), 0, 0, 0, false, std::nullopt},
        {"its PMT on 0x105", pmtOf(5), 0x105, 0, 1, true, std::nullopt},
        {"moved to 0x205", patOf({{5, 0x205}}, 1), 0, 1, 1, false, 0x105},
        {"the same PMT on 0x205", pmtOf(5), 0x205, 0, 1, true, std::nullopt},
        {"moved back to 0x105", patOf({{5, 0x105}}, 2), 0, 2, 1, false, 0x105},
        {"the same PMT again on 0x105", pmtOf(5), 0x105, 0, 1, true, std::nullopt},
        {"moved to 0x305", patOf({{5, 0x305}}, 3), 0, 3, 1, false, 0x105},
        {"a new version of it on 0x305", pmtOf(5, 1), 0x305, 1, 2, true, std::nullopt},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const size_t before = f.sink.log.size();
        f.cache.routeSection(step.section, step.pid);
        ASSERT_EQ(f.sink.log.size(), step.delivered);
        // The searcher hands what is delivered to the tables.
        if (f.sink.log.size() > before)
            f.cache.pmtTaken(5, step.pid, step.version);
        const ProgramsRead read = f.cache.programsRead();
        EXPECT_EQ(read.of(5).pmtTaken, step.taken);
        EXPECT_EQ(read.pmtTakenElsewhere(5), step.takenElsewhere);
    }
    request->cancel();
    request->release();
}

// At the end of a stopped input the tables are handed every whole PMT the part read carried on a PID
// a PAT version listed its program on, that they do not hold in that version, asked for or not: a
// program moved since (its PMT held from the PID it left) as much as one listed where it is; each
// once; not one the tables took; within the allowance's items.
TEST(SICache, AStopHandsOnEveryWholePmtReadThatTheTablesDoNotHold)
{
    Fixture f;
    // Nothing asked for: programs 1 and 2 listed, their PMTs read; program 1 moved to a PID where
    // none comes; program 3 listed, no PMT of it read.
    f.cache.routeSection(patOf({{1, 0x101}, {2, 0x102}, {3, 0x103}}), 0);
    f.cache.routeSection(pmtOf(1), 0x101);
    f.cache.routeSection(pmtOf(2), 0x102);
    f.cache.routeSection(patOf({{1, 0x201}, {2, 0x102}, {3, 0x103}}, 1), 0);
    EXPECT_TRUE(f.sink.log.empty());
    EXPECT_EQ(f.cache.offerPmtsNotTaken(&f.sink, kPmtLabel, 0), 0);
    EXPECT_EQ(f.cache.offerPmtsNotTaken(&f.sink, kPmtLabel, UINT64_MAX), 2);
    EXPECT_EQ(f.sink.log, (std::vector<std::string>{"PMT:PMT 1", "PMT:PMT 2"}));
    // Those the tables take are not handed on again.
    f.cache.pmtTaken(1, 0x101, 0);
    f.cache.pmtTaken(2, 0x102, 0);
    EXPECT_EQ(f.cache.offerPmtsNotTaken(&f.sink, kPmtLabel, UINT64_MAX), 0);
    const ProgramsRead read = f.cache.programsRead();
    EXPECT_FALSE(read.of(1).pmtTaken);
    EXPECT_EQ(read.pmtTakenElsewhere(1), 0x101);
    EXPECT_TRUE(read.of(2).pmtTaken);
}

// Hears the listings of the PAT versions the cache takes: "1@257 2@258" per version.
class ListingLog final : public ProgramListingListener {
public:
    void onProgramsListed(std::span<const ListedProgram> programs) override
    {
        std::string line;
        for (const ListedProgram& program : programs)
            line += (line.empty() ? "" : " ") + std::to_string(program.programNumber) + "@" +
                    std::to_string(program.pmtPid);
        log.push_back(line);
    }
    std::vector<std::string> log;
};

// A PAT of two sections whose new version comes whole only later (its section 0 first, the old
// section 1 still sent meanwhile): the collector offers each half-version as the next begins, and
// the listing, and the PIDs the router reads, stand until the new version is whole. A first version
// that never comes whole is no listing, and has nothing read.
TEST(SICache, APatVersionIsListedOnlyOnceWhole)
{
    const auto half = [](uint8_t v, uint8_t number, const test::PatEntry& program) {
        test::SectionHeader h = version(v);
        h.sectionNumber = number;
        h.lastSectionNumber = 1;
        return test::pat(1, {program}, h);
    };
    {
        Fixture f;
        ListingLog listing;
        f.cache.setProgramListingListener(&listing);
        TableRequest* two = f.cache.requestTable(0x02, 2, -1, 3, &f.sink, kPmtLabel);
        f.cache.routeSection(half(0, 0, {1, 0x101}), 0);
        f.cache.routeSection(half(0, 1, {2, 0x102}), 0);
        f.cache.routeSection(half(1, 0, {1, 0x101}), 0);
        f.cache.routeSection(half(0, 1, {2, 0x102}), 0);
        f.cache.routeSection(half(1, 0, {1, 0x101}), 0);
        EXPECT_EQ(listing.log, (std::vector<std::string>{"1@257 2@258"}));
        EXPECT_EQ(assembled(f.router), "257 258");
        f.cache.routeSection(half(1, 1, {2, 0x202}), 0);
        EXPECT_EQ(listing.log, (std::vector<std::string>{"1@257 2@258", "1@257 2@514"}));
        EXPECT_EQ(assembled(f.router), "257 514");
        two->cancel();
        two->release();
    }
    {
        Fixture f;
        ListingLog listing;
        f.cache.setProgramListingListener(&listing);
        TableRequest* one = f.cache.requestTable(0x02, 1, -1, 3, &f.sink, kPmtLabel);
        f.cache.routeSection(half(0, 0, {1, 0x101}), 0);
        f.cache.routeSection(half(1, 0, {1, 0x101}), 0);
        EXPECT_EQ(assembled(f.router), "");
        EXPECT_FALSE(f.cache.hasPatCopy());
        EXPECT_TRUE(listing.log.empty());
        f.cache.routeSection(half(1, 1, {2, 0x102}), 0);
        EXPECT_EQ(listing.log, (std::vector<std::string>{"1@257 2@258"}));
        EXPECT_EQ(assembled(f.router), "257 258");
        one->cancel();
        one->release();
    }
}

// A PAT request is given a version once it is whole, as the listing takes it: the half-versions
// the collector offers as the next version begins are not delivered, and a version that never
// comes whole is never delivered; the cache tells of the one begun last that never came whole. A
// version sent again in another number of sections starts afresh: whole once all of those came,
// and still the version that came whole when those never all come; of one that never came whole
// the cache tells the sections of the number it was sent in last.
TEST(SICache, APatRequestIsGivenAVersionOnlyOnceWhole)
{
    struct Sent {
        uint8_t version;
        uint8_t number;
        uint8_t last = 1;
    };
    const auto part = [](const Sent& sent) {
        test::SectionHeader h = version(sent.version);
        h.sectionNumber = sent.number;
        h.lastSectionNumber = sent.last;
        return test::pat(7, {{uint16_t(sent.number + 1), uint16_t(0x101 + sent.number)}}, h);
    };
    struct Case {
        const char* name;
        std::vector<Sent> sections;                        // in order
        std::vector<std::string> delivered;                // "v<version> of <sections>"
        std::optional<std::pair<uint8_t, bool>> notWhole;  // (version, another came whole)
        int sent = 1;                                      // of the one not whole, of its sections
        int expected = 2;
    };
    const Case cases[] = {
        {"whole at once", {{0, 0}, {0, 1}, {1, 0}, {1, 1}}, {"v0 of 2", "v1 of 2"}, std::nullopt},
        {"version 1 whole a cycle late", {{0, 0}, {0, 1}, {1, 0}, {0, 1}, {1, 0}, {1, 1}}, {"v0 of 2", "v1 of 2"},
         std::nullopt},
        {"version 1 never whole", {{0, 0}, {0, 1}, {1, 0}, {0, 1}, {1, 0}, {0, 1}, {1, 0}}, {"v0 of 2"},
         std::pair<uint8_t, bool>{1, true}},
        {"no version whole", {{0, 0}, {0, 0}, {0, 0}}, {}, std::pair<uint8_t, bool>{0, false}},
        {"the first version never whole", {{0, 0}, {1, 0}, {1, 1}}, {"v1 of 2"}, std::pair<uint8_t, bool>{0, true}},
        {"version 0 of three sections, then of one", {{0, 0, 2}, {0, 1, 2}, {0, 0, 0}}, {"v0 of 1"}, std::nullopt},
        {"version 0 of one, then of three never whole: the version came whole", {{0, 0, 0}, {0, 0, 2}, {0, 1, 2}, {0, 0, 2}},
         {"v0 of 1"}, std::nullopt},
        {"version 1 of two sections, then of three, never whole", {{0, 0, 0}, {1, 0, 1}, {1, 0, 2}, {1, 1, 2}},
         {"v0 of 1"}, std::pair<uint8_t, bool>{1, true}, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        VersionSink sink;
        TableRequest* request = f.cache.requestTable(0x00, -1, -1, 3, &sink, kPatLabel);
        for (const Sent& sent : c.sections)
            f.cache.routeSection(part(sent), 0);
        EXPECT_EQ(sink.log, c.delivered);
        const std::optional<PatNotWhole> notWhole = f.cache.patVersionNotWhole();
        ASSERT_EQ(notWhole.has_value(), c.notWhole.has_value());
        if (notWhole) {
            EXPECT_EQ(notWhole->version, c.notWhole->first);
            EXPECT_EQ(notWhole->anyWhole, c.notWhole->second);
            EXPECT_EQ(notWhole->transportStreamId, 7);
            EXPECT_EQ(notWhole->sectionsSent, c.sent);
            EXPECT_EQ(notWhole->sectionsExpected, c.expected);
        }
        request->cancel();
        request->release();
        // The next input starts afresh.
        f.cache.onTuneDone();
        EXPECT_EQ(f.cache.patVersionNotWhole().has_value(), false);
    }
}

TEST(SICache, ManyProgramsAllDeliverTheirPmt)
{
    Fixture f;
    std::vector<test::PatEntry> programs;
    for (uint16_t p = 1; p <= 120; ++p)
        programs.push_back({p, static_cast<uint16_t>(0x100 + p)});
    f.cache.routeSection(patOf(programs), 0);
    std::vector<TableRequest*> requests;
    for (uint16_t p = 1; p <= 120; ++p)
        requests.push_back(f.cache.requestTable(0x02, p, -1, 3, &f.sink, kPmtLabel));
    for (int round = 0; round < 2; ++round)
        for (uint16_t p = 1; p <= 120; ++p)
            f.cache.routeSection(pmtOf(p), static_cast<uint16_t>(0x100 + p));
    EXPECT_EQ(f.sink.log.size(), 120u);
    for (TableRequest* r : requests) {
        r->cancel();
        r->release();
    }
    EXPECT_EQ(f.cache.pendingCount(), 0u);
}

TEST(SICache, TuningReopensTheFixedPidsAndForgetsTheInput)
{
    Fixture f;
    f.cache.onTuneBegins();
    f.cache.onTuneDone();
    f.cache.routeSection(patOf({{5, 0x105}}), 0);
    EXPECT_TRUE(f.cache.hasPatCopy());
    EXPECT_TRUE(f.cache.hasTable(0x00, -1));
    f.opener.log.clear();
    f.cache.onTuneBegins();
    EXPECT_EQ(f.opener.log, (std::vector<std::string>{"close 0", "close 1", "close 16", "close 17", "close 20",
                                                      "close 18", "flush", "open 0", "open 1", "open 16", "open 17",
                                                      "open 20", "open 18"}));
    f.cache.onTuneDone();
    EXPECT_FALSE(f.cache.hasTable(0x00, -1));
    EXPECT_FALSE(f.cache.hasPatCopy());
    EXPECT_EQ(assembled(f.router), "");
}

TEST(SICache, CancelledRequestsReceiveNothingMore)
{
    Fixture f;
    TableRequest* request = f.cache.requestTable(0x00, -1, -1, 3, &f.sink, kPatLabel);
    request->cancel();
    request->cancel();
    request->release();
    f.cache.routeSection(patOf({{1, 0x101}}), 0);
    EXPECT_TRUE(f.sink.log.empty());
}

// The key 0xFFFD stands for the one sub-table of the PAT, CAT, NIT actual and SDT actual only: a
// table of another kind whose table_id_extension is 0xFFFD is delivered like any other.
TEST(SICache, TableIdExtension0xFFFDIsDeliveredInEveryKind)
{
    constexpr uint16_t k = 0xFFFD;
    Fixture f;
    char patLabel[] = "pat", pmtLabel[] = "pmt", sdtLabel[] = "sdt", nitLabel[] = "nit", batLabel[] = "bat";
    std::vector<TableRequest*> requests = {
        f.cache.requestTable(0x00, -1, -1, 3, &f.sink, patLabel),
        f.cache.requestTable(0x02, k, -1, 3, &f.sink, pmtLabel),
        f.cache.requestTable(0x46, -1, -1, 3, &f.sink, sdtLabel),
        f.cache.requestTable(0x41, -1, -1, 3, &f.sink, nitLabel),
        f.cache.requestTable(0x4A, -1, -1, 3, &f.sink, batLabel),
    };
    f.cache.routeSection(test::pat(k, {{k, 0x105}}), 0);
    f.cache.routeSection(pmtOf(k), 0x105);
    f.cache.routeSection(test::sdt(false, k, 1, {}), 0x11);
    f.cache.routeSection(test::nit(false, k, {}, {}), 0x10);
    f.cache.routeSection(test::bat(k, {}, {}), 0x11);
    EXPECT_EQ(f.sink.log, (std::vector<std::string>{"pat:PAT 65533", "pmt:PMT 65533", "sdt:65533 v0 of 1",
                                                    "nit:65533 v0 of 1", "bat:65533 v0 of 1"}));
    for (TableRequest* r : requests) {
        ASSERT_NE(r, nullptr);
        r->cancel();
        r->release();
    }
}

// Two PIDs carry an AIT of one application type; the later one is routed last. A request for the
// first PID gets that PID's AIT in every mode, never the other PID's.
TEST(SICache, AnAitRequestGetsTheTableOfItsOwnPidInEveryMode)
{
    for (uint16_t mode : {0, 1, 2, 3}) {
        SCOPED_TRACE(mode);
        Fixture f;
        f.cache.routeSection(test::ait(0x10, 0xA), 0x101);
        f.cache.routeSection(test::ait(0x10, 0xB), 0x102);
        char label[] = "ait";
        TableRequest* request = f.cache.requestTable(0x74, 0x10, 0x101, mode, &f.sink, label);
        if (mode == 3) {
            // Registered only: delivered at the next completion on its PID, not on the other's.
            f.cache.routeSection(test::ait(0x10, 0xB), 0x102);
            EXPECT_TRUE(f.sink.log.empty());
            f.cache.routeSection(test::ait(0x10, 0xA), 0x101);
        }
        EXPECT_EQ(f.sink.log, (std::vector<std::string>{"ait:AIT on 257 16 v0 of 1"}));
        if (request != nullptr) {
            request->cancel();
            request->release();
        }
        const RingEntry* entry = f.cache.getTable(0x74, 0x10, 0x101, 0);
        ASSERT_NE(entry, nullptr);
        auto* table = static_cast<TableObject*>(entry->word3());
        auto* ait = dynamic_cast<AitTable*>(table);
        ASSERT_NE(ait, nullptr);
        EXPECT_EQ(ait->getPid(), 0x101);
        table->release();
    }
}

// A request for every sub-table of the SDT other, NIT other, BAT or AIT (of one PID) is handed
// each version of each extension once, when it is complete: a repetition is passed over, a new
// version (a change back included) is delivered, a version of two sections when both came.
TEST(SICache, EverySubTableRequestDeliversEachVersionOfEachExtensionOnce)
{
    using Make = Bytes (*)(uint16_t extension, test::SectionHeader header);
    struct Kind {
        const char* name;
        uint8_t tableId;
        uint16_t pid;
        int32_t requestPid;
        Make make;
        std::string prefix;  // of each logged delivery
    };
    const Kind kinds[] = {
        {"SDT other", 0x46, 0x11, -1, [](uint16_t e, test::SectionHeader h) { return test::sdt(false, e, 1, {}, h); },
         "x:"},
        {"NIT other", 0x41, 0x10, -1, [](uint16_t e, test::SectionHeader h) { return test::nit(false, e, {}, {}, h); },
         "x:"},
        {"BAT", 0x4A, 0x11, -1, [](uint16_t e, test::SectionHeader h) { return test::bat(e, {}, {}, h); }, "x:"},
        {"AIT", 0x74, 0x101, 0x101, [](uint16_t e, test::SectionHeader h) { return test::ait(e, 0xA, h); },
         "x:AIT on 257 "},
    };
    auto of = [](uint8_t v, uint8_t section = 0, uint8_t last = 0) {
        test::SectionHeader h = version(v);
        h.sectionNumber = section;
        h.lastSectionNumber = last;
        return h;
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        Fixture f;
        char label[] = "x";
        TableRequest* request = f.cache.requestTable(kind.tableId, -1, kind.requestPid, 3, &f.sink, label);
        ASSERT_NE(request, nullptr);
        const std::pair<uint16_t, test::SectionHeader> sections[] = {
            {5, of(0)}, {5, of(0)}, {6, of(0)}, {5, of(1)}, {5, of(1)}, {5, of(1)}, {5, of(0)},
            {7, of(0, 0, 1)}, {7, of(0, 1, 1)}, {7, of(0, 1, 1)}, {7, of(1, 0, 1)}, {7, of(1, 1, 1)},
        };
        for (const auto& [extension, header] : sections)
            f.cache.routeSection(kind.make(extension, header), kind.pid);
        const std::string p = kind.prefix;
        EXPECT_EQ(f.sink.log, (std::vector<std::string>{p + "5 v0 of 1", p + "6 v0 of 1", p + "5 v1 of 1",
                                                        p + "5 v0 of 1", p + "7 v0 of 2", p + "7 v1 of 2"}));
        request->cancel();
        request->release();
    }
}

// The EIT present/following request of a service whose following section never came is handed
// the table as held when the input ends (its present event in it), and the whole table when the
// following section comes after all; a request of another transport stream's service with the
// same service_id is handed nothing.
TEST(SICache, APresentFollowingRequestIsHandedWhatWasHeldAtTheEnd)
{
    Fixture f;
    char label[] = "eit";
    TableRequest* own = f.cache.requestEit(0, 1, 0x0401, 0x1001, 3, &f.sink, label);
    TableRequest* other = f.cache.requestEit(0, 1, 0x0402, 0x1001, 3, &f.sink, label);
    test::SectionHeader header;
    header.lastSectionNumber = 1;
    const test::EitEvent now{1, test::utcTime(2024, 3, 1, 12, 0, 0), test::bcdDuration(1, 0, 0)};
    f.cache.routeSection(test::eit(0x4E, 0x1001, 0x0401, 1, {now}, header), 0x12);
    EXPECT_TRUE(f.sink.log.empty());
    EXPECT_EQ(f.cache.offerHeldTables(), 1);
    EXPECT_EQ(f.sink.log, (std::vector<std::string>{"eit:EIT 1025/4097 events 1"}));
    EXPECT_EQ(f.cache.offerHeldTables(), 0);
    header.sectionNumber = 1;
    f.cache.routeSection(test::eit(0x4E, 0x1001, 0x0401, 1, {now}, header), 0x12);
    EXPECT_EQ(f.sink.log.back(), "eit:EIT 1025/4097 events 2");
    for (TableRequest* request : {own, other}) {
        ASSERT_NE(request, nullptr);
        request->cancel();
        request->release();
    }
}

// Present/following requests past the EIT stores' bound of services give no handle: the service
// is counted as not asked for (its EIT is never called absent), and a service asked for again once
// a request was cancelled registers again. Those asked for are served as before.
TEST(SICache, PresentFollowingRequestsPastTheBoundOfServicesAreCountedNotMade)
{
    Fixture f;
    f.cache.setEitLimits(EitStoreLimits{4, EitStoreLimits::kBytes});
    char label[] = "eit";
    std::vector<TableRequest*> made;
    for (uint16_t service = 1; service <= 10; ++service)
        if (TableRequest* request = f.cache.requestEit(0, 1, 0x0401, service, 3, &f.sink, label))
            made.push_back(request);
    ASSERT_EQ(made.size(), 4u);
    EitLeftOut out = f.cache.eitLeftOut();
    EXPECT_EQ(out.unasked, 6u);
    EXPECT_EQ(out.sections, 0u);
    // The same service refused twice is one service.
    EXPECT_EQ(f.cache.requestEit(0, 1, 0x0401, 5, 3, &f.sink, label), nullptr);
    EXPECT_EQ(f.cache.eitLeftOut().unasked, 6u);
    for (uint16_t service = 1; service <= 10; ++service)
        EXPECT_EQ(f.cache.eitMayBeMissing(0x0401, service), service > 4) << service;

    // The first four are served.
    test::SectionHeader header;
    header.lastSectionNumber = 1;
    const test::EitEvent now{1, test::utcTime(2024, 3, 1, 12, 0, 0), test::bcdDuration(1, 0, 0)};
    for (uint8_t section = 0; section < 2; ++section) {
        header.sectionNumber = section;
        f.cache.routeSection(test::eit(0x4E, 2, 0x0401, 1, {now}, header), 0x12);
    }
    EXPECT_EQ(f.sink.log, (std::vector<std::string>{"eit:EIT 1025/2 events 2"}));

    made.front()->cancel();
    made.front()->release();
    made.erase(made.begin());
    TableRequest* again = f.cache.requestEit(0, 1, 0x0401, 5, 3, &f.sink, label);
    ASSERT_NE(again, nullptr);
    made.push_back(again);
    for (TableRequest* request : made) {
        request->cancel();
        request->release();
    }
    EXPECT_EQ(f.cache.pendingCount(), 0u);
}

TEST(SiFilterOpener, BufferSizes)
{
    EXPECT_EQ(SiFilterOpener::bufferSizeFor(0x00), 65536u);
    EXPECT_EQ(SiFilterOpener::bufferSizeFor(0x42), 65536u);
    EXPECT_EQ(SiFilterOpener::bufferSizeFor(0x4E), 704512u);
    EXPECT_EQ(SiFilterOpener::bufferSizeFor(0x6F), 704512u);
    EXPECT_EQ(SiFilterOpener::bufferSizeFor(0x70), 65536u);
    EXPECT_EQ(SiFilterOpener::bufferSizeFor(0x76), 704512u);
    EXPECT_EQ(SiFilterOpener::bufferSizeFor(0x80), 704512u);
    EXPECT_EQ(SiFilterOpener::bufferSizeFor(0xFF), 704512u);
}

}  // namespace
}  // namespace orv
