/*
 * Generates transport streams with very many regions, sections, programs, PMTs or PCR PIDs,
 * returned as bytes, handed to a sink or written to a path. Each stream grows in a TsBuilder,
 * which keeps the packet count and the continuity counter of each PID; where PCRs are sent, they
 * come from that count or from a loop counter, not from real time. sectionFlood carries the floods
 * of SDT, BAT and EIT sections, and listedPmtRounds the rounds of PATs and PMTs that listedPmts
 * and listedPmtsOf ask for. Long streams are made in pieces, one builder each, and the counters
 * have to pass from builder to builder in order, or each join would look like lost packets.
 */
#include "support/HostileStreams.h"

#include <algorithm>
#include <array>
#include <fstream>

#include "engine/core/sicache/EitLeftOut.h"
#include "support/SectionBuilder.h"
#include "support/SubtitleSegmentBuilders.h"
#include "support/TsBuilder.h"

namespace orv::test {

namespace {

constexpr uint16_t kProgram = 1;
constexpr uint16_t kPmtPid = 0x0020;
constexpr uint16_t kPage = 1;
constexpr uint16_t kWidth = 1920;
constexpr uint16_t kHeight = 1080;
// Codes for a region's depth, not numbers of bits: 1, 2 and 3 stand for 2, 4 and 8 bits per pixel.
constexpr uint8_t kTwoBit = 1;
constexpr uint8_t kFourBit = 2;
constexpr uint8_t kEightBit = 3;
// Page states. In these streams the first display set of a PID is an acquisition point and brings
// the regions; the ones after it are normal cases that rely on those regions.
constexpr uint8_t kAcquisitionPoint = 1;
constexpr uint8_t kNormalCase = 0;
// Ten seconds at 90 kHz, so successive display sets are due at 10, 12, 14 and 16 seconds.
constexpr uint64_t kFirstPts = 900000;
constexpr uint64_t kDisplaySetStep = 180000;  // two seconds of 90 kHz ticks

// subtitling_descriptor (tag 0x59): one entry per count, "eng", type 0x10 (normal, no aspect
// ratio), both pages kPage.
Bytes subtitlingDescriptor(int entries)
{
    // An entry takes 8 bytes: three of language, one of type and two page ids of two bytes each.
    // Three entries make a body of 24 bytes.
    Bytes body;
    for (int i = 0; i < entries; ++i) {
        body.insert(body.end(), {'e', 'n', 'g', 0x10});
        appendU16(body, kPage);
        appendU16(body, kPage);
    }
    return descriptor(0x59, body);
}

// PAT and PMT of program 1: one private-data stream (stream_type 0x06) per PID, each with a
// subtitling descriptor of its entries.
void programTables(TsBuilder& ts, const std::vector<std::pair<uint16_t, int>>& pidsAndEntries)
{
    std::vector<PmtStream> streams;
    for (const auto& [pid, entries] : pidsAndEntries)
        streams.push_back({0x06, pid, subtitlingDescriptor(entries)});
    ts.section(0x0000, pat(1, {{kProgram, kPmtPid}}));
    // The first PID of the list is also named as the PCR PID, so the list must not be empty.
    ts.section(kPmtPid, pmt(kProgram, pidsAndEntries.front().first, {}, streams));
}

// Sends a display set as one PES packet of stream_id 0xBD (private_stream_1), with one PTS for all
// its segments. Callers put the page composition first and leave out the end segment, which is
// added here to a copy of their list.
void displaySet(TsBuilder& ts, uint16_t pid, uint64_t pts, const std::vector<Bytes>& segments)
{
    std::vector<Bytes> all = segments;
    all.push_back(segmentBytes(0x80, kPage, {}));  // end of display set
    ts.pes(pid, pesBytes(0xBD, pts, subtitlePayload(all)));
}

// A few pixels of a 2-bit code string on the object's first line: enough to draw into a region.
Bytes objectSegment(uint16_t objectId, uint8_t version)
{
    return segmentBytes(0x13, kPage, odsBody(objectId, version, twoBitPixels({1, 2, 3, 1, 2, 3, 1, 2}), {}));
}

// An object that covers a whole region of kWidth x kHeight: every line of the top field one 2-bit
// code string of long runs (run_length_29-284, EN 300 743 7.2.5.2) and an end of object line; the
// bottom field repeats the top field's data (its length is 0). Every pixel of the region is drawn.
Bytes fullObjectSegment(uint16_t objectId, uint8_t version)
{
    BitWriter w;
    // 540 lines of 17 bytes: one for the code string's type, 14 of runs, one for the end of the
    // string and one for the end of the line. That makes 9,180 bytes of pixel data.
    for (unsigned line = 0; line < kHeight / 2u; ++line) {
        w.put(0x10, 8);  // 2-bit/pixel code string
        // 1,920 pixels make six runs of 284 and one of 216. The last run must keep at least 29
        // pixels, because its length is written as run - 29 in eight bits; a kWidth that leaves 1
        // to 28 pixels over would make that subtraction wrap.
        for (unsigned left = kWidth; left > 0;) {
            const unsigned run = std::min(left, 284u);
            // A run takes 16 bits, so the byte that ends the string starts on a byte boundary. The
            // pixel value goes through 1, 2 and 3 from line to line and is never 0.
            w.put(0, 2).put(0, 1).put(0, 1).put(3, 2).put(run - 29, 8).put(1 + line % 3, 2);
            left -= run;
        }
        w.put(0, 8);     // end of string and stuffing
        w.put(0xF0, 8);  // end of object line
    }
    return segmentBytes(0x13, kPage, odsBody(objectId, version, w.bytes(), {}));
}

// A page composition in state, listing regions 0 to count - 1.
Bytes pageSegment(uint8_t version, uint8_t state, int count)
{
    // The regions are all placed at 0, 0 and lie on top of each other. A region id is one byte, so
    // 256 is the largest count that still gives each region its own id.
    std::vector<RegionPlacement> regions;
    for (int r = 0; r < count; ++r)
        regions.push_back({uint8_t(r), 0, 0});
    return segmentBytes(0x10, kPage, pcsBody(version, state, regions));
}

// The region is kWidth x kHeight whatever its depth: 2,073,600 pixels, at 8 bits as many bytes.
// The placements only name objects by id; their pixels come in object segments of the same id.
Bytes regionSegment(uint8_t regionId, uint8_t depthCode, const std::vector<ObjectPlacement>& objects)
{
    return segmentBytes(0x11, kPage, rcsBody(regionId, 0, kWidth, kHeight, depthCode, 0, objects));
}

// One page of 256 full-size regions, half of them 4-bit and half 8-bit, that all place object 1.
// The first display set covers them with the full object; the three after it send just the page
// and a new version of object 1, so one short object concerns all 256 regions.
NamedStream twoHundredFiftySixRegions()
{
    constexpr uint16_t kPid = 0x0100;
    TsBuilder ts;
    programTables(ts, {{kPid, 1}});
    std::vector<Bytes> first = {pageSegment(0, kAcquisitionPoint, 256)};
    for (int r = 0; r < 256; ++r)
        first.push_back(regionSegment(uint8_t(r), r % 2 == 0 ? kFourBit : kEightBit, {{1, 0, 0}}));
    first.push_back(fullObjectSegment(1, 0));
    displaySet(ts, kPid, kFirstPts, first);
    for (uint8_t version = 1; version < 4; ++version)
        displaySet(ts, kPid, kFirstPts + version * kDisplaySetStep,
                   {pageSegment(version, kNormalCase, 256), objectSegment(1, version)});
    return {"subtitle-256-regions.ts", ts.bytes()};
}

// One display set in which 16 regions each place objects 1 to 8, followed by 200 object segments.
// These go round the eight ids, 25 times each, so a decoder that draws each segment wherever its
// object is placed draws 200 * 16 = 3,200 times.
NamedStream twoHundredObjects()
{
    constexpr uint16_t kPid = 0x0100;
    TsBuilder ts;
    programTables(ts, {{kPid, 1}});
    std::vector<Bytes> segments = {pageSegment(0, kAcquisitionPoint, 16)};
    for (int r = 0; r < 16; ++r) {
        std::vector<ObjectPlacement> objects;
        // Objects stand 16 pixels apart, at x = 16 to 128, and are eight pixels wide, so they do
        // not overlap within a region.
        for (uint16_t id = 1; id <= 8; ++id)
            objects.push_back({id, uint16_t(id * 16), uint16_t(r)});
        segments.push_back(regionSegment(uint8_t(r), kTwoBit, objects));
    }
    for (int i = 0; i < 200; ++i)
        segments.push_back(objectSegment(uint16_t(1 + i % 8), 0));
    displaySet(ts, kPid, kFirstPts, segments);
    return {"subtitle-200-objects.ts", ts.bytes()};
}

// Eight subtitle PIDs, 0x0101 to 0x0108, each with a page of 32 full-size regions: eight of 4 bits
// and 24 of 8 bits. That is 256 regions again, now spread over PIDs.
NamedStream eightPids()
{
    constexpr int kPids = 8;
    constexpr int kRegions = 32;
    TsBuilder ts;
    std::vector<std::pair<uint16_t, int>> pids;
    // The first PID gets three entries in its descriptor, all with the same pages, so eight PIDs
    // are listed as ten subtitle services.
    for (int i = 0; i < kPids; ++i)
        pids.emplace_back(uint16_t(0x0101 + i), i == 0 ? 3 : 1);
    programTables(ts, pids);
    // Versions are the outer loop, so all eight PIDs get their first display set before any gets
    // its second, and their pages exist side by side.
    for (uint8_t version = 0; version < 3; ++version) {
        for (const auto& [pid, entries] : pids) {
            std::vector<Bytes> segments = {pageSegment(version, version == 0 ? kAcquisitionPoint : kNormalCase, kRegions)};
            if (version == 0) {
                for (int r = 0; r < kRegions; ++r)
                    segments.push_back(regionSegment(uint8_t(r), r < 8 ? kFourBit : kEightBit, {{1, 0, 0}}));
            }
            segments.push_back(version == 0 ? fullObjectSegment(1, version) : objectSegment(1, version));
            displaySet(ts, pid, kFirstPts + version * kDisplaySetStep, segments);
        }
    }
    return {"subtitle-8-pids.ts", ts.bytes()};
}

}  // namespace

std::vector<NamedStream> hostileSubtitleStreams()
{
    return {twoHundredFiftySixRegions(), twoHundredObjects(), eightPids()};
}

namespace {

// Sections on one PID made by section(i) for i from 0 to count - 1, with the PAT, the PMT of
// program 1 and a PCR (at 10 Mbit/s of such sections) before every 2,000 of them, so that the
// stream has a clock and a program; packed: the sections follow each other without gap.
template <class MakeSection>
std::vector<uint8_t> sectionFlood(uint16_t pid, size_t count, MakeSection section, bool packed = false)
{
    constexpr uint16_t kPcrPid = 0x0100;
    constexpr size_t kTablesEvery = 2000;
    TsBuilder ts;
    uint64_t pcr = 0;
    size_t packetsBefore = 0;
    for (size_t i = 0; i < count; ++i) {
        // This holds for i = 0 too, so the tables and a PCR of 0 open the stream. If each section
        // fits one packet, 2,003 packets lie between two PCRs (2,000 sections, PAT, PMT and PCR):
        // 2,003 * 1,504 bits * 2.7 = 8,133,782 ticks, about 0.3 seconds.
        if (i % kTablesEvery == 0) {
            // 27 MHz ticks of the packets since the last PCR at 10 Mbit/s.
            pcr += uint64_t(ts.packetCount() - packetsBefore) * 188 * 8 * 27 / 10;
            packetsBefore = ts.packetCount();
            ts.section(0x0000, pat(1, {{kProgram, kPmtPid}}));
            ts.section(kPmtPid, pmt(kProgram, kPcrPid, {}, {}));
            ts.pcrPacket(kPcrPid, pcr);
        }
        ts.sections(pid, {section(i)}, packed);
    }
    return ts.bytes();
}

}  // namespace

std::vector<uint8_t> eitServiceFlood(size_t services)
{
    // The low 16 bits of i are the service id and the higher bits move the transport stream id, so
    // no service repeats when the first id runs out: i = 65,536 is service 0 of transport stream
    // 0x1001. Each section has no events.
    return sectionFlood(0x0012, services, [](size_t i) {
        return eit(0x4F, uint16_t(i), uint16_t(0x1000 + (i >> 16)), 0x0001, {});
    });
}

std::vector<uint8_t> sdtOtherFlood(size_t transportStreams, size_t servicesEach)
{
    return sectionFlood(0x0011, transportStreams, [servicesEach](size_t i) {
        std::vector<SdtService> services;
        for (size_t s = 0; s < servicesEach; ++s) {
            const std::string name = "Service " + std::to_string(i) + "." + std::to_string(s);
            services.push_back({uint16_t(s + 1), true, true, 4, false, serviceDescriptor(0x01, "Provider", name)});
        }
        // i + 2 stays clear of transport stream 1, which the PAT names as this stream's own. The
        // id has 16 bits, so beyond 65,534 transport streams it wraps. The service ids start again
        // at 1 in each transport stream.
        return sdt(false, uint16_t(i + 2), 0x0001, services);
    });
}

std::vector<uint8_t> sdtOfManyServices(size_t sections, size_t servicesEach, size_t versions)
{
    // section_number is one byte, so a table has at most 256 sections. The lower bound keeps the
    // divisions by sections below valid.
    sections = std::clamp<size_t>(sections, 1, 256);
    return sectionFlood(0x0011, sections * versions, [=](size_t i) {
        const size_t section = i % sections;
        std::vector<SdtService> services;
        // 256 sections of 256 services use each id from 0 to 65,535 once; beyond that the 16-bit
        // ids repeat.
        for (size_t s = 0; s < servicesEach; ++s)
            services.push_back({uint16_t(section * servicesEach + s), true, true});
        SectionHeader header;
        // The version rises after each full pass over the sections and returns to 0 after 31. With
        // 256 sections, i = 300 is section 44 of version 1.
        header.version = uint8_t((i / sections) % 32);
        header.sectionNumber = uint8_t(section);
        header.lastSectionNumber = uint8_t(sections - 1);
        return sdt(true, 0x0001, 0x0001, services, header);
    });
}

std::vector<uint8_t> patOfManyPrograms(size_t sections, size_t programsEach, size_t versions, size_t pmtPids)
{
    constexpr uint16_t kPcrPid = 0x1FF0;
    constexpr size_t kPcrEvery = 2000;
    // Used as a divisor below, so it must be at least 1.
    pmtPids = std::clamp<size_t>(pmtPids, 1, kManyPmtPids);
    sections = std::clamp<size_t>(sections, 1, 256);
    // 253 is what a PAT section can hold: 8 bytes of header, 253 entries of 4 bytes and 4 bytes of
    // CRC are 1,024 bytes.
    programsEach = std::clamp<size_t>(programsEach, 1, 253);
    const size_t programs = sections * programsEach;
    TsBuilder ts;
    uint64_t pcr = 0;
    size_t packetsBefore = 0;
    for (size_t i = 0; i < sections * versions; ++i) {
        if (i % kPcrEvery == 0) {
            // 27 MHz ticks of the packets since the last PCR at 10 Mbit/s.
            pcr += uint64_t(ts.packetCount() - packetsBefore) * 188 * 8 * 27 / 10;
            packetsBefore = ts.packetCount();
            ts.pcrPacket(kPcrPid, pcr);
        }
        const size_t version = i / sections;
        const size_t section = i % sections;
        std::vector<PatEntry> entries;
        // A version starts a quarter of the programs further on than the one before. With 256 *
        // 253 = 64,768 programs the step is 16,192: version 0 covers n from 0 to 64,767, version 1
        // from 16,192 to 80,959. Program numbers run from 1 to 65,535 and then start again, which
        // keeps 0, the network's entry, out of the table.
        for (size_t e = 0; e < programsEach; ++e) {
            // Program n keeps its PID in every version; each version lists the next `programs` of them.
            const size_t n = version * (programs / 4) + section * programsEach + e;
            entries.push_back({uint16_t(1 + n % 0xFFFF), uint16_t(0x0020 + n % pmtPids)});
        }
        SectionHeader header;
        header.version = uint8_t(version % 32);
        header.sectionNumber = uint8_t(section);
        header.lastSectionNumber = uint8_t(sections - 1);
        ts.section(0x0000, pat(0x0001, entries, header));
    }
    return ts.bytes();
}

std::vector<uint8_t> listedPmt(uint16_t programNumber, size_t pmtBytes)
{
    constexpr uint16_t kPcrPid = 0x1FF0;
    // The size without stuffing: 12 bytes of section header, 5 of the stream's entry, 6 of its two
    // descriptors and 4 of CRC. The requested size is clamped before this is subtracted, so a
    // smaller request gives 27 bytes instead of wrapping; a request for 1,024 adds 997 bytes of
    // stuffing.
    constexpr size_t kSmallest = 27;
    constexpr size_t kLargest = 1024;  // section_length at most 1,021
    // Stuffing descriptors fill program_info.
    const Bytes programInfo = stuffingDescriptors(std::clamp(pmtBytes, kSmallest, kLargest) - kSmallest);
    const Bytes streamDescriptors =
        concat({descriptor(0x52, Bytes{uint8_t(programNumber)}), descriptor(0x06, Bytes{0x01})});
    return pmt(programNumber, kPcrPid, programInfo,
               {{0x02, uint16_t(0x1F00 + programNumber % 64), streamDescriptors}});
}

std::vector<uint8_t> listedPmts(size_t programs, size_t pmtPids, size_t rounds, size_t pmtBytes, uint64_t roundMs)
{
    return listedPmtsOf(programs, pmtPids, rounds,
                        [pmtBytes](uint16_t programNumber) { return listedPmt(programNumber, pmtBytes); }, roundMs);
}

namespace {

// A stream made one piece at a time (a round, a version) and handed on piece by piece, each PID's
// continuity and the packet count going on from the last piece.
class StreamInPieces {
public:
    // The builder of the next piece, its continuity counters going on from the last piece's.
    TsBuilder next() const
    {
        TsBuilder ts;
        // A counter of 0 needs no skip, since that is where a fresh builder starts.
        for (uint16_t pid = 0; pid < 8192; ++pid)
            if (counters_[pid] != 0)
                ts.skipContinuity(pid, counters_[pid]);
        return ts;
    }
    // Packets of the pieces before.
    uint64_t packets() const { return packets_; }
    // The piece is made: its bytes to sink, and the next one goes on from it.
    void done(const TsBuilder& ts, const std::function<void(const std::vector<uint8_t>&)>& sink)
    {
        // done() has to run once per piece, before the following next(), which reads these
        // counters. PIDs the piece did not use keep their values, because next() already put them
        // into the builder.
        for (uint16_t pid = 0; pid < 8192; ++pid)
            counters_[pid] = ts.nextCounter(pid);
        packets_ += ts.packetCount();
        sink(ts.bytes());
    }

private:
    // The continuity counter of the next packet of each PID, indexed by the 13-bit PID.
    std::array<uint8_t, 8192> counters_{};
    uint64_t packets_ = 0;
};

// The sections of a PAT version (transport_stream_id 1) listing programs first to last, each on
// PMT PID 0x0020 + (program_number - 1) mod pmtPids: as few sections as the programs need (253 to
// a section at most), filled evenly.
std::vector<Bytes> patOfRound(const PmtRound& round, size_t pmtPids)
{
    std::vector<PatEntry> entries;
    // The 32-bit counter lets the loop end when round.last is 65,535; a 16-bit one would wrap to 0
    // and go on forever.
    for (uint32_t program = round.first; program <= round.last; ++program)
        entries.push_back({uint16_t(program), uint16_t(0x0020 + (program - 1) % pmtPids)});
    const size_t programs = entries.size();
    // Both divisions round up: 300 programs need two sections and get 150 in each, not 253 and 47.
    // section_number is one byte, so a round should list at most 256 * 253 = 64,768 programs.
    const size_t sectionCount = (programs + 252) / 253;
    const size_t perSection = (programs + sectionCount - 1) / sectionCount;
    std::vector<Bytes> sections;
    for (size_t first = 0; first < programs; first += perSection) {
        SectionHeader header;
        header.version = round.version;
        header.sectionNumber = uint8_t(sections.size());
        header.lastSectionNumber = uint8_t(sectionCount - 1);
        const auto from = entries.begin() + std::ptrdiff_t(first);
        sections.push_back(pat(0x0001, {from, from + std::ptrdiff_t(std::min(perSection, programs - first))}, header));
    }
    return sections;
}

}  // namespace

void listedPmtRounds(std::vector<PmtRound> rounds, size_t pmtPids,
                     const std::function<std::vector<uint8_t>(uint16_t programNumber)>& pmtOf, uint64_t roundMs,
                     const std::function<void(const std::vector<uint8_t>&)>& sink)
{
    constexpr uint16_t kPcrPid = 0x1FF0;
    constexpr uint64_t kPcrEveryMs = 40;
    // Without rounds the sink is not called at all.
    if (rounds.empty())
        return;
    pmtPids = std::clamp<size_t>(pmtPids, 1, kManyPmtPids);
    for (PmtRound& round : rounds) {
        // Program 0 in a PAT names the network PID, not a program, so a round starts at 1 or
        // later. A round whose last lies before its first becomes a round of one program.
        round.first = std::max<uint16_t>(round.first, 1);
        round.last = std::max(round.last, round.first);
    }
    // The first round's packets time the packets, so that a round like it lasts roundMs.
    uint64_t packetTicks = 1;
    {
        // The first round is built once just to count its packets and then dropped. pmtOf is
        // therefore called one more time for each program of that round, and has to return the
        // same PMT again for the timing to hold.
        TsBuilder first;
        first.sections(0x0000, patOfRound(rounds[0], pmtPids));
        for (uint32_t program = rounds[0].first; program <= rounds[0].last; ++program)
            first.section(uint16_t(0x0020 + (program - 1) % pmtPids), pmtOf(uint16_t(program)));
        const uint64_t roundPackets =
            first.packetCount() + first.packetCount() * kPcrEveryMs / std::max<uint64_t>(roundMs, 1) + 1;
        // If a round of 1,000 ms counts 10,000 packets, a packet lasts 27,000,000 / 10,000 = 2,700
        // ticks, and a PCR is due every 1,080,000 / 2,700 = 400 packets. At least 1 tick, because
        // the next line divides by it. Later rounds use the same packet time, so a longer round
        // lasts longer.
        packetTicks = std::max<uint64_t>(roundMs * 27000 / roundPackets, 1);
    }
    const uint64_t pcrEveryPackets = std::max<uint64_t>(kPcrEveryMs * 27000 / packetTicks, 1);
    StreamInPieces stream;
    uint64_t nextPcr = 0;
    for (size_t r = 0; r < rounds.size(); ++r) {
        TsBuilder ts = stream.next();
        // Called before each section, never inside one, so a PCR may come late by the packets of
        // one section. Its value is still right for its place, since it is computed from the
        // packets sent so far in all pieces. nextPcr starts at 0, so the stream opens with a PCR.
        const auto sendPcrWhenDue = [&] {
            if (stream.packets() + ts.packetCount() < nextPcr)
                return;
            ts.pcrPacket(kPcrPid, (stream.packets() + ts.packetCount()) * packetTicks);
            // Counted from behind the PCR just sent, so a late PCR moves the following ones back
            // with it.
            nextPcr = stream.packets() + ts.packetCount() + pcrEveryPackets;
        };
        for (const Bytes& section : patOfRound(rounds[r], pmtPids)) {
            sendPcrWhenDue();
            ts.section(0x0000, section);
        }
        for (uint32_t program = rounds[r].first; program <= rounds[r].last; ++program) {
            sendPcrWhenDue();
            ts.section(uint16_t(0x0020 + (program - 1) % pmtPids), pmtOf(uint16_t(program)));
        }
        // In the other rounds the check before the next round's first section does this.
        if (r + 1 == rounds.size())
            sendPcrWhenDue();
        // The round goes to the sink before the next one is built, so only one round's packets are
        // held here at a time.
        stream.done(ts, sink);
    }
}

std::vector<uint8_t> listedPmtsOf(size_t programs, size_t pmtPids, size_t rounds,
                                  const std::function<std::vector<uint8_t>(uint16_t programNumber)>& pmtOf,
                                  uint64_t roundMs)
{
    programs = std::clamp<size_t>(programs, 1, 0xFFFF);
    // Each program's PMT made once.
    std::vector<std::vector<uint8_t>> pmts;
    // listedPmtRounds asks for each PMT once to count packets and once per round, four times for
    // three rounds; all are answered from this table. Program n + 1 is at index n, which fits
    // because the rounds run from 1 to programs.
    for (size_t n = 0; n < programs; ++n)
        pmts.push_back(pmtOf(uint16_t(1 + n)));
    std::vector<uint8_t> bytes;
    // Each round has version 0 and the same programs, so from the second round on the tables are
    // plain repeats.
    listedPmtRounds(std::vector<PmtRound>(rounds, PmtRound{0, 1, uint16_t(programs)}), pmtPids,
                    [&pmts](uint16_t programNumber) { return pmts[programNumber - 1u]; }, roundMs,
                    [&bytes](const std::vector<uint8_t>& round) { bytes.insert(bytes.end(), round.begin(), round.end()); });
    return bytes;
}

std::vector<uint8_t> bouquetVersionChurn(size_t sections, size_t bouquets)
{
    bouquets = std::clamp<size_t>(bouquets, 1, 65536);
    return sectionFlood(0x0011, sections, [bouquets](size_t i) {
        SectionHeader header;
        // The version rises when all bouquets have been sent once: 131,072 sections of 16,384
        // bouquets are versions 0 to 7. As 16,384 is a multiple of 4,096, a bouquet then lists the
        // same transport stream in each version, and only the version changes.
        header.version = uint8_t((i / bouquets) % 32);
        return bat(uint16_t(i % bouquets), networkNameDescriptor("Bouquet"), {{uint16_t(i % 4096), 0x0001}}, header);
    });
}

std::vector<uint8_t> eitScheduleFlood(size_t services, size_t segmentsEach)
{
    constexpr size_t kEventsEach = 4;
    // A schedule segment has eight section numbers, of which just the first is sent: two segments
    // give sections 0 and 8, and 8 is the last. segmentsEach must be at least 1, and at most 32
    // for the numbers to fit a byte.
    const size_t lastSection = (segmentsEach - 1) * 8;
    return sectionFlood(0x0012, services * segmentsEach, [=](size_t i) {
        const size_t service = i / segmentsEach;
        const size_t segment = i % segmentsEach;
        std::vector<EitEvent> events;
        for (size_t e = 0; e < kEventsEach; ++e) {
            // Four events of 45 minutes fill the three hours of a segment, so segment 1 begins at
            // minute 180, 03:00. Whole days of 1,440 minutes go into the date; 32 segments end
            // after four days, within the month.
            const int minutes = int((segment * kEventsEach + e) * 45);
            const std::string name = "Programme " + std::to_string(service) + "/" + std::to_string(e);
            events.push_back({uint16_t(segment * kEventsEach + e + 1),
                              utcTime(2024, 3, 4 + minutes / 1440, minutes / 60 % 24, minutes % 60, 0),
                              bcdDuration(0, 45, 0), 4, false,
                              shortEventDescriptor("eng", name,
                                                   "An event of a generated schedule, long enough to weigh what a "
                                                   "broadcaster's synopsis of a programme weighs in its schedule.")});
        }
        SectionHeader header;
        header.sectionNumber = uint8_t(segment * 8);
        header.lastSectionNumber = uint8_t(lastSection);
        return eit(0x50, uint16_t(service + 1), 0x0001, 0x0001, events, header, uint8_t(segment * 8));
    });
}

std::vector<NamedStream> hostileEndOfScanStreams()
{
    // The names are fixed text and do not follow a change of the sizes beside them, such as
    // EitStoreLimits::kServices.
    return {
        {"sdt-other-8192x20.ts", sdtOtherFlood(8192, 20)},
        {"bat-churn-16384x8.ts", bouquetVersionChurn(16384 * 8, 16384)},
        {"eit-schedules-8192x2.ts", eitScheduleFlood(EitStoreLimits::kServices, 2)},
    };
}

std::vector<NamedStream> hostileSearcherStreams()
{
    return {{"sdt-65536-services.ts", sdtOfManyServices(256, 256)},
            {"pat-64768-programs-x4.ts", patOfManyPrograms(256, 253, 4)}};
}

// Puts each PMT PID to three uses: it carries one program's PMT, is listed as audio by the program
// before and as the CA PID by the one before that. With 400 programs, program 1 has its PMT on
// 0x0101, audio on 0x0102 and CA on 0x0103, and program 400 closes the ring with 0x0101 and
// 0x0102. It takes at least three programs for the three uses to fall to different ones.
std::vector<uint8_t> programsCrossingPmtPids(size_t programs, size_t seconds)
{
    constexpr uint16_t kPcrPid = 0x1FF0;
    constexpr size_t kPacketsPerSecond = 10640;  // about 16 Mbit/s
    constexpr size_t kPacketsPerPcr = kPacketsPerSecond / 50;
    constexpr uint64_t kPacketTicks = 27000000 / kPacketsPerSecond;
    programs = std::clamp<size_t>(programs, 3, 1000);
    const auto program = [programs](size_t n) { return uint16_t(1 + n % programs); };
    const auto pmtPid = [](uint16_t number) { return uint16_t(0x0100 + number); };
    std::vector<PatEntry> entries;
    for (size_t n = 0; n < programs; ++n)
        entries.push_back({program(n), pmtPid(program(n))});
    const std::vector<Bytes> patTable = patSections(1, entries);
    std::vector<Bytes> pmts;
    for (size_t n = 0; n < programs; ++n) {
        const uint16_t number = program(n);
        pmts.push_back(pmt(number, kPcrPid, caDescriptor(0x0500, pmtPid(program(n + 2))),
                           {{0x02, uint16_t(0x1000 + number)}, {0x03, pmtPid(program(n + 1))}}));
    }
    TsBuilder ts;
    size_t nextPcr = 0;
    // One later than the first PCR, so the PCR is packet 0 and the PAT follows it.
    size_t nextPat = 1;
    size_t pmtsSent = 0;
    const size_t packets = seconds * kPacketsPerSecond;
    while (ts.packetCount() < packets) {
        const size_t at = ts.packetCount();
        // Each pass sends one thing: a PCR if due, else the PAT if due, else the next PMT in turn.
        // The due times move by fixed steps of 212 and 1,064 packets (20 and 100 ms), so a delay
        // does not add up over the stream.
        if (at >= nextPcr) {
            ts.pcrPacket(kPcrPid, uint64_t(at) * kPacketTicks);
            nextPcr += kPacketsPerPcr;
        } else if (at >= nextPat) {
            ts.sections(0x0000, patTable);
            nextPat += kPacketsPerSecond / 10;
        } else {
            ts.section(pmtPid(program(pmtsSent)), pmts[pmtsSent % programs]);
            ++pmtsSent;
        }
    }
    return ts.bytes();
}

std::vector<NamedStream> hostileHandlerStreams()
{
    return {{"programs-400-crossing-pmt-pids.ts", programsCrossingPmtPids(400, 10)}};
}

std::vector<uint8_t> programsSharingOnePid(size_t programs, SharedPidUse use, size_t rounds)
{
    constexpr uint16_t kSharedPid = 0x1E00;
    constexpr uint16_t kVideoPid = 0x1F00;
    constexpr uint16_t kFirstPmtPid = 0x0020;
    constexpr size_t kUnitsPerRound = 100;
    // 7,000 programs use PMT PIDs 0x0020 to 0x1B77, which stay below the shared PID 0x1E00 and the
    // video PID 0x1F00.
    programs = std::clamp<size_t>(programs, 1, 7000);
    std::vector<PatEntry> entries;
    std::vector<Bytes> pmts;
    for (size_t n = 0; n < programs; ++n) {
        const uint16_t number = uint16_t(1 + n);
        entries.push_back({number, uint16_t(kFirstPmtPid + n)});
        // PCR PID 0x1FFF declares a program without a PCR, and the stream sends none.
        pmts.push_back(use == SharedPidUse::Ecm
                           ? pmt(number, 0x1FFF, caDescriptor(0x0500, kSharedPid), {{0x02, kVideoPid}})
                           : pmt(number, 0x1FFF, {}, {{0x03, kSharedPid}}));
    }
    const std::vector<Bytes> patTable = patSections(1, entries);
    // A layer II frame of 192 kbit/s at 48 kHz (576 bytes): its header, then filling.
    Bytes frame = {0xFF, 0xFD, 0xA4, 0x04};
    // The filling holds no 0xFF, so no second syncword appears inside a frame.
    frame.resize(576, 0x55);
    const Bytes twoFrames = concat({frame, frame});
    TsBuilder ts;
    // Runs on over the rounds: 100 units of 4,320 ticks are 4.8 seconds of audio per round.
    uint64_t pts = 90000;
    for (size_t round = 0; round < rounds; ++round) {
        ts.sections(0x0000, patTable);
        for (size_t n = 0; n < programs; ++n)
            ts.section(uint16_t(kFirstPmtPid + n), pmts[n]);
        for (size_t unit = 0; unit < kUnitsPerRound; ++unit) {
            if (use == SharedPidUse::Ecm) {
                // The table ids take turns and the 20 bytes hold the unit's number, so successive
                // sections differ.
                ts.section(kSharedPid, shortSection(unit % 2 == 0 ? 0x80 : 0x81, Bytes(20, uint8_t(unit))));
            } else {
                ts.pes(kSharedPid, pesPacket(0xC0, twoFrames, false, int64_t(pts)));
                pts += 4320;  // two frames of 1,152 samples at 48 kHz
            }
        }
    }
    return ts.bytes();
}

std::vector<NamedStream> hostileSharedPidStreams()
{
    return {{"programs-4000-sharing-an-ecm-pid.ts", programsSharingOnePid(4000, SharedPidUse::Ecm, 3)},
            {"programs-4000-sharing-an-audio-pid.ts", programsSharingOnePid(4000, SharedPidUse::Audio, 3)}};
}

std::vector<NamedStream> hostilePmtStoreStreams()
{
    return {{"pmts-20000-programs-x3.ts", listedPmts(20000, 8000, 3)},
            {"pmts-64768-programs-x3.ts", listedPmts(64768, 8000, 3)}};
}

std::vector<uint8_t> componentsPmt(uint16_t programNumber)
{
    constexpr uint16_t kPcrPid = 0x1FF0;
    // 1,024 PIDs for each of the four kinds, in ranges that meet but do not overlap: 0x0100 to
    // 0x04FF for CA, then 0x0500, 0x0900 and 0x0D00 onwards. Program 1,025 gets the PIDs of
    // program 1 again, but its carousel id remains its own program number.
    constexpr uint16_t kPidsOfAKind = 0x0400;
    const auto pidOf = [programNumber](uint16_t first) {
        return uint16_t(first + (programNumber - 1u) % kPidsOfAKind);
    };
    const Bytes subtitling = descriptor(0x59, Bytes{'e', 'n', 'g', 0x10, 0x00, 0x01, 0x00, 0x01});
    const Bytes teletext = descriptor(0x56, Bytes{'e', 'n', 'g', 0x09, 0x00});
    Bytes carouselId;
    put32(carouselId, programNumber);
    put8(carouselId, 0x00);  // FormatId
    const Bytes carousel = concat({descriptor(0x66, Bytes{0x01, 0x06}), descriptor(0x13, carouselId),
                                   descriptor(0x52, Bytes{0x10})});
    return pmt(programNumber, kPcrPid, caDescriptor(0x0500, pidOf(0x0100)),
               {{0x06, pidOf(0x0500), subtitling}, {0x06, pidOf(0x0900), teletext}, {0x0B, pidOf(0x0D00), carousel}});
}

std::vector<NamedStream> hostileStopStreams()
{
    constexpr size_t kSpreadPrograms = 20000;
    constexpr size_t kSmallest = 27;
    constexpr size_t kLargest = 1021;
    const auto spread = [](uint16_t programNumber) {
        // Sizes grow evenly with the program number: 27 bytes for program 1, 523 for program
        // 10,000 and 1,021 for program 20,000.
        return listedPmt(programNumber, kSmallest + (programNumber - 1u) * (kLargest - kSmallest) / (kSpreadPrograms - 1));
    };
    // The 0x00E0 PMT PIDs of the second stream are 0x0020 to 0x00FF, right below the component
    // PIDs of componentsPmt.
    return {{"pmts-20000-programs-27-to-1021-bytes-x3.ts", listedPmtsOf(kSpreadPrograms, 8000, 3, spread)},
            {"programs-9000-with-components-x3.ts", listedPmtsOf(9000, 0x00E0, 3, componentsPmt)}};
}

std::vector<WrittenStream> largeStopStreams()
{
    const auto written = [](std::vector<PmtRound> rounds, std::function<std::vector<uint8_t>(uint16_t)> pmtOf) {
        // Nothing is generated until the returned function is called with a path. It owns its
        // rounds and pmtOf, because it outlives this call, and writes round by round, so the whole
        // stream is never in memory.
        return [rounds = std::move(rounds), pmtOf = std::move(pmtOf)](const std::string& path) {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            listedPmtRounds(rounds, 8000, pmtOf, 1000, [&out](const std::vector<uint8_t>& bytes) {
                out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            });
        };
    };
    const auto spread = [](uint16_t programNumber) {
        return listedPmt(programNumber, 27 + (programNumber - 1u) * (1021u - 27u) / (65535u - 1u));
    };
    const auto oneKilobyte = [](uint16_t programNumber) { return listedPmt(programNumber, 1024); };
    // 64,768 programs are the most one PAT can list, so it takes two versions to name all 65,535:
    // version 0 has 1 to 64,768 and version 1, sent twice, 768 to 65,535. The change drops 767
    // programs and adds 767.
    return {{"programs-65535-in-two-pat-versions-27-to-1021-bytes.ts",
             written({{0, 1, 64768}, {1, 768, 65535}, {1, 768, 65535}}, spread)},
            {"pmts-64768-programs-1-kb-x3.ts", written(std::vector<PmtRound>(3, {0, 1, 64768}), oneKilobyte)}};
}

std::vector<uint8_t> pcrPidCrowd(size_t groups, size_t packets)
{
    constexpr size_t kPids = 64;
    constexpr size_t kPacketsInTurn = 2000;
    // Half a millisecond per packet, so 2,000 packets in turn last one second.
    constexpr uint64_t kPacketTicks = 27000000 / 2000;
    groups = std::clamp<size_t>(groups, 1, 2);
    TsBuilder ts;
    for (size_t n = 0; n < packets; ++n) {
        const size_t group = (n / kPacketsInTurn) % groups;
        const size_t k = n % kPids;
        // k / 2 is a whole number, so PIDs come in pairs of equal speed: k = 0 and 1 run at 1.0, k
        // = 2 and 3 at 1.05, and the last pair at 2.55 times the packet clock.
        const double speed = 1.0 + 0.05 * double(k / 2);
        // The value depends on n over the whole stream, so a group's clocks run on while the other
        // group has its turn.
        ts.pcrPacket(uint16_t(0x0100 + 0x0100 * group + k), 1000000 + uint64_t(speed * double(n * kPacketTicks)));
    }
    return ts.bytes();
}

std::vector<NamedStream> hostileClockStreams()
{
    return {{"pcr-crowd-64-pids.ts", pcrPidCrowd(1, 100000)}, {"pcr-crowds-in-turn.ts", pcrPidCrowd(2, 200000)}};
}

// The PMT PID of a program, counted from 1, in a given version; pmtPidChurn takes both the PAT's
// entries and the PMTs' PIDs from here, so they agree. Program 1 has 0x0020 in version 0 and
// 0x0409 in version 1. In version 8 the 8,000 PIDs have been gone round, and it gets 0x0028, which
// was program 9's in version 0.
uint16_t pmtPidChurnPid(size_t version, uint16_t program)
{
    constexpr size_t kPrograms = 1000;
    constexpr size_t kPids = 8 * kPrograms;
    // Each version's PIDs start 1,001 PIDs after the last version's: a PID comes back for
    // another program each time.
    return uint16_t(0x0020 + (version * (kPrograms + 1) + program - 1) % kPids);
}

void pmtPidChurn(size_t versions, const std::function<void(const std::vector<uint8_t>&)>& version)
{
    constexpr uint16_t kPrograms = 1000;
    constexpr uint16_t kPcrPid = 0x1FF0;
    constexpr uint64_t kPacketTicks = 2700;  // 100 us of 27 MHz
    constexpr size_t kPcrEvery = 400;        // 40 ms
    StreamInPieces stream;
    uint64_t nextPcr = 0;
    for (size_t v = 0; v < versions; ++v) {
        // One version at a time.
        TsBuilder ts = stream.next();
        const auto sendPcrWhenDue = [&] {
            if (stream.packets() + ts.packetCount() < nextPcr)
                return;
            ts.pcrPacket(kPcrPid, (stream.packets() + ts.packetCount()) * kPacketTicks);
            // Due places lie on a fixed grid of 400 packets, so a PCR held up by a section does
            // not delay the later ones.
            nextPcr += kPcrEvery;
        };
        std::vector<PatEntry> entries;
        for (uint16_t program = 1; program <= kPrograms; ++program)
            entries.push_back({program, pmtPidChurnPid(v, program)});
        SectionHeader header;
        header.version = uint8_t(v % 32);
        // The whole PAT goes out before the PMTs, so a version's PIDs are announced before
        // anything is sent on them.
        for (const Bytes& section : patSections(0x0001, entries, header)) {
            sendPcrWhenDue();
            ts.section(0x0000, section);
        }
        for (uint16_t program = 1; program <= kPrograms; ++program) {
            sendPcrWhenDue();
            ts.section(pmtPidChurnPid(v, program),
                       pmt(program, kPcrPid, {}, {{0x02, uint16_t(0x1F00 + program % 64)}}));
        }
        stream.done(ts, version);
    }
}

void writePmtPidChurn(const std::string& path, size_t versions)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    pmtPidChurn(versions, [&out](const std::vector<uint8_t>& bytes) {
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    });
}

