// The stream clock's candidates fed PCRs directly: which PIDs hold a place, which candidate is
// chosen and which times the stream until then, with crowds of PIDs in front of or among the
// stream's own PCR PIDs.

#include "engine/core/common/ClockCandidates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orv {
namespace clockcandidates {

constexpr uint64_t kTicksPerMs = StreamClock::kTicksPerMs;
constexpr uint64_t kPacket = StreamClock::kPacketBytes;

// A stream fed to a candidate set a packet at a time: each PCR at the next packet's position.
struct Feed {
    std::set<uint16_t> named;  // the PIDs a PMT names
    ClockCandidates candidates{[this](uint16_t pid) {
        return named.count(pid) != 0 ? std::optional<PcrPidNaming>(PcrPidNaming{}) : std::nullopt;
    }};
    uint64_t position = 0;
    std::optional<uint16_t> chosen;

    void skip(uint64_t packets) { position += packets * kPacket; }
    // A PCR of the PID in the next packet; true when it chose the reference.
    bool pcr(uint16_t pid, uint64_t pcr)
    {
        position += kPacket;
        const PcrTimeline* choice = candidates.onPcr(position, pid, pcr, false);
        if (choice != nullptr && !chosen)
            chosen = choice->pid();
        return choice != nullptr;
    }
    // `count` PIDs from `first` with three PCRs each a tick apart in adjacent packets, then none.
    void strays(uint16_t first, size_t count, uint64_t pcrs = 3)
    {
        for (size_t i = 0; i < count; ++i)
            for (uint64_t k = 0; k < pcrs; ++k)
                pcr(uint16_t(first + i), 1000 + k);
    }
    // `rounds` rounds of a PCR of each PID in turn (0x0100 on), every 40 ms on a clock of
    // `packetsPer40ms` packets: the PIDs of a multiplex that send in turn.
    void inTurn(size_t pids, size_t rounds, uint64_t packetsPer40ms)
    {
        const uint64_t ticksPerPacket = 40 * kTicksPerMs / packetsPer40ms;
        for (size_t round = 0; round < rounds; ++round) {
            const uint64_t start = position;
            for (size_t i = 0; i < pids && !chosen; ++i)
                pcr(uint16_t(0x0100 + i), position / kPacket * ticksPerPacket);
            position = start + packetsPer40ms * kPacket;
        }
    }
    // The candidates with more than one sound step.
    size_t timed(size_t pids) const
    {
        size_t count = 0;
        for (size_t i = 0; i < pids; ++i) {
            const PcrTimeline* timeline = candidates.find(uint16_t(0x0100 + i));
            count += timeline != nullptr && timeline->soundSteps() >= 2 ? 1 : 0;
        }
        return count;
    }
};

// A PID a PMT names finds a place at its first PCR however many PIDs hold one: it takes that of
// the candidate with the least sound stream among those no PMT named, the stray PIDs in front of a
// capture (one, two or three PCRs each, stopped or not, 64 or 100 of them) or PCR PIDs of the
// stream still sending. It keeps it, times the stream from its first sound step, and is chosen once
// its PCRs cover the stream the clock waits for (or, when a PCR PID of the stream still sending
// started before it, at that PID's PCR that covers the wait).
TEST(ClockCandidates, APidAPmtNamesFindsAPlace)
{
    struct Case {
        const char* name;
        size_t strays;
        uint64_t strayPcrs;
        size_t sending;  // unnamed PCR PIDs of the stream that keep sending (0x0800 on)
        uint64_t packetsPer40ms;
    };
    const Case cases[] = {
        {"64 strays of one PCR", 64, 1, 0, 200},    {"64 strays of two PCRs", 64, 2, 0, 200},
        {"64 strays of three PCRs", 64, 3, 0, 200}, {"100 strays of three PCRs", 100, 3, 0, 200},
        {"64 PCR PIDs still sending", 0, 0, 64, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Feed feed;
        feed.named = {0x0100};
        feed.strays(0x1000, c.strays, c.strayPcrs);
        for (uint64_t step = 0; step < 3 && c.sending != 0; ++step)
            for (size_t i = 0; i < c.sending; ++i)
                feed.pcr(uint16_t(0x0800 + i), step * 40 * kTicksPerMs);
        ASSERT_EQ(feed.candidates.size(), ClockCandidates::kMaxCandidates);
        const uint64_t start = feed.position;
        const uint64_t sendingFirst = kPacket;  // 0x0800's first PCR, when it sends
        const uint64_t namedFirst = start + (c.sending != 0 ? 2 : 1) * kPacket;
        bool due = false;  // a PCR covered the wait
        for (uint64_t step = 0; !due; ++step) {
            feed.position = start + step * c.packetsPer40ms * kPacket;
            if (c.sending != 0) {
                feed.pcr(0x0800, (3 + step) * 40 * kTicksPerMs);  // one of them keeps sending in between
                due = feed.position - sendingFirst >= ClockCandidates::kChoiceWaitBytes;
                EXPECT_EQ(feed.chosen.has_value(), due) << step;
            }
            if (!due) {
                due = feed.pcr(0x0100, step * 40 * kTicksPerMs);
                EXPECT_EQ(due, feed.position - namedFirst >= ClockCandidates::kChoiceWaitBytes) << step;
            }
            EXPECT_NE(feed.candidates.find(0x0100), nullptr) << step;
            if (step >= 1 && !due) {
                ASSERT_NE(feed.candidates.best(), nullptr) << step;
                EXPECT_EQ(feed.candidates.best()->pid(), 0x0100) << step;
            }
        }
        EXPECT_EQ(feed.chosen, std::optional<uint16_t>(0x0100));
        EXPECT_LE(feed.candidates.size(), ClockCandidates::kMaxCandidates);
    }
}

// A PID that stopped sending PCRs (its last one more than twice its longest gap ago) holds its
// place against any PID that sends; one that still sends, with more sound stream than the PID
// without a place, keeps it. A PID's claim counts the step from its PCR before, remembered while
// it had no place, and its time line starts there: it takes the place of a PID that sent a single
// PCR (no gap, no sound stream) at its second PCR.
TEST(ClockCandidates, APidThatStoppedSendingHoldsNoPlace)
{
    struct Case {
        const char* name;
        uint64_t crowdPcrs;           // each of 64 PIDs in turn, 40 ms apart, a packet apart
        uint64_t crowdSilentPackets;  // after the crowd's last PCRs
        bool followedAtFirst;         // 0x0900, no PMT naming it, at its first PCR
        bool followedAtSecond;        // and at its second, 30 packets later
    };
    const Case cases[] = {
        // The crowd's gaps are 64 packets: silent for more than 128 packets it has stopped.
        {"a crowd that stopped", 3, 200, true, true},
        // Two sound steps of 64 packets each, more than the 31 of 0x0900's step.
        {"a crowd still sending", 3, 0, false, false},
        {"a crowd of single PCRs", 1, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Feed feed;
        for (uint64_t step = 0; step < c.crowdPcrs; ++step)
            for (uint16_t i = 0; i < 64; ++i)
                feed.pcr(uint16_t(0x0100 + i), step * 40 * kTicksPerMs);
        feed.skip(c.crowdSilentPackets);
        feed.pcr(0x0900, 0);
        EXPECT_EQ(feed.candidates.find(0x0900) != nullptr, c.followedAtFirst);
        feed.skip(30);
        feed.pcr(0x0900, 40 * kTicksPerMs);
        const PcrTimeline* followed = feed.candidates.find(0x0900);
        ASSERT_EQ(followed != nullptr, c.followedAtSecond);
        if (followed != nullptr) {
            EXPECT_EQ(followed->soundSteps(), 1u);
            EXPECT_EQ(followed->soundBytes(), 31 * kPacket);
        }
        EXPECT_EQ(feed.candidates.size(), ClockCandidates::kMaxCandidates);
    }
}

// More PCR PIDs than places, each sending a sound PCR every 40 ms in turn: a place never changes
// hands between equal claims, so the PIDs that hold one get their next PCRs. The PID a PMT names is
// chosen once the PCRs of the first PID (0x0100) cover the stream the clock waits for, every PCR it
// got a sound step, whether it holds a place from its first or wins one once named (its time line
// then starts at the PCR before), and without one the candidates still get their sound steps; the
// places and the PCRs kept stay bounded.
TEST(ClockCandidates, PidsSendingInTurnStarveNoneOfTheirNextPcr)
{
    struct Case {
        size_t pids;
        uint64_t packetsPer40ms;
        std::optional<uint16_t> named;
        size_t rounds;  // at most, until the named PID is chosen, or fed without one
    };
    const Case cases[] = {
        {65, 100, 0x0100, 1000},          {100, 120, 0x0100, 1000}, {1000, 1080, 0x0100, 1000},
        {1000, 1080, 0x0100 + 500, 1000},  // without a place until named: its next PCR wins one
        {65, 100, std::nullopt, 10},     {1000, 1040, std::nullopt, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pids);
        SCOPED_TRACE(c.named.value_or(0));
        Feed feed;
        // The last case of a named PID: the PMT comes after its first round.
        if (c.named && *c.named == 0x0100)
            feed.named = {*c.named};
        size_t rounds = 0;
        for (; rounds < c.rounds && !feed.chosen; ++rounds) {
            if (rounds == 1 && c.named)
                feed.named = {*c.named};
            feed.inTurn(c.pids, 1, c.packetsPer40ms);
            ASSERT_LE(feed.candidates.size(), ClockCandidates::kMaxCandidates);
        }
        if (c.named) {
            EXPECT_EQ(feed.chosen, c.named);
            // At 0x0100's PCR of the round that covers the wait, the first of the round.
            const uint64_t roundBytes = c.packetsPer40ms * kPacket;
            EXPECT_EQ(rounds - 1, (ClockCandidates::kChoiceWaitBytes + roundBytes - 1) / roundBytes);
            const PcrTimeline* chosen = feed.candidates.find(*c.named);
            ASSERT_NE(chosen, nullptr);
            EXPECT_EQ(chosen->soundSteps(), *c.named == 0x0100 ? rounds - 1 : rounds - 2) << "every PCR it got";
            continue;
        }
        EXPECT_EQ(feed.chosen, std::nullopt);
        EXPECT_EQ(feed.timed(c.pids), ClockCandidates::kMaxCandidates);
        ASSERT_NE(feed.candidates.best(), nullptr);
        EXPECT_EQ(feed.candidates.best()->pid(), 0x0100);
        for (size_t i = 0; i < c.pids; ++i) {
            if (const PcrTimeline* timeline = feed.candidates.find(uint16_t(0x0100 + i))) {
                EXPECT_LE(timeline->keptCount(), ClockCandidates::kMaxCandidatePcrs);
            }
        }
    }
}

// A crowd of stray PIDs over the stream's first 0.46 s (5 PCRs each, a round of them every 100
// packets, their clocks at another speed than the stream's) against a PID with a PCR every 20
// packets from packet 600 on. When a PMT names that PID, the crowd, which no PMT names, has no say:
// the named PID times the stream from its first sound step, however many strays there are and
// whatever their speed. When no PMT names it either, the crowd weighs as one PID, and over no
// stream it shares with the PID it outvotes nothing (nor is it outvoted): the PID times the stream
// from its first PCR with more sound steps than any stray (its fifth step, at packet 700), at the
// first vote from then on (a vote of many voters comes at most once in a packet a pair of them,
// ClockCandidates::kVotePairBytes: for 63 strays the one after packet 1080 comes at packet 1140).
// Either way it is chosen at its first PCR that covers the stream the clock waits for, not before.
TEST(ClockCandidates, ACrowdOverOneStretchWeighsThatStretchOnceAndHasNoSayAgainstANamedPid)
{
    constexpr uint64_t kTicksPerPacket = kTicksPerMs;  // 1,000 packets a second
    struct Case {
        size_t strays;
        double speed;
        bool named;
        uint64_t timesFrom;  // the packet of its first PCR ranked first
    };
    const Case cases[] = {
        {100, 0.5, true, 620},  {64, 0.5, true, 620},    {64, 0.45, true, 620},
        {64, 2.0, true, 620},   {1000, 0.5, true, 620},  {63, 0.5, false, 600 + 27 * 20},
        {63, 2.0, false, 600 + 27 * 20}, {10, 0.5, false, 700},
    };
    // Its first PCR in a packet past the wait from packet 600.
    const uint64_t waitPackets = ClockCandidates::kChoiceWaitBytes / kPacket;
    const uint64_t chosenAt = 600 + (waitPackets + 19) / 20 * 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.strays) + " strays at " + std::to_string(c.speed) + (c.named ? ", named" : ""));
        Feed feed;
        if (c.named)
            feed.named = {0x01F0};
        // A PCR of the PID in packet n.
        const auto at = [&feed](uint64_t n, uint16_t pid, uint64_t pcr) {
            feed.position = (n - 1) * kPacket;
            return feed.pcr(pid, pcr);
        };
        const size_t perRound = std::min<size_t>(c.strays, 100);
        for (uint64_t round = 0; round < 5; ++round)
            for (size_t i = 0; i < perRound; ++i) {
                const uint64_t n = round * 100 + i + 1;
                at(n, uint16_t(0x1000 + i), uint64_t(c.speed * double(n * kTicksPerPacket)));
            }
        uint64_t timesFrom = 0;
        for (uint64_t n = 600; n <= chosenAt + 20 && !feed.chosen; n += 20) {
            EXPECT_EQ(at(n, 0x01F0, n * kTicksPerPacket), n == chosenAt) << n;
            const PcrTimeline* first = feed.candidates.best();
            if (timesFrom == 0 && first != nullptr && first->pid() == 0x01F0)
                timesFrom = n;
        }
        EXPECT_EQ(timesFrom, c.timesFrom);
        EXPECT_EQ(feed.chosen, std::optional<uint16_t>(0x01F0));
        EXPECT_EQ(feed.candidates.best()->pid(), 0x01F0);
    }
}

