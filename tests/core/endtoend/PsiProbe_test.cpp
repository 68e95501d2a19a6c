// The end-to-end checks take what a scan must deliver from the test probe; these cases pin down the
// probe's rules on small generated streams: a PMT counts only when its section starts after the
// packet that completed the PAT pointing to it, or came before the first PAT on the PID that PAT
// names (it is the program's from that PAT on: the same version after it is a repetition), and only
// whole, CRC-valid sections count.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/PsiProbe.h"
#include "support/SectionBuilder.h"
#include "support/TsBuilder.h"

namespace orv::test {
namespace {

constexpr uint16_t kPmtPid = 0x100;

// Cases that send a second program list pass a higher version, because the probe takes a PAT of
// the same version as a repetition.
Bytes patOf(std::vector<PatEntry> programs, uint8_t version = 1, bool current = true)
{
    return pat(0x0022, programs, SectionHeader{.version = version, .currentNext = current});
}

// A PMT of program 1, long enough to take two packets when `streams` is large.
Bytes pmtOf(uint8_t version = 1, int streams = 2)
{
    // Two streams fit one packet. With 60, the stream entries alone take 60 * 5 = 300 bytes, more
    // than one packet's 184 payload bytes, so the section spans two.
    std::vector<PmtStream> list;
    for (int i = 0; i < streams; ++i)
        list.push_back({0x04, uint16_t(0x200 + i)});
    return pmt(1, 0x200, {}, list, SectionHeader{.version = version});
}

// The packets a section takes on the PMT PID, each as bytes to append.
std::vector<Bytes> pmtPackets(const Bytes& section)
{
    // A builder of its own numbers these packets, so their continuity counters follow each other
    // whatever a case later places between them.
    TsBuilder ts;
    ts.section(kPmtPid, section);
    std::vector<Bytes> out;
    for (const Packet& p : ts.packets())
        out.emplace_back(p.begin(), p.end());
    return out;
}

// The stream is a function, so its bytes are built inside the running test, where the EXPECT in a
// builder can report.
struct ProbeCase {
    const char* name;
    std::function<Bytes()> stream;
    size_t pats;
    // Programs whose PMT has to be delivered.
    std::set<uint16_t> required;
    // Per program, how many PMT deliveries the stream accounts for; a repetition adds nothing, a
    // new version adds one.
    std::map<uint16_t, int> allowed;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// the bytes of the struct.
void PrintTo(const ProbeCase& c, std::ostream* out) { *out << c.name; }

// Returns the caller's builder for further chaining, so that builder has to outlive the whole
// expression; the cases keep it in a local.
TsBuilder& patThenPmt(TsBuilder& ts)
{
    return ts.section(0x0000, patOf({{1, kPmtPid}})).section(kPmtPid, pmtOf());
}

const ProbeCase kCases[] = {
    {"PmtRightAfterThePat",
     [] {
         TsBuilder ts;
         return patThenPmt(ts).bytes();
     },
     1, {1}, {{1, 1}}},
    {"PmtBeforeThePatOnly",
     [] { return TsBuilder().section(kPmtPid, pmtOf()).section(0x0000, patOf({{1, kPmtPid}})).bytes(); },
     1, {1}, {{1, 1}}},
    {"PmtBeforeThePatAndAnotherVersionAfterIt",
     [] {
         // Version 1 becomes the program's when the PAT arrives and version 2 follows as a change:
         // two deliveries.
         return TsBuilder()
             .section(kPmtPid, pmtOf(1))
             .section(0x0000, patOf({{1, kPmtPid}}))
             .section(kPmtPid, pmtOf(2))
             .bytes();
     },
     1, {1}, {{1, 2}}},
    {"PmtBeforeThePatAndTheSameVersionAfterIt",
     [] {
         return TsBuilder()
             .section(kPmtPid, pmtOf(1))
             .section(0x0000, patOf({{1, kPmtPid}}))
             .section(kPmtPid, pmtOf(1))
             .bytes();
     },
     1, {1}, {{1, 1}}},
    {"PmtBeforeThePatOnAnotherPid",
     [] { return TsBuilder().section(0x101, pmtOf()).section(0x0000, patOf({{1, kPmtPid}})).bytes(); },
     1, {}, {}},
    {"PmtBeforeThePatOfAProgramThatLeavesIt",
     [] {
         // The first PAT already gave the waiting PMT to program 1, and the second PAT dropping
         // the program does not take it back.
         return TsBuilder()
             .section(kPmtPid, pmtOf())
             .section(0x0000, patOf({{1, kPmtPid}}))
             .section(0x0000, patOf({{2, 0x101}}, 2))
             .bytes();
     },
     2, {1}, {{1, 1}}},
    {"PmtBeforeASecondPatOnly",
     [] {
         // Only sections ahead of the first PAT wait for a program. This one comes after a PAT
         // that does not name its PID, so the later PAT cannot claim it.
         return TsBuilder()
             .section(0x0000, patOf({{2, 0x101}}))
             .section(kPmtPid, pmtOf())
             .section(0x0000, patOf({{1, kPmtPid}}, 2))
             .bytes();
     },
     2, {}, {}},
    {"PmtStartedBeforeThePatCompletedAfterIt",
     [] {
         const std::vector<Bytes> pmt = pmtPackets(pmtOf(1, 60));
         EXPECT_EQ(pmt.size(), 2u);
         return TsBuilder().raw(pmt[0]).section(0x0000, patOf({{1, kPmtPid}})).raw(pmt[1]).bytes();
     },
     1, {}, {}},
    {"ContinuityGapInsideThePmt",
     [] {
         std::vector<Bytes> pmt = pmtPackets(pmtOf(1, 60));
         // The low four bits of byte 3 are the continuity counter. Adding one skips a value (0x11
         // becomes 0x12, 0x1F wraps to 0x10), while the high four bits stay as they were.
         pmt[1][3] = uint8_t((pmt[1][3] & 0xF0) | ((pmt[1][3] + 1) & 0x0F));
         return TsBuilder().section(0x0000, patOf({{1, kPmtPid}})).raw(pmt[0]).raw(pmt[1]).bytes();
     },
     1, {}, {}},
    {"RepeatedPacketInsideThePmt",
     [] {
         // The first packet is sent twice with the same counter, which a transport stream permits,
         // so the section still completes, and only once.
         const std::vector<Bytes> pmt = pmtPackets(pmtOf(1, 60));
         return TsBuilder().section(0x0000, patOf({{1, kPmtPid}})).raw(pmt[0]).raw(pmt[0]).raw(pmt[1]).bytes();
     },
     1, {1}, {{1, 1}}},
    {"PmtWithABadCrc",
     [] {
         Bytes pmt = pmtOf();
         corruptCrc(pmt);
         return TsBuilder().section(0x0000, patOf({{1, kPmtPid}})).section(kPmtPid, pmt).bytes();
     },
     1, {}, {}},
    {"PmtVersionChange",
     [] {
         // Versions 1, 2 and 2 again: the last is a repetition, leaving two.
         TsBuilder ts;
         return patThenPmt(ts).section(kPmtPid, pmtOf(2)).section(kPmtPid, pmtOf(2)).bytes();
     },
     1, {1}, {{1, 2}}},
    {"PatRepeatedAndNextVersion",
     [] {
         // The repeated version 1 is not counted and version 2 is, hence two PATs. Program 1 keeps
         // its PID throughout, so its single PMT still counts once.
         TsBuilder ts;
         return patThenPmt(ts).section(0x0000, patOf({{1, kPmtPid}})).section(0x0000, patOf({{1, kPmtPid}}, 2)).bytes();
     },
     2, {1}, {{1, 1}}},
    {"PatNotYetCurrent",
     [] { return TsBuilder().section(0x0000, patOf({{1, kPmtPid}}, 1, false)).section(kPmtPid, pmtOf()).bytes(); },
     0, {}, {}},
    {"PmtPidMovedByANewPatVersion",
     [] {
         // The PMT is sent on the PID that program 1 had before version 2 moved it to 0x101, so it
         // belongs to no program.
         return TsBuilder()
             .section(0x0000, patOf({{1, kPmtPid}}))
             .section(0x0000, patOf({{1, 0x101}}, 2))
             .section(kPmtPid, pmtOf())
             .bytes();
     },
     2, {}, {}},
    {"ProgramLeavesThePatAndComesBack",
     [] {
         // The PMT sent while only program 2 is listed is ignored. After the return in version 3
         // the same PMT version counts afresh, giving two.
         TsBuilder ts;
         return patThenPmt(ts)
             .section(0x0000, patOf({{2, 0x101}}, 2))
             .section(kPmtPid, pmtOf())
             .section(0x0000, patOf({{1, kPmtPid}}, 3))
             .section(kPmtPid, pmtOf())
             .bytes();
     },
     3, {1}, {{1, 2}}},
    {"Stride204AfterGarbage",
     [] {
         // The 77 leading bytes move the first packet away from offset 0, so the probe has to find
         // the start as well as the 204-byte spacing. The null packets bring the stream to six
         // packets.
         TsBuilder ts(204);
         ts.garbage(77, 0x47);
         return patThenPmt(ts).nullPackets(4).bytes();
     },
     1, {1}, {{1, 1}}},
    {"Stride192",
     [] {
         TsBuilder ts(192);
         return patThenPmt(ts).nullPackets(4).bytes();
     },
     1, {1}, {{1, 1}}},
};

class Probe : public testing::TestWithParam<ProbeCase> {};

TEST_P(Probe, FindsWhatAReceiverCanSee)
{
    // The comparisons are exact, so a PMT the probe finds in excess fails a case just as a missed
    // one does.
    const ProbeCase& c = GetParam();
    const PsiProbe probe = probePsi(c.stream());
    EXPECT_EQ(probe.pats.size(), c.pats);
    EXPECT_EQ(probe.pmtsRequired, c.required);
    EXPECT_EQ(probe.pmtsAllowed, c.allowed);
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Probe, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ProbeCase>& info) { return std::string(info.param.name); });

TEST(Probe, ReadsThePatEntriesInOrderWithThePacketThatCompletedIt)
{
    TsBuilder ts;
    // The null packets take indexes 0 and 1, so the PAT completes in packet 2 of three. Its
    // programs are deliberately out of numeric order (0, 7, 3), which a probe that sorted them
    // would fail.
    ts.nullPackets(2).section(0x0000, patOf({{0, 0x10}, {7, 0x300}, {3, 0x1FFE}}, 9));
    const PsiProbe probe = probePsi(ts.bytes());
    ASSERT_EQ(probe.pats.size(), 1u);
    EXPECT_EQ(probe.stride, 188u);
    EXPECT_EQ(probe.packets, 3u);
    EXPECT_EQ(probe.pats[0].transportStreamId, 0x0022);
    EXPECT_EQ(probe.pats[0].version, 9);
    EXPECT_EQ(probe.pats[0].packetIndex, 2u);
    EXPECT_EQ(probe.pats[0].entries, (std::vector<ProbedPatEntry>{{0, 0x10}, {7, 0x300}, {3, 0x1FFE}}));
}

}  // namespace
}  // namespace orv::test
