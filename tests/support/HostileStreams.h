#pragma once

// Small transport streams made to reach the bounds that keep a scan's disk, memory and time in
// check whatever a stream does. Each is a few kilobytes; with every analysis on, the engine without
// its bounds would write gigabytes for it, hold gigabytes or run for minutes. The tests keep them
// in tests/data/hostile/ and scan them there; bench_hostile measures the scans of every set.
// Plain bytes, no test framework: the benchmark builds them too.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orv::test {

struct NamedStream {
    std::string name;  // the file name in tests/data/hostile/
    std::vector<uint8_t> bytes;
};

// A function that makes one set of them (a table of cases for bench_hostile and the tests).
using HostileStreamSet = std::vector<NamedStream> (*)();

// DVB subtitles (EN 300 743), one program 1 with its PAT and PMT:
// - "subtitle-256-regions.ts": a page of 256 regions of 1920 x 1080 (4-bit and 8-bit by turns),
//   one object listed in every region, drawn in each of four display sets (covering the regions in
//   the first);
// - "subtitle-200-objects.ts": 16 regions of 1920 x 1080 (2-bit) listing objects 1 to 8, and one
//   PES packet of 200 object segments;
// - "subtitle-8-pids.ts": eight subtitle PIDs, the first named by three entries of its subtitling
//   descriptor, each page of 32 regions of 1920 x 1080 (8 of 4-bit, 24 of 8-bit) drawn by one
//   object in each of three display sets (covering the regions in the first).
std::vector<NamedStream> hostileSubtitleStreams();

// EIT present/following sections of other transport streams (table_id 0x4F) without events, each
// of a service no section named before (service_id counting up, transport_stream_id 0x1000 and
// up), one packet each, with the PAT, the PMT of program 1 and a PCR (at 10 Mbit/s) before every
// 2,000 of them: without a bound the EIT stores would keep one store per service.
std::vector<uint8_t> eitServiceFlood(size_t services);

// SDT sections of other transport streams (table_id 0x46), one for each of transportStreams
// transport streams (transport_stream_id 2 and up, original_network_id 1), each listing
// servicesEach services (service_id 1 and up) with a service_descriptor and both EIT flags set,
// with the PAT, PMT and PCR of eitServiceFlood before every 2,000 of them: the model, the lists and
// the exports at the end of the input have a service for each.
std::vector<uint8_t> sdtOtherFlood(size_t transportStreams, size_t servicesEach);

// One SDT actual (transport_stream_id 1, original_network_id 1) of `sections` sections (at most
// 256) of servicesEach services each, service_id 0 and up, without descriptors, in `versions`
// versions one after another (each section one packet per 184 bytes), with the PAT, PMT and PCR
// of eitServiceFlood before every 2,000 sections: a receiver asks for the EIT present/following of
// every service of it, and at each new version looks again which services left it.
std::vector<uint8_t> sdtOfManyServices(size_t sections, size_t servicesEach, size_t versions = 1);

// A PAT (transport_stream_id 1) of `sections` sections (at most 256) of programsEach programs each
// (at most 253, a full section), in `versions` versions one after another, each section in its
// own packets, with a PCR (at 10 Mbit/s of such sections, PID 0x1FF0) before every 2,000 sections.
// Program n (0 and up) is program_number 1 + n mod 65,535 on PMT PID 0x0020 + n mod pmtPids (at
// most kManyPmtPids: the programs share the PIDs in turn, in ascending order); each version lists
// `sections * programsEach` programs from n = version * a quarter of them on, so that every new
// version drops a quarter of the programs and brings as many new ones. No PMT is sent: a receiver
// asks for every program's PMT, and at each version looks again which programs left.
constexpr size_t kManyPmtPids = 0x1F00;
std::vector<uint8_t> patOfManyPrograms(size_t sections, size_t programsEach, size_t versions = 1,
                                       size_t pmtPids = kManyPmtPids);