// A PID's sound steps cover the stream in stretches, broken by steps that are no sound step (a
// jump, a signalled discontinuity): at most PcrTimeline::kMaxStretches are kept; past them the two
// with the least stream between them (the first such pair) become one, which keeps the bytes and
// the steps both covered and never the stream between them. So a PID weighs all its sound steps
// covered, however often it broke, and nothing more.
TEST(ClockCandidates, TheStreamAPidCoversIsKeptInBoundedStretches)
{
    struct Run {
        size_t steps;            // sound steps of 10 packets
        uint64_t breakBefore;    // packets of the signalled discontinuity before it
    };
    const auto runs = [](size_t count, size_t steps, std::vector<Run> after = {}) {
        std::vector<Run> out(count, Run{steps, 10});
        out.insert(out.end(), after.begin(), after.end());
        return out;
    };
    struct Case {
        const char* name;
        std::vector<Run> runs;
        size_t stretches;  // kept
        uint64_t covered;  // packets
        size_t joined;     // a stretch whose span is given (in packets)
        uint64_t joinedSpan;
    };
    const size_t kept = PcrTimeline::kMaxStretches;
    std::vector<Run> closerInTheMiddle = runs(kept + 1, 3);
    closerInTheMiddle[5].breakBefore = 5;
    const Case cases[] = {
        {"no break", runs(1, 3), 1, 30, 0, 30},
        {"one break", runs(2, 3), 2, 60, 1, 30},
        {"as many as are kept", runs(kept, 3), kept, 240, 0, 30},
        {"one more: the first two join", runs(kept + 1, 3), kept, 270, 0, 70},
        {"the two closest join", closerInTheMiddle, kept, 270, 4, 65},
        {"broken a hundred times: none of what it covered is lost", runs(100, 1), kept, 1000, kept - 1, 10},
        {"a run after as many short ones grows", runs(kept, 1, {{20, 10}}), kept, 80 + 200, kept - 1, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PcrTimeline timeline(0x0100, ClockCandidates::kMaxCandidatePcrs);
        uint64_t position = 0;
        uint64_t pcr = 0;
        timeline.onPcr(position, pcr, false);
        for (size_t run = 0; run < c.runs.size(); ++run) {
            if (run != 0)
                timeline.onPcr(position += c.runs[run].breakBefore * kPacket, pcr += 10 * kTicksPerMs, true);
            for (size_t step = 0; step < c.runs[run].steps; ++step)
                timeline.onPcr(position += 10 * kPacket, pcr += 10 * kTicksPerMs, false);
        }
        ASSERT_EQ(timeline.stretches().size(), c.stretches);
        uint64_t covered = 0;
        uint64_t steps = 0;
        for (const PcrTimeline::Stretch& s : timeline.stretches()) {
            covered += s.covered;
            steps += s.steps;
        }
        EXPECT_EQ(covered, c.covered * kPacket);
        EXPECT_EQ(covered, timeline.soundBytes());
        EXPECT_EQ(steps * 10, c.covered) << "10 packets a step";
        EXPECT_EQ(steps, timeline.soundSteps());
        const PcrTimeline::Stretch& joined = timeline.stretches()[c.joined];
        EXPECT_EQ(joined.to - joined.from, c.joinedSpan * kPacket);
    }
}

// The candidates that time the stream until the choice, ranked: the named PID the names would
// choose now (not outvoted, more than one sound step, its second sound step past its name first);
// else those not outvoted first, then those outvoted, then those without a say (PIDs nobody names
// where a named one has a sound step), then the most sound steps, the most bytes they cover, the
// lowest PID; a candidate without a sound step is not ranked.
TEST(ClockCandidates, TheRankingOfTheCandidatesThatTimeTheStream)
{
    struct Pid {
        uint16_t pid;
        int steps;
        uint64_t packetsPer40ms;
        bool named = false;
        uint64_t fromPacket = 0;  // its first PCR; 0: after the last of the PID before
        uint32_t programs = 1;    // named: the programs whose PMTs name it now (0: none any more)
    };
    struct Case {
        const char* name;
        std::vector<Pid> pids;  // fed one after the other
        std::optional<uint16_t> first;
    };
    const Case cases[] = {
        {"none with a sound step", {{0x0100, 0, 100}}, std::nullopt},
        {"the most sound steps", {{0x0100, 2, 100}, {0x0200, 3, 100}}, 0x0200},
        {"then the most bytes", {{0x0100, 2, 100}, {0x0200, 2, 150}}, 0x0200},
        {"then the lowest PID", {{0x0300, 2, 100}, {0x0200, 2, 100}}, 0x0200},
        // Three times the bytes of the two others for the same time, over the stream they cover in
        // turn and more: fewer steps than theirs over the stream it shares with them, outvoted
        // whatever its steps.
        {"not outvoted", {{0x0100, 4, 100}, {0x0200, 4, 100}, {0x0300, 5, 300, false, 50}}, 0x0100},
        // Over no stream the two others cover: neither side outvotes the other.
        {"over stream of its own", {{0x0100, 4, 100}, {0x0200, 4, 100}, {0x0300, 5, 30}}, 0x0300},
        {"a named PID before those nobody names", {{0x0100, 4, 100}, {0x0200, 1, 100, true}}, 0x0200},
        {"the named PID the names would choose first", {{0x0200, 2, 100, true}, {0x0100, 4, 100, true}}, 0x0200},
        // Named first, but no program's PMT names it any more: a PID nobody names.
        {"a PID no program names any more after the one a program names",
         {{0x0200, 2, 100, true, 0, 0}, {0x0100, 4, 100, true}},
         0x0100},
        {"named PIDs that agree before the one that does not",
         {{0x0100, 3, 30, true}, {0x0200, 2, 100, true}, {0x0300, 2, 100, true}},
         0x0200},
        // Rates three and ten times apart: each disagrees with the rest, and they with each other,
        // so no side outvotes any: a dispute, which the names settle, not the sound steps.
        {"three named PIDs that each disagree with the rest: the one the names would choose first",
         {{0x0100, 2, 100, true}, {0x0200, 3, 300, true}, {0x0300, 2, 30, true}, {0x0400, 4, 100}},
         0x0100},
        {"two named PIDs that agree among three that each disagree with the rest",
         {{0x0100, 2, 100, true}, {0x0200, 3, 300, true}, {0x0300, 2, 30, true}, {0x0500, 2, 10, true},
          {0x0400, 4, 10, true}},
         0x0500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<uint16_t, uint32_t> named;  // the programs naming each
        for (const Pid& p : c.pids)
            if (p.named)
                named[p.pid] = p.programs;
        ClockCandidates candidates([&named](uint16_t pid) {
            const auto found = named.find(pid);
            return found != named.end() ? std::optional<PcrPidNaming>(PcrPidNaming{0, found->second}) : std::nullopt;
        });
        struct Pcr {
            uint64_t position;
            uint16_t pid;
            uint64_t pcr;
        };
        std::vector<Pcr> pcrs;
        uint64_t last = 0;  // the packet of the last PCR of the PID before
        for (const Pid& p : c.pids) {
            const uint64_t from = p.fromPacket != 0 ? p.fromPacket : last + p.packetsPer40ms;
            for (int k = 0; k <= p.steps; ++k)
                pcrs.push_back({(from + uint64_t(k) * p.packetsPer40ms) * kPacket, p.pid, uint64_t(k) * 40 * kTicksPerMs});
            last = from + uint64_t(p.steps) * p.packetsPer40ms;
        }
        std::stable_sort(pcrs.begin(), pcrs.end(), [](const Pcr& a, const Pcr& b) { return a.position < b.position; });
        for (const Pcr& pcr : pcrs)
            candidates.onPcr(pcr.position, pcr.pid, pcr.pcr, false);
        const PcrTimeline* first = candidates.best();
        EXPECT_EQ(first != nullptr ? std::optional<uint16_t>(first->pid()) : std::nullopt, c.first);
    }
}

// More named PCR PIDs than places, each sending a sound PCR every 40 ms in turn, the PMTs naming
// them all from the start: 64 hold places, every other one is followed on a light time line of its
// own (its PCRs and stretches bounded), and each is held to the clock that times the stream: the
// one whose clock runs 1.5 times fast (among the first or beyond the places) disagrees, and only
// it. A named candidate that stops sending loses its place to a named PID without one, and its
// time line goes on as a light one: it is still held, with the PCRs it sent.
TEST(ClockCandidates, NamedPidsPastThePlacesAreFollowedOnLightTimeLinesAndHeldToTheClock)
{
    struct Case {
        size_t pids;
        size_t fast;           // the one whose clock runs 1.5 times fast (0x0100 + fast)
        size_t stopsAfter;     // the rounds 0x0101 sends (0: all of them)
        size_t rounds = 40;    // within the choice's wait
    };
    const Case cases[] = {
        {100, 90, 0}, {100, 10, 0}, {1000, 999, 0}, {7900, 7000, 0, 8}, {100, 90, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pids) + " PIDs, fast " + std::to_string(c.fast) + ", stops after " +
                     std::to_string(c.stopsAfter));
        Feed feed;
        for (size_t i = 0; i < c.pids; ++i)
            feed.named.insert(uint16_t(0x0100 + i));
        const uint64_t packetsPer40ms = c.pids + 20;
        const uint64_t ticksPerPacket = 40 * kTicksPerMs / packetsPer40ms;
        for (size_t round = 0; round < c.rounds; ++round) {
            const uint64_t start = feed.position;
            for (size_t i = 0; i < c.pids; ++i) {
                if (i == 1 && c.stopsAfter != 0 && round >= c.stopsAfter) {
                    feed.skip(1);
                    continue;
                }
                const uint64_t ticks = feed.position / kPacket * ticksPerPacket + ticksPerPacket;
                feed.pcr(uint16_t(0x0100 + i), i == c.fast ? ticks * 3 / 2 : ticks);
            }
            feed.position = start + packetsPer40ms * kPacket;
        }
        ASSERT_EQ(feed.chosen, std::nullopt);
        EXPECT_EQ(feed.candidates.size(), ClockCandidates::kMaxCandidates);
        size_t lights = 0;
        for (size_t i = 0; i < c.pids; ++i) {
            const uint16_t pid = uint16_t(0x0100 + i);
            const PcrTimeline* light = feed.candidates.findLight(pid);
            EXPECT_EQ(feed.candidates.find(pid) == nullptr, light != nullptr) << pid;
            if (light == nullptr)
                continue;
            ++lights;
            EXPECT_LE(light->keptCount(), ClockCandidates::kMaxLightPcrs) << pid;
            EXPECT_LE(light->stretches().size(), PcrTimeline::kMaxStretches) << pid;
        }
        EXPECT_EQ(lights, c.pids - ClockCandidates::kMaxCandidates);
        if (c.stopsAfter != 0) {
            const PcrTimeline* stopped = feed.candidates.findLight(0x0101);
            ASSERT_NE(stopped, nullptr) << "lost its place, still followed";
            EXPECT_EQ(stopped->soundSteps(), c.stopsAfter - 1);
        }
        ASSERT_NE(feed.candidates.best(), nullptr);
        const NamedClocks named = feed.candidates.namedClocks(*feed.candidates.best());
        EXPECT_FALSE(named.timingOutvoted);
        ASSERT_EQ(named.clocks.size(), c.pids);
        for (const NamedClock& clock : named.clocks)
            EXPECT_EQ(clock.agrees, clock.pid != 0x0100 + c.fast) << clock.pid;
    }
}

}  // namespace clockcandidates
}  // namespace orv