void writePmtComponentWalk(const std::string& path, size_t passes, size_t rounds)
{
    constexpr uint16_t kFirst = 0x0020;
    constexpr size_t kRange = 0x1FFE - 0x0020 + 1;
    // 200 entries of 5 bytes with 16 bytes of header and CRC make a PMT of 1,016 bytes, close to
    // the 1,024 a section may have.
    constexpr size_t kWindow = 200;
    // Rounded up: the 8,159 PIDs need 41 windows of 200. These cover 8,200 places, so each pass
    // starts 41 PIDs further on than the one before.
    constexpr size_t kVersionsEachPass = (kRange + kWindow - 1) / kWindow;
    constexpr uint16_t kPmtPid = 0x0100;
    constexpr uint16_t kPcrPid = 0x1FF0;
    constexpr uint64_t kRoundTicks = 27000 * 100;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::array<uint8_t, 8192> counters{};
    uint64_t ticks = 0;
    const Bytes patSection = pat(0x0001, {{1, kPmtPid}});
    for (size_t v = 0; v < passes * kVersionsEachPass; ++v) {
        std::vector<PmtStream> streams;
        for (size_t i = 0; i < kWindow; ++i)
            streams.push_back({0x02, uint16_t(kFirst + (v * kWindow + i) % kRange)});
        SectionHeader header;
        header.version = uint8_t(v % 32);
        const Bytes section = pmt(1, kPcrPid, {}, streams, header);
        TsBuilder ts;
        // Each version has a new builder, so the counters of the three PIDs sent here are carried
        // over by hand.
        for (uint16_t pid : {uint16_t{0x0000}, kPmtPid, kPcrPid})
            ts.skipContinuity(pid, counters[pid]);
        // ticks is not reset between versions: the clock goes on by 100 ms with each round.
        for (size_t r = 0; r < rounds; ++r, ticks += kRoundTicks) {
            ts.pcrPacket(kPcrPid, ticks);
            ts.section(0x0000, patSection);
            ts.section(kPmtPid, section);
        }
        for (uint16_t pid : {uint16_t{0x0000}, kPmtPid, kPcrPid})
            counters[pid] = ts.nextCounter(pid);
        out.write(reinterpret_cast<const char*>(ts.bytes().data()), std::streamsize(ts.bytes().size()));
    }
}