// A PAT (transport_stream_id 1) of `programs` programs (program_number 1 and up, at most 65,535)
// on `pmtPids` PMT PIDs from 0x0020 on (at most kManyPmtPids, shared in turn in ascending order),
// and every program's PMT (one section of pmtBytes bytes, at least 27: PCR_PID 0x1FF0, one video
// stream on 0x1F00 + the program_number mod 64 with a stream_identifier and a
// data_stream_alignment descriptor, and stuffing descriptors in program_info for the bytes past
// 27) sent `rounds` times: each round is the PAT, then each program's PMT once, in program order,
// and lasts roundMs by the PCRs on 0x1FF0 (one every 40 ms). No elementary stream carries a
// packet. Every listed program's PMT comes, so a scan has none to call missing.
std::vector<uint8_t> listedPmts(size_t programs, size_t pmtPids, size_t rounds, size_t pmtBytes = 27,
                                uint64_t roundMs = 1000);
// The same with each program's PMT (one section) made by pmtOf.
std::vector<uint8_t> listedPmtsOf(size_t programs, size_t pmtPids, size_t rounds,
                                  const std::function<std::vector<uint8_t>(uint16_t programNumber)>& pmtOf,
                                  uint64_t roundMs = 1000);
// One round of listedPmtRounds: a PAT version listing programs first to last (each on PMT PID
// 0x0020 + (program_number - 1) mod the PMT PIDs), then each of their PMTs once, in program order.
struct PmtRound {
    uint8_t version = 0;
    uint16_t first = 1;
    uint16_t last = 1;
};
// Rounds of listedPmtsOf's kind, each its own PAT version and programs (a PAT of up to 64,768
// programs: 256 sections of 253), handed to sink one round at a time (its bytes valid during the
// call), the continuity and the PCRs going on from one to the next; the packets are timed so that
// a round like the first lasts roundMs.
void listedPmtRounds(std::vector<PmtRound> rounds, size_t pmtPids,
                     const std::function<std::vector<uint8_t>(uint16_t programNumber)>& pmtOf, uint64_t roundMs,
                     const std::function<void(const std::vector<uint8_t>&)>& sink);
// The PMT of program n of listedPmts (pmtBytes as there).
std::vector<uint8_t> listedPmt(uint16_t programNumber, size_t pmtBytes = 27);
// The PMT of a program with four components, each on a PID of its kind shared in turn by every
// 1,024th program: a CA descriptor (CA_system_id 0x0500) naming its ECM PID (0x0100 on), a DVB
// subtitle stream (0x0500 on), a teletext stream (0x0900 on) and an MHEG-5 object carousel
// (0x0D00 on, carousel_id the program_number); PCR_PID 0x1FF0.
std::vector<uint8_t> componentsPmt(uint16_t programNumber);

// BAT sections, one packet each, whose bouquet_id runs through `bouquets` values (at most all
// 65,536) again and again, each bouquet's version one more at every pass: each section is a new
// table, a change and a subtree of the SI tree documents. The PAT, PMT and PCR as in
// eitServiceFlood.
std::vector<uint8_t> bouquetVersionChurn(size_t sections, size_t bouquets = 65536);

// EIT schedule sections (table_id 0x50, transport_stream_id 1) of services services (service_id 1
// and up), segmentsEach segments of one section each per service, each section of four events of
// three quarters of an hour with a short_event_descriptor: a schedule of every service handed on
// at the end of the input, and a document of each written. The PAT, PMT and PCR as in
// eitServiceFlood.
std::vector<uint8_t> eitScheduleFlood(size_t services, size_t segmentsEach);

// The end-of-scan set, made when it is scanned (some megabytes each): streams whose end of input
// (model, lists, exports, EIT schedules handed on) is long work, so that Stop is heard there too.
// - "sdt-other-8192x20.ts": sdtOtherFlood(8192, 20);
// - "bat-churn-16384x8.ts": bouquetVersionChurn of 16,384 bouquets in 8 versions each;
// - "eit-schedules-8192x2.ts": eitScheduleFlood(8192, 2), the EIT stores' bound of services, whose
//   schedule documents reach their budget.
std::vector<NamedStream> hostileEndOfScanStreams();

