/*
 * Checks which follow-up requests are issued, kept and cancelled as tables arrive: PAT to PMT, PMT
 * to RCT and AIT, SDT to EIT, plus the filter that narrows a scan to one service. Tables are built
 * from generated sections, or service entries are passed in directly, and handed straight to the
 * requester under test. The fakes log requests as strings, while a ledger counts those alive and
 * cancelled. The TableQueue is only passed along as the sink; nothing is taken from it here.
 * Ledgers are declared before the requesters that use them, because a requester's destructor still
 * cancels into them.
 */
#include "engine/core/scan/TableRequesters.h"

#include <gtest/gtest.h>

#include "ScanFakes.h"
#include "engine/core/common/EngineSettings.h"
#include "engine/core/scan/Searcher.h"
#include "engine/core/scan/TableQueue.h"

namespace orv {
namespace {

using test::Bytes;
using test::FakeSIDatabase;
using test::Sections;

PatTable makePat(const std::vector<uint16_t>& programs, uint8_t version)
{
    // Program 0 is the PAT's network entry, not a service; the expected call lists hold no PMT0,
    // so the requester has to pass over it.
    std::vector<test::PatEntry> entries{{0, 0x10}};
    // Each program gets its own PMT PID, for example program 2 gets 0x102.
    for (uint16_t program : programs)
        entries.push_back({program, static_cast<uint16_t>(0x100 + program)});
    test::SectionHeader header;
    header.version = version;
    return PatTable(Sections(0, {test::pat(1, entries, header)}));
}

TEST(PmtRequester, RequestsEachProgramOnceAndCancelsProgramsThatLeaveThePat)
{
    FakeSIDatabase database;
    TableQueue queue;
    void* label = const_cast<char*>(Searcher::kPmt);
    {
        // The inner scope ends the requester before the database, whose ledger its requests report
        // to.
        PmtRequester requester(&database);
        PatTable first = makePat({1, 2}, 0);
        requester.onPat(&first, &queue, label);
        requester.onPat(&first, &queue, label);  // the same PAT again asks nothing more
        EXPECT_EQ(database.callList(), (std::vector<std::string>{"PMT1:PMT", "PMT2:PMT"}));
        EXPECT_EQ(database.ledger.alive.load(), 2);

        // A new version number marks this as a changed PAT. Program 1 stays in it, so its request
        // must survive: one of two is cancelled and one remains alive.
        PatTable second = makePat({1}, 1);
        requester.onPat(&second, &queue, label);
        EXPECT_EQ(database.ledger.cancelled.load(), 1) << "program 2 left the PAT";
        EXPECT_EQ(database.ledger.alive.load(), 1);
        EXPECT_FALSE(requester.requests().contains(2));

        PatTable third = makePat({1, 3}, 2);
        requester.onPat(&third, &queue, label);
        EXPECT_EQ(database.callList().back(), "PMT3:PMT");
        EXPECT_EQ(requester.requests().size(), 2u);

        // Programs 1 and 3 are still held here, so the cancelled count goes from 1 to 3.
        requester.cancelAll();
        EXPECT_EQ(database.ledger.alive.load(), 0);
        EXPECT_EQ(database.ledger.cancelled.load(), 3);
    }
}

Bytes pmtWith(uint16_t program, const std::vector<test::PmtStream>& streams)
{
    return test::pmt(program, 0x101, {}, streams);
}

// The RCT once per program; the AIT once per PID of every PMT that signals one, so an HbbTV AIT
// beside an MHP one is collected too, and a PID two programs (or two PMT versions) name is asked
// for once.
TEST(PmtLinkRequester, TheRctOncePerProgramAndTheAitOncePerPid)
{
    FakeSIDatabase database;
    TableQueue queue;
    const Bytes rct = test::descriptor(0x74, {});
    const Bytes ait = test::descriptor(0x6F, Bytes{0x00, 0x10, 0x01});
    struct Case {
        const char* name;
        std::vector<Bytes> pmts;         // handed over in order, each twice
        std::vector<std::string> calls;  // table_id/extension/pid/mode/label
    };
    // The expected calls are in decimal: 116 is table_id 0x74, 768 is PID 0x300, 118 is 0x76 and
    // 1024 is PID 0x400. The AIT is asked for with extension -1, whereas the RCT carries the
    // program number, 7, as its extension.
    const Case cases[] = {
        {"neither", {pmtWith(5, {{0x02, 0x200}, {0x03, 0x201}})}, {}},
        {"two AIT PIDs", {pmtWith(6, {{0x05, 0x300, ait}, {0x05, 0x301, ait}})},
         {"116/-1/768/3/AIT", "116/-1/769/3/AIT"}},
        {"four AIT PIDs, one listed twice",
         {pmtWith(6, {{0x05, 0x300, ait}, {0x05, 0x301, ait}, {0x05, 0x300, ait}, {0x05, 0x302, ait},
                      {0x05, 0x303, ait}})},
         {"116/-1/768/3/AIT", "116/-1/769/3/AIT", "116/-1/770/3/AIT", "116/-1/771/3/AIT"}},
        {"an AIT PID two programs share, and one a later program adds",
         {pmtWith(6, {{0x05, 0x300, ait}}), pmtWith(8, {{0x05, 0x300, ait}, {0x05, 0x310, ait}})},
         {"116/-1/768/3/AIT", "116/-1/784/3/AIT"}},
        {"RCT", {pmtWith(7, {{0x05, 0x400, rct}})}, {"118/7/1024/3/RCT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        database.cache.calls.clear();
        // Fresh requesters for each case, since the PIDs and programs already asked for are
        // remembered across PMTs. Within a case they persist, which is why program 8 adds only PID
        // 0x310 (784) after program 6 has asked for 0x300.
        PmtLinkRequester rcts(PmtLinkRequester::Kind::Rct);
        PmtLinkRequester aits(PmtLinkRequester::Kind::Ait);
        for (const Bytes& section : c.pmts) {
            // The table is destroyed at the end of each pass while the requesters live on, so what
            // they hold must not depend on it.
            PmtTable pmt(Sections(0x100, {section}), &database.cache);
            for (int twice = 0; twice < 2; ++twice) {
                rcts.onPmt(&pmt, &queue, const_cast<char*>(Searcher::kRct));
                aits.onPmt(&pmt, &queue, const_cast<char*>(Searcher::kAit));
            }
        }
        EXPECT_EQ(database.cache.calls, c.calls);
    }
    EXPECT_EQ(database.ledger.alive.load(), 0) << "requesters cancel and release what they hold";
}

TEST(EitRequester, FollowsTheServicesOfEachTransportStreamWhenEnabled)
{
    EngineSettings settings;
    EXPECT_TRUE(EitRequester(&settings).enabled());
    EXPECT_FALSE(EitRequester(nullptr).enabled());
    settings.disableTableId(0x4E);
    EXPECT_FALSE(EitRequester(&settings).enabled()) << "EIT p/f excluded and schedules off";
    // Table 0x4E is still excluded, so the schedule setting alone enables the requester, and it
    // stays that way for the requests below.
    settings.setScanEITSchedule(1);
    EXPECT_TRUE(EitRequester(&settings).enabled());

    test::RequestLedger ledger;
    std::vector<std::string> asked;
    auto service = [&](uint16_t ts, uint16_t id) {
        SdtServiceEntry entry;
        entry.transportStreamId = ts;
        entry.serviceId = id;
        // The ids are captured by value because this callback outlives the call that builds the
        // entry; the log and the ledger belong to the test and are captured by reference. The
        // caller takes ownership of the returned request.
        entry.requestEit = [&, ts, id](uint16_t mode, TableSink*, void* label) -> TableRequest* {
            asked.push_back(std::to_string(ts) + ":" + std::to_string(id) + "/" + std::to_string(mode) + "/" +
                            static_cast<const char*>(label));
            return new test::FakeRequest(&ledger, "EIT");
        };
        return entry;
    };
    TableQueue queue;
    void* label = const_cast<char*>(Searcher::kEit);
    {
        EitRequester requester(&settings);
        requester.onServices(1, {service(1, 10), service(1, 11)}, &queue, label);
        // Service id 10 is used in stream 1 as well; it is asked for again because requests are
        // told apart by stream and service together.
        requester.onServices(2, {service(2, 10)}, &queue, label);
        requester.onServices(1, {service(1, 10), service(1, 11)}, &queue, label);
        EXPECT_EQ(asked, (std::vector<std::string>{"1:10/3/EIT", "1:11/3/EIT", "2:10/3/EIT"}));
        // Service 11 leaves the SDT of stream 1; stream 2 is untouched.
        requester.onServices(1, {service(1, 10)}, &queue, label);
        // Only 1:11 is dropped. 1:10 and 2:10 remain, so an update for one stream must not be
        // taken as the full list of services.
        EXPECT_EQ(ledger.cancelled.load(), 1);
        EXPECT_EQ(ledger.alive.load(), 2);
    }
    EXPECT_EQ(ledger.alive.load(), 0);

    settings.enableTableId(0x4E);
    settings.disableTableId(0x4E);
    settings.setScanEITSchedule(0);
    // With 0x4E excluded and schedules off, nothing enables the requester, so onServices must
    // return without calling requestEit.
    EitRequester disabled(&settings);
    asked.clear();
    disabled.onServices(1, {service(1, 10)}, &queue, label);
    EXPECT_TRUE(asked.empty());
}

#if __has_include("engine/si/tables/SdtTable.h")
}  // namespace
}  // namespace orv
#include "engine/si/tables/SdtTable.h"
namespace orv {
namespace {

// Built only where SdtTable.h exists. It covers the step the previous test bypasses: onSdt reading
// the services out of a parsed table and asking through the table's cache.
TEST(EitRequester, AsksEachServiceOfARealSdtForItsPresentFollowing)
{
    EngineSettings settings;
    test::RequestLedger ledger;
    test::RecordingTableCache cache(&ledger);
    TableQueue queue;
    SdtTable sdt(Sections(0x11, {test::sdt(true, 7, 9, {{10}, {11}})}), &cache);
    // The casts depend on the table's actual type: the matching one returns the same object, the
    // other null. They are asserted because the rest is meaningless if the SDT was not recognised.
    ASSERT_EQ(asSdt(&sdt), &sdt);
    ASSERT_EQ(asPat(&sdt), nullptr);
    {
        EitRequester requester(&settings);
        ASSERT_EQ(requester.onSdt(&sdt, &queue, const_cast<char*>(Searcher::kEit)), 0);
        requester.onSdt(&sdt, &queue, const_cast<char*>(Searcher::kEit));
        EXPECT_EQ(cache.calls, (std::vector<std::string>{"EIT0/9/7/10/3/EIT", "EIT0/9/7/11/3/EIT"}));
        // The key holds the transport stream id in the high 16 bits and the service id in the low
        // 16, here (7 << 16) | 11 = 458763, so equal service ids in different streams do not
        // collide.
        EXPECT_TRUE(requester.requests().contains((7u << 16) | 11u));
    }
    EXPECT_EQ(ledger.alive.load(), 0);
}
#endif

TEST(ServiceFilter, AcceptsEveryServiceUntilSetThenOnlyThatOne)
{
    ServiceFilter filter;
    EXPECT_TRUE(filter.accepts(1));
    // The highest 16-bit id passes too, so an unset filter does not treat 0xFFFF as a special
    // value.
    EXPECT_TRUE(filter.accepts(0xFFFF));
    filter.set(0x1234);
    EXPECT_TRUE(filter.accepts(0x1234));
    EXPECT_FALSE(filter.accepts(1));
}

}  // namespace
}  // namespace orv