void writePatSectionCountFlip(const std::string& path, size_t sections)
{
    constexpr uint16_t kPcrPid = 0x1FF0;
    constexpr uint64_t kPcrTicks = 27000 * 20;
    const Bytes one = pat(0x0001, {{1, 0x0101}, {2, 0x0102}});
    // The entries are written out as bytes: 0xE1, 0x01 is PID 0x0101 below three reserved bits.
    // These two sections list programs 1 and 3, while the single section lists 1 and 2, so
    // programs 2 and 3 come and go.
    const std::vector<Bytes> two = subTable({.tableId = 0x00, .tableIdExtension = 0x0001},
                                            {Bytes{0x00, 0x01, 0xE1, 0x01}, Bytes{0x00, 0x03, 0xE1, 0x03}});
    const Bytes pmts[] = {pmt(1, kPcrPid, {}, {{0x02, 0x0201}}), pmt(2, kPcrPid, {}, {{0x02, 0x0202}}),
                          pmt(3, kPcrPid, {}, {{0x02, 0x0203}})};
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    TsBuilder ts;
    uint64_t ticks = 0;
    for (size_t n = 0; n < sections; ++n) {
        // One PCR for five PAT sections, 20 ms apart.
        if (n % 5 == 0) {
            ts.pcrPacket(kPcrPid, ticks);
            ticks += kPcrTicks;
        }
        // One section of both programs, then by turns the first or the second of two.
        ts.section(0x0000, n % 2 == 0 ? one : two[(n / 2) % 2]);
        // The three PMTs take turns: n = 0 sends program 1 on 0x0101, n = 10 program 2 on 0x0102
        // and n = 20 program 3 on 0x0103.
        if (n % 10 == 0)
            ts.section(uint16_t(0x0101 + (n / 10) % 3), pmts[(n / 10) % 3]);
        // Written out in pieces of about 1 MiB to bound the memory. The list below must name each
        // PID the stream uses, or that PID's counter would start over with the next piece.
        if (ts.bytes().size() >= (size_t(1) << 20)) {
            out.write(reinterpret_cast<const char*>(ts.bytes().data()), std::streamsize(ts.bytes().size()));
            TsBuilder next;
            for (uint16_t pid : {uint16_t{0x0000}, uint16_t{0x0101}, uint16_t{0x0102}, uint16_t{0x0103}, kPcrPid})
                next.skipContinuity(pid, ts.nextCounter(pid));
            ts = next;
        }
    }
    // The rest that did not reach 1 MiB.
    out.write(reinterpret_cast<const char*>(ts.bytes().data()), std::streamsize(ts.bytes().size()));
}

std::vector<NamedStream> hostileEitStreams()
{
    // Ten times the number of services in EitStoreLimits. The stream's name is made from the
    // result, so it changes along with the limit.
    const size_t services = EitStoreLimits::kServices * 10;
    return {{"eit-" + std::to_string(services) + "-services.ts", eitServiceFlood(services)}};
}

}  // namespace orv::test