// The searcher set, made when it is scanned:
// - "sdt-65536-services.ts": sdtOfManyServices(256, 256), an SDT actual of 65,536 services
//   (385,588 bytes), whose every service the searcher asks the EIT present/following of;
// - "pat-64768-programs-x4.ts": patOfManyPrograms(256, 253, 4), a PAT of 64,768 programs in four
//   versions, whose every program the searcher asks the PMT of.
std::vector<NamedStream> hostileSearcherStreams();

// `programs` programs (at most 1,000) whose PMT PIDs are other programs' ECM and audio PIDs, for
// `seconds` seconds at about 16 Mbit/s: program p's PMT (on PID 0x0100 + p) names a CA descriptor
// (CA_system_id 0x0500) whose ECM PID is the PMT PID of program p + 2, an MPEG audio stream on the
// PMT PID of program p + 1 and an MPEG-2 video stream on 0x1000 + p (counting round the programs,
// the video never sent); the PAT ten times a second, a PCR on 0x1FF0 every 20 ms and the PMTs one
// after another in every other packet (each some 26 times a second with 400 programs). Every
// analysis on, each ECM dump that has a section filter writes a stream of PMT sections; what a
// Stop then does waits for every handler's thread.
std::vector<uint8_t> programsCrossingPmtPids(size_t programs, size_t seconds);

// The stream handler set, made when it is scanned:
// - "programs-400-crossing-pmt-pids.ts": programsCrossingPmtPids(400, 10) (20 MB).
std::vector<NamedStream> hostileHandlerStreams();

// What the PMTs of programsSharingOnePid name their one shared PID.
enum class SharedPidUse { Ecm, Audio };

// `programs` programs (at most 7,000, on PMT PIDs 0x0020 and up) whose PMTs all name one PID,
// 0x1E00: as their ECM PID (a CA descriptor of CA_system_id 0x0500 beside an MPEG-2 video stream on
// 0x1F00, never sent) or as an MPEG-1 audio stream; `rounds` times the PAT, every PMT, then 100
// ECM sections or 100 audio PES packets (two layer II frames each) on the PID. The PID has
// filters for 16 ECM dumps or 15 audio handlers: every other program's request is refused its
// filter, each one made and named up to the lists' bound, so that what the scan costs past the SI
// is what a refused request costs.
std::vector<uint8_t> programsSharingOnePid(size_t programs, SharedPidUse use, size_t rounds);

// The shared PID set, made when it is scanned: what thousands of requests refused their filter cost.
// - "programs-4000-sharing-an-ecm-pid.ts": programsSharingOnePid(4000, Ecm, 3);
// - "programs-4000-sharing-an-audio-pid.ts": programsSharingOnePid(4000, Audio, 3).
std::vector<NamedStream> hostileSharedPidStreams();

// The PMT store set, made when it is scanned: what the SI side keeps of every listed program.
// - "pmts-20000-programs-x3.ts": listedPmts(20000, 8000, 3), 20,000 programs on 8,000 PMT PIDs,
//   each PMT of 27 bytes sent three times (12 MB);
// - "pmts-64768-programs-x3.ts": listedPmts(64768, 8000, 3), the same with 64,768 programs.
std::vector<NamedStream> hostilePmtStoreStreams();

// The Stop set, made when it is scanned: streams of many programs whose PMTs a Stop finds read and
// not yet taken by the tables.
// - "pmts-20000-programs-27-to-1021-bytes-x3.ts": listedPmtsOf 20,000 programs on 8,000 PMT PIDs,
//   program q's PMT listedPmt of 27 + (q - 1) * 994 / 19,999 bytes (27 to 1,021), sent three times
//   (39 MB);
// - "programs-9000-with-components-x3.ts": listedPmtsOf 9,000 programs on 224 PMT PIDs, each PMT a
//   componentsPmt, sent three times.
std::vector<NamedStream> hostileStopStreams();

// A stream too large to make in memory at every run: written to a file as it is made.
struct WrittenStream {
    std::string name;
    std::function<void(const std::string& path)> write;
};

