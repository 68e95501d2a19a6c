/*
 * Checks what the PMT table makes of its sections: header fields, the stream loop with its
 * descriptors, and facts worked out while building, such as scrambling and the RCT and AIT PIDs.
 * buildPmt wraps one section in a set and builds the table, with a cache if the test needs one. A
 * length that runs past its loop must be reported through lengthOverrun and the bytes left unread.
 * RCT and AIT requests end in RecordingCache, which notes their arguments and fetches nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSectionSet.h"
#include "engine/si/descriptors/mpeg/CADescriptor.h"
#include "engine/si/tables/PmtTable.h"
#include "support/SectionBuilder.h"

namespace orv {
namespace {

using test::Bytes;
using test::TestSectionSet;

// A descriptor is 2 bytes plus its body, which the offsets and lengths worked out further down
// rely on.
Bytes d(uint8_t tag, Bytes body) { return test::descriptor(tag, body); }
// The body is a 2-byte CA_system_id and 2 bytes holding the PID, so the descriptor is 6 bytes
// long.
Bytes ca(uint16_t pid) { return test::caDescriptor(0x0B00, pid); }
// An empty body will do, as the tag's presence is what marks the RCT.
Bytes relatedContent() { return d(0x74, {}); }
Bytes applicationSignalling() { return d(0x6F, {0x00, 0x10, 0x01}); }
// High byte first: 0x0123 gives 66 02 01 23.
Bytes dataBroadcastId(uint16_t id) { return d(0x66, {static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id)}); }
Bytes metadata() { return d(0x26, {0x01, 0x01, 0x3F, 0x07, 0x0F}); }
Bytes streamIdentifier(uint8_t tag) { return d(0x52, {tag}); }

// Builds program 0x0021 with PCR PID 0x0101 from one section on PID 0x0100. The section set is
// gone on return, so the table must hold its own bytes. A cache that is passed in has to outlive
// the requests made through the table.
std::unique_ptr<PmtTable> buildPmt(const Bytes& programInfo, const std::vector<test::PmtStream>& streams,
                                   TableCache* cache = nullptr, uint8_t version = 0)
{
    test::SectionHeader header;
    header.version = version;
    TestSectionSet set(0x0100, {test::pmt(0x0021, 0x0101, programInfo, streams, header)});
    return newPmtTable(set, cache);
}

// The expected summary of one program. rctPid is 0 where there is no RCT, and aitPids lists what
// getAitPid gives, which is three at most.
struct SummaryCase {
    std::string name;
    Bytes programInfo;
    std::vector<test::PmtStream> streams;
    bool scrambled;
    bool hasRct;
    uint16_t rctPid;
    std::vector<uint16_t> aitPids;
    bool interactive;
    bool metadata;
};

// The facts a PMT works out about its program while it is built.
TEST(PmtTable, SummaryFlags)
{
    // Descriptors count by the stream_type they are on: 0x74 and 0x6F on 0x05 but not on 0x06,
    // metadata on 0x0C but not on 0x06. A data_broadcast_id needs both a fitting stream_type and a
    // fitting id, and a second one in the same entry is still looked at when the first does not
    // fit.
    const SummaryCase cases[] = {
        {"no CA anywhere", {}, {{0x02, 0x200, {}}, {0x03, 0x201, {}}}, false, false, 0, {}, false, false},
        {"CA in program_info", ca(0x300), {{0x02, 0x200, {}}}, true, false, 0, {}, false, false},
        {"CA only in a later ES entry", {}, {{0x02, 0x200, {}}, {0x03, 0x201, ca(0x300)}}, true, false, 0, {}, false, false},
        {"0x74 and 0x6F on stream_type 0x05", {}, {{0x05, 0x210, test::concat({relatedContent(), applicationSignalling()})}},
         false, true, 0x210, {0x210}, false, false},
        {"0x74 and 0x6F on stream_type 0x06", {}, {{0x06, 0x210, test::concat({relatedContent(), applicationSignalling()})}},
         false, false, 0, {}, false, false},
        {"a later RCT entry replaces an earlier", {}, {{0x05, 0x210, relatedContent()}, {0x05, 0x211, relatedContent()}},
         false, true, 0x211, {}, false, false},
        {"AIT PIDs stop at three", {},
         {{0x05, 0x220, applicationSignalling()}, {0x05, 0x221, applicationSignalling()},
          {0x05, 0x222, applicationSignalling()}, {0x05, 0x223, applicationSignalling()}},
         false, false, 0, {0x220, 0x221, 0x222}, false, false},
        {"data_broadcast_id 0x0123 on 0x0B", {}, {{0x0B, 0x230, dataBroadcastId(0x0123)}}, false, false, 0, {}, true, false},
        {"data_broadcast_id 0x0106 on 0x0D", {}, {{0x0D, 0x230, dataBroadcastId(0x0106)}}, false, false, 0, {}, true, false},
        {"data_broadcast_id 0x00F0 on 0x0A", {}, {{0x0A, 0x230, dataBroadcastId(0x00F0)}}, false, false, 0, {}, true, false},
        {"data_broadcast_id 0x0123 on 0x06", {}, {{0x06, 0x230, dataBroadcastId(0x0123)}}, false, false, 0, {}, false, false},
        {"data_broadcast_id 0x000A on 0x0B", {}, {{0x0B, 0x230, dataBroadcastId(0x000A)}}, false, false, 0, {}, false, false},
        {"second data_broadcast_id of an entry", {}, {{0x0B, 0x230, test::concat({dataBroadcastId(0x000A), dataBroadcastId(0x0106)})}},
         false, false, 0, {}, true, false},
        {"metadata on 0x0C", {}, {{0x0C, 0x240, metadata()}}, false, false, 0, {}, false, true},
        {"metadata on 0x06", {}, {{0x06, 0x240, metadata()}}, false, false, 0, {}, false, false},
    };
    for (const SummaryCase& c : cases) {
        auto pmt = buildPmt(c.programInfo, c.streams);
        EXPECT_EQ(pmt->isScrambled(), c.scrambled) << c.name;
        EXPECT_EQ(pmt->hasRct(), c.hasRct) << c.name;
        EXPECT_EQ(pmt->getRctPid(), c.rctPid) << c.name;
        // Must end the test on a mismatch, because the loop below indexes the table's PIDs by the
        // expected size.
        ASSERT_EQ(pmt->getAitPidCount(), c.aitPids.size()) << c.name;
        for (size_t i = 0; i < c.aitPids.size(); ++i)
            EXPECT_EQ(pmt->getAitPid(i), c.aitPids[i]) << c.name;
        EXPECT_EQ(pmt->hasInteractiveApp(), c.interactive) << c.name;
        EXPECT_EQ(pmt->hasMetadata(), c.metadata) << c.name;
        EXPECT_EQ(pmt->getStreamCount(), c.streams.size()) << c.name;
    }
}

TEST(PmtTable, HeaderFields)
{
    auto pmt = buildPmt(ca(0x300), {{0x02, 0x200, {}}});
    EXPECT_EQ(pmt->getPid(), 0x0100);
    EXPECT_EQ(pmt->getTableId(), 0x02);
    EXPECT_EQ(pmt->getProgramNumber(), 0x0021);
    EXPECT_EQ(pmt->getPcrPid(), 0x0101);
    // The one CA_descriptor, with its tag and length bytes.
    EXPECT_EQ(pmt->getProgramInfoLength(), 6);
    EXPECT_EQ(pmt->getSectionCount(), 1);
    DescriptorIterator* program = pmt->getProgramDescriptors();
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->remaining(), 1);
    // From here on d is this descriptor and hides the helper function d.
    auto* d = static_cast<CADescriptor*>(program->next());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getCaPid(), 0x300);
    EXPECT_EQ(pmt->getProgramDescriptorsByTag(0x7F, -1), nullptr);
    // The table is a temporary that ends with this statement, so nothing taken from it could be
    // used on a later line.
    EXPECT_EQ(buildPmt({}, {{0x02, 0x200, {}}})->getProgramDescriptors(), nullptr);
}

TEST(PmtTable, StreamLoopAndComponentTags)
{
    // The second stream has a CA_descriptor ahead of its stream identifier, so the component tag
    // has to be found by descriptor tag and not by position. The first has no descriptors, which
    // gives tag -1.
    auto pmt = buildPmt({}, {{0x02, 0x200, {}},
                             {0x03, 0x201, test::concat({ca(0x300), streamIdentifier(0x21)})},
                             {0x06, 0x202, streamIdentifier(0x22)}});
    // Values are copied out during the walk, so the checks after it do not depend on how long an
    // entry pointer stays usable.
    struct Seen {
        uint8_t type;
        uint16_t pid;
        int tag;
        int descriptors;
    };
    std::vector<Seen> seen;
    EntryIterator<PmtStream>* it = pmt->getStreamLoop();
    EXPECT_EQ(it->remaining(), 3);
    while (it->hasNext()) {
        PmtStream* s = it->next();
        ASSERT_NE(s, nullptr);
        DescriptorIterator* ds = s->getDescriptors();
        int n = 0;
        while (ds != nullptr && ds->hasNext()) {
            ds->next();
            ++n;
        }
        seen.push_back({s->getStreamType(), s->getElementaryPid(), s->getComponentTag(), n});
        EXPECT_EQ(s->getProgramNumber(), 0x21);
    }
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].tag, -1);
    EXPECT_EQ(seen[0].descriptors, 0);
    EXPECT_EQ(seen[1].pid, 0x201);
    EXPECT_EQ(seen[1].tag, 0x21);
    EXPECT_EQ(seen[1].descriptors, 2);
    EXPECT_EQ(seen[2].type, 0x06);
    EXPECT_EQ(seen[2].tag, 0x22);

    // Independent of the loop's position.
    it = pmt->getStreamLoop();
    it->next();
    // The loop stands behind the first stream and the match is the second. The entry found this
    // way must also give its descriptors, as one from the loop does.
    PmtStream* found = pmt->findStreamByComponentTag(0x21);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->getElementaryPid(), 0x201);
    EXPECT_EQ(found->getComponentTag(), 0x21);
    DescriptorIterator* cas = found->getDescriptorsByTag(0x09, -1);
    ASSERT_NE(cas, nullptr);
    EXPECT_EQ(cas->remaining(), 1);
    EXPECT_EQ(pmt->findStreamByComponentTag(0x23), nullptr);
}

// Reading descriptors between two steps of the stream loop leaves the loop where it was.
TEST(PmtTable, DescriptorReadsDoNotMoveTheStreamLoop)
{
    auto pmt = buildPmt(ca(0x300), {{0x02, 0x200, streamIdentifier(1)}, {0x03, 0x201, streamIdentifier(2)},
                                    {0x04, 0x202, {}}});
    EntryIterator<PmtStream>* it = pmt->getStreamLoop();
    std::vector<uint16_t> pids;
    while (it->hasNext()) {
        PmtStream* s = it->next();
        ASSERT_NE(s, nullptr);
        pids.push_back(s->getElementaryPid());
        // Three kinds of read come between two steps: this entry's descriptors, the program's, and
        // a search by component tag, which looks through the streams itself. If one of them shared
        // the loop's position, a PID would be skipped or repeated in the list.
        EXPECT_EQ(s->getDescriptorsByTag(0x7F, -1), nullptr);
        ASSERT_NE(pmt->getProgramDescriptors(), nullptr);
        pmt->findStreamByComponentTag(2);
    }
    EXPECT_EQ(pids, (std::vector<uint16_t>{0x200, 0x201, 0x202}));
}

// The entries before it are read, and the overrun is named; the one that runs past is neither
// read nor counted.
TEST(PmtTable, EntryRunningPastTheLoopIsNamedAndNotRead)
{
    test::SectionHeader header;
    Bytes section = test::pmt(1, 0x100, {}, {{0x02, 0x200, {}}, {0x03, 0x201, ca(0x300)}}, header);
    // Make the second entry's ES_info_length claim more than is there, then fix the CRC.
    size_t esInfoLength = 12 + 5 + 3;
    // With program_info empty the stream loop starts at 12, the first entry takes 5 bytes, and the
    // length is 3 bytes into the second, at 20. F0 40 claims 64 bytes where 6 are left, the
    // CA_descriptor.
    section[esInfoLength] = 0xF0;
    section[esInfoLength + 1] = 0x40;
    test::fixCrc(section);
    TestSectionSet set(0x100, {section});
    auto pmt = newPmtTable(set, nullptr);
    EXPECT_EQ(pmt->getStreamCount(), 1);
    // The CA_descriptor belongs to the entry that was not read, so it does not make the program
    // scrambled.
    EXPECT_FALSE(pmt->isScrambled());
    EntryIterator<PmtStream>* it = pmt->getStreamLoop();
    PmtStream* first = it->next();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getElementaryPid(), 0x200);
    EXPECT_FALSE(it->hasNext());
    ASSERT_TRUE(pmt->lengthOverrun());
    EXPECT_STREQ(pmt->lengthOverrun()->field, "ES_info_length");
    EXPECT_EQ(pmt->lengthOverrun()->entryValue, 0x201u);
    EXPECT_EQ(pmt->lengthOverrun()->claimed, 0x40u);
    EXPECT_EQ(pmt->lengthOverrun()->left, 6u);
}

// A descriptor whose descriptor_length runs past its loop is named and not read: a CA_descriptor
// cut so in program_info or in an ES_info makes no program scrambled and is handed to no caller,
// while the streams, whose lengths held, are all read.
TEST(PmtTable, ADescriptorRunningPastItsLoopIsNamedAndNotRead)
{
    const Bytes cutCa = {0x09, 0x20, 0x0B, 0x00};  // CA_system_id 0x0B00, then 30 bytes short
    struct Case {
        const char* what;
        Bytes programInfo;
        Bytes esInfo;  // of the second stream, PID 0x201
        // Null for an overrun in program_info, where the entry checks below are skipped.
        const char* entry;
        uint32_t left;
    };
    // Two bytes follow the cut descriptor's length byte, so left is 2 in both cases, even with a
    // whole 3-byte descriptor ahead of it.
    const Case cases[] = {
        {"in program_info", cutCa, {}, nullptr, 2},
        {"in an ES_info, after a whole descriptor", {}, test::concat({streamIdentifier(1), cutCa}), "PID", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto pmt = buildPmt(c.programInfo, {{0x02, 0x200, {}}, {0x03, 0x201, c.esInfo}, {0x04, 0x202, {}}});
        EXPECT_EQ(pmt->getStreamCount(), 3);
        EXPECT_FALSE(pmt->isScrambled());
        ASSERT_TRUE(pmt->lengthOverrun());
        EXPECT_STREQ(pmt->lengthOverrun()->field, "descriptor_length");
        EXPECT_EQ(pmt->lengthOverrun()->descriptorTag, 0x09);
        EXPECT_EQ(pmt->lengthOverrun()->claimed, 0x20u);
        EXPECT_EQ(pmt->lengthOverrun()->left, c.left);
        if (c.entry != nullptr) {
            EXPECT_STREQ(pmt->lengthOverrun()->entry, c.entry);
            EXPECT_EQ(pmt->lengthOverrun()->entryValue, 0x201u);
        }
        DescriptorIterator* program = pmt->getProgramDescriptorsByTag(0x09, -1);
        // No iterator and an empty one are both accepted; what matters is that the cut descriptor
        // is not handed out.
        EXPECT_TRUE(program == nullptr || program->remaining() == 0);
        std::vector<uint16_t> pids;
        EntryIterator<PmtStream>* streams = pmt->getStreamLoop();
        while (streams->hasNext()) {
            PmtStream* stream = streams->next();
            ASSERT_NE(stream, nullptr);
            pids.push_back(stream->getElementaryPid());
            DescriptorIterator* cas = stream->getDescriptorsByTag(0x09, -1);
            EXPECT_TRUE(cas == nullptr || cas->remaining() == 0);
        }
        EXPECT_EQ(pids, (std::vector<uint16_t>{0x200, 0x201, 0x202}));
    }
}

// Equality covers program_info and the streams with their descriptors, down to a single byte.
TEST(PmtTable, Equals)
{
    const std::vector<test::PmtStream> streams = {{0x02, 0x200, streamIdentifier(1)}, {0x03, 0x201, {}}};
    auto pmt = buildPmt(ca(0x300), streams);
    EXPECT_TRUE(pmt->equals(buildPmt(ca(0x300), streams).get()));
    EXPECT_TRUE(pmt->equals(buildPmt(ca(0x300), streams, nullptr, 9).get()));  // version not compared
    std::vector<test::PmtStream> changed = streams;
    changed[0].descriptors = streamIdentifier(2);  // one ES_info byte
    EXPECT_FALSE(pmt->equals(buildPmt(ca(0x300), changed).get()));
    EXPECT_FALSE(pmt->equals(buildPmt(ca(0x301), streams).get()));
    EXPECT_FALSE(pmt->equals(nullptr));
    // Two PMTs with neither streams nor program_info are not equal, though they hold the same.
    auto empty = buildPmt({}, {});
    EXPECT_FALSE(empty->equals(buildPmt({}, {}).get()));
}

TEST(PmtTable, CloneOutlivesTheOriginal)
{
    // Held as a raw pointer because the table is given up through its own release(). The stream
    // loop and program descriptors are used before cloning, and the 0x74 descriptor is there so
    // that a worked-out flag is checked in the clone too.
    PmtTable* original =
        buildPmt(ca(0x300), {{0x05, 0x210, test::concat({relatedContent(), ca(0x301), streamIdentifier(7)})}}).release();
    original->getStreamLoop()->next();
    original->getProgramDescriptors();
    std::unique_ptr<TableObject> copy = original->clone();
    original->release();
    auto* pmt = dynamic_cast<PmtTable*>(copy.get());
    ASSERT_NE(pmt, nullptr);
    EXPECT_TRUE(pmt->hasRct());
    PmtStream* s = pmt->getStreamLoop()->next();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getComponentTag(), 7);
    DescriptorIterator* cas = s->getDescriptorsByTag(0x09, -1);
    ASSERT_NE(cas, nullptr);
    EXPECT_EQ(static_cast<CADescriptor*>(cas->next())->getCaPid(), 0x301);
    EXPECT_EQ(static_cast<CADescriptor*>(pmt->getProgramDescriptors()->next())->getCaPid(), 0x300);
    EXPECT_TRUE(pmt->equals(copy.get()));
}

// Takes the cache's place and records what the PMT asks for. getTable answers with the address of
// entry, so a test can tell that the result was passed on. requestTable returns null even though
// it was called, so for requests the proof is in calls and not in the return value.
class RecordingCache : public TableCache {
public:
    struct Call {
        uint8_t tableId;
        int32_t extension;
        int32_t pid;
        uint16_t mode;
    };
    std::vector<Call> calls;

    const RingEntry* getTable(uint8_t tableId, int32_t extension, int32_t pid, uint16_t mode) override
    {
        calls.push_back({tableId, extension, pid, mode});
        return &entry;
    }
    TableRequest* requestTable(uint8_t tableId, int32_t extension, int32_t pid, uint16_t mode, TableSink*,
                               void*) override
    {
        calls.push_back({tableId, extension, pid, mode});
        return nullptr;
    }
    TableRequest* requestEit(uint8_t, uint16_t, uint16_t, uint16_t, uint16_t, TableSink*, void*) override
    {
        return nullptr;
    }

    RingEntry entry;
};

// The numbers are easily mixed up: descriptor tag 0x74 marks the stream with the RCT, whose
// table_id is 0x76, while tag 0x6F marks the AIT, whose table_id is 0x74.
TEST(PmtTable, RctAndAitRequestsGoToTheCache)
{
    RecordingCache cache;
    auto pmt = buildPmt({}, {{0x05, 0x210, test::concat({relatedContent(), applicationSignalling()})}}, &cache);
    // The calls are checked in this order below. The mode goes through unchanged, here 3, 1 and 0.
    // An AIT is asked for with extension -1, an RCT with the program number, 0x21.
    pmt->requestAit(3, nullptr, nullptr);
    pmt->requestRct(1, nullptr, nullptr);
    EXPECT_EQ(pmt->getRct(0), &cache.entry);
    ASSERT_EQ(cache.calls.size(), 3u);
    EXPECT_EQ(cache.calls[0].tableId, 0x74);
    EXPECT_EQ(cache.calls[0].extension, -1);
    EXPECT_EQ(cache.calls[0].pid, 0x210);
    EXPECT_EQ(cache.calls[0].mode, 3);
    EXPECT_EQ(cache.calls[1].tableId, 0x76);
    EXPECT_EQ(cache.calls[1].extension, 0x21);
    EXPECT_EQ(cache.calls[1].pid, 0x210);
    EXPECT_EQ(cache.calls[2].mode, 0);

    RecordingCache other;
    // With no RCT or AIT the cache must not be asked at all. The recorder returns null for
    // requests anyway, so the empty call list is the check that counts. PID 0x200 is a stream of
    // this program but carries no AIT.
    auto plain = buildPmt({}, {{0x02, 0x200, {}}}, &other);
    EXPECT_EQ(plain->requestRct(1, nullptr, nullptr), nullptr);
    EXPECT_EQ(plain->getRct(1), nullptr);
    EXPECT_EQ(plain->requestAit(1, nullptr, nullptr), nullptr);
    EXPECT_EQ(plain->requestAitOn(0x200, 1, nullptr, nullptr), nullptr);
    EXPECT_TRUE(other.calls.empty());

    // Every AIT PID can be asked for (past the three counted), and only those.
    RecordingCache many;
    auto four = buildPmt({}, {{0x05, 0x220, applicationSignalling()}, {0x05, 0x221, applicationSignalling()},
                              {0x05, 0x222, applicationSignalling()}, {0x05, 0x223, applicationSignalling()}},
                         &many);
    // The count stops at three while getAitPids gives four, and requestAitOn accepts the fourth.
    EXPECT_EQ(four->getAitPidCount(), 3);
    EXPECT_EQ(std::vector<uint16_t>(four->getAitPids().begin(), four->getAitPids().end()),
              (std::vector<uint16_t>{0x220, 0x221, 0x222, 0x223}));
    four->requestAitOn(0x223, 3, nullptr, nullptr);
    // 0x224 is on no stream, so it is turned down before the cache, which leaves one recorded
    // call.
    EXPECT_EQ(four->requestAitOn(0x224, 3, nullptr, nullptr), nullptr);
    ASSERT_EQ(many.calls.size(), 1u);
    EXPECT_EQ(many.calls[0].tableId, 0x74);
    EXPECT_EQ(many.calls[0].extension, -1);
    EXPECT_EQ(many.calls[0].pid, 0x223);
}

TEST(PmtTable, SectionsBeyondTheOldBuffersAreKept)
{
    // ES loops of several sections beyond 8192 bytes in total, each section near its limit.
    test::SectionHeader header;
    // Sections are numbered 0 to 11, so there are twelve.
    header.lastSectionNumber = 11;
    std::vector<Bytes> sections;
    uint16_t pid = 0x100;
    for (uint8_t n = 0; n <= 11; ++n) {
        std::vector<test::PmtStream> streams;
        // An entry takes 5 + 3 + 14 = 22 bytes, so a section's loop is 880 bytes and twelve make
        // 10560. Braces are evaluated left to right, so the tag is taken after pid++: PID 0x100
        // gets tag 0x01. Tags repeat after 256 streams, which does not matter here, as nothing
        // searches by tag.
        for (int i = 0; i < 40; ++i)
            streams.push_back({0x06, pid++, test::concat({streamIdentifier(static_cast<uint8_t>(pid)), d(0x0A, {'e', 'n', 'g', 0, 'f', 'r', 'a', 0, 'd', 'e', 'u', 0})})});
        header.sectionNumber = n;
        sections.push_back(test::pmt(1, 0x100, {}, streams, header));
    }
    TestSectionSet set(0x100, sections);
    auto pmt = newPmtTable(set, nullptr);
    EXPECT_EQ(pmt->getSectionCount(), 12);
    EXPECT_EQ(pmt->getStreamCount(), 480);
    // Counts the entries that could be read, so a null from next() would leave it short of 12 * 40
    // = 480.
    int walked = 0;
    EntryIterator<PmtStream>* it = pmt->getStreamLoop();
    while (it->hasNext())
        walked += it->next() != nullptr;
    EXPECT_EQ(walked, 480);
}

}  // namespace
}  // namespace orv