// The Stop set's large streams, written when they are scanned:
// - "programs-65535-in-two-pat-versions-27-to-1021-bytes.ts": listedPmtRounds on 8,000 PMT PIDs of
//   a PAT version 0 of programs 1 to 64,768, then twice a version 1 of programs 768 to 65,535 (every
//   program_number a PAT can carry but 0), each followed by its programs' PMTs, program q's a
//   listedPmt of 27 + (q - 1) * 994 / 65,534 bytes (122 MB);
// - "pmts-64768-programs-1-kb-x3.ts": listedPmts of 64,768 programs on 8,000 PMT PIDs, every PMT
//   of 1,024 bytes (six packets), sent three times (219 MB).
std::vector<WrittenStream> largeStopStreams();

// A crowd of 64 PCR PIDs (0x0100 on) in 32 pairs, one PCR a packet in turn, the clock of pair k
// running at 1 + 0.05 k times the stream's (two of a pair agree, every pair disagrees with every
// other), 2,000 packets a second, no PAT or PMT: every candidate the stream clock follows votes
// until its choice. With `groups` 2, two such crowds (0x0100 on and 0x0200 on) in turn every
// 2,000 packets: one crowd's candidates stop while the other sends and lose their places to it,
// so that places change hands at every PCR and no candidate's PCRs ever cover the choice's wait.
std::vector<uint8_t> pcrPidCrowd(size_t groups, size_t packets);

// The clock set, made when it is scanned: what a crowd of PCR PIDs costs the stream clock.
// - "pcr-crowd-64-pids.ts": pcrPidCrowd(1, 100000) (18.8 MB);
// - "pcr-crowds-in-turn.ts": pcrPidCrowd(2, 200000) (37.6 MB).
std::vector<NamedStream> hostileClockStreams();

// PAT versions of four sections each listing programs 1 to 1,000, every program on a new PMT PID
// in each version (8,000 PIDs from 0x0020 on, each version's 1,000 starting 1,001 after the last
// version's, so that a PID comes back for another program each time),
// each version followed by the 1,000 PMTs once (program p's names PCR PID 0x1FF0 and one video
// component); 10,000 packets a second with a PCR on 0x1FF0 every 40 ms. About 194 KB a version,
// written to path as it is made (10,000 versions are nearly 2 GB). What the SI side and the
// repetition monitor keep per listed program is held to the scan's bounds however many versions
// come.
void writePmtPidChurn(const std::string& path, size_t versions);
// The same stream handed on one version at a time (its bytes valid during the call).
void pmtPidChurn(size_t versions, const std::function<void(const std::vector<uint8_t>&)>& version);
// The PMT PID of a program in a version of writePmtPidChurn.
uint16_t pmtPidChurnPid(size_t version, uint16_t program);

// The version churn set: tables whose every version changes what they name, written to path as
// they are made.
// - pmtComponentWalk: one program (PMT PID 0x0100, PCR PID 0x1FF0) whose PMT versions each name a
//   window of 200 video PIDs, each window 200 PIDs on from the last, walking round 0x0020 to 0x1FFE
//   `passes` times (41 versions a pass, every PID named and dropped `passes` times); each version's
//   PAT and PMT sent `rounds` times 100 ms apart by the PCRs.
void writePmtComponentWalk(const std::string& path, size_t passes, size_t rounds = 10);
// - patSectionCountFlip: PAT version 0 sent `sections` times, its sections by turns one section
//   listing programs 1 and 2 and two sections listing programs 1 and 3 (PMT PIDs 0x0101 to 0x0103,
//   a PMT sent every tenth section), so that last_section_number flips on every section and each
//   layout made whole is a new content; a PCR on 0x1FF0 every fifth packet, 20 ms apart.
void writePatSectionCountFlip(const std::string& path, size_t sections);

// The EIT set, made when it is scanned rather than kept (reaching the bound takes one packet per
// service):
// - "eit-<n>-services.ts": eitServiceFlood of ten times the EIT stores' bound of services
//   (81,920 services, 15 MB).
std::vector<NamedStream> hostileEitStreams();

}  // namespace orv::test
