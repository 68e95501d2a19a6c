#pragma once

// Hostile DSM-CC carousels as whole transport streams (PAT, PMTs, the carousels' sections), each
// at most a few hundred kilobytes, that once made a scan repeat work for every carousel cycle, take
// memory for what a carousel only announced, drop content without a word, let a carousel's names
// overwrite other output, or ask for more places on a PID, filters and open files than the engine
// has. Every carousel is an MHEG-5 object carousel (data_broadcast_id 0x0106), of program 1 unless
// said otherwise, so a scan with every switch on decodes its MHEG-5 files too. The tests of
// tests/hostile keep each in tests/data/hostile under its name and check the rows its scan shows;
// the benchmarks scan them to measure what a scan of them costs.

#include <cstdint>
#include <vector>

#include "support/HostileStreams.h"

namespace orv::test {

// In this order:
// - "carousel-inflate-one-byte-off.ts": a compressed module of 2 MiB whose zlib stream is one
//   byte off (its check value), sent over 30 carousel cycles;
// - "carousel-eight-unfinished-64mib-modules.ts": eight carousels, each announcing two modules of
//   64 MiB in blocks of 65,535 bytes, of which one block of 1,000 bytes and 40 empty ones arrive,
//   and never the last blocks;
// - "carousel-gateway-10000-files.ts": a service gateway binding 10,000 files (ten modules of
//   1,000 files);
// - "carousel-part-beside-file.ts": a gateway holding the files "a.part" and "a";
// - "carousel-directory-named-asn1.ts": a gateway holding an MHEG-5 file "a.mhg" and a directory
//   "(asn1)" whose file "a.mhg.txt" has the name of the decoded form of "a.mhg";
// - "carousel-16-programs-two-64mib-modules.ts": programs 1 to 16 (PMT PIDs 0x100, then 0x202 to
//   0x210) all list the one carousel, which sends two compressed modules of 64 MiB of zeros (about
//   65 KB of zlib data each): 32 module files of 64 MiB, 2 GiB, from 135 KB;
// - "carousel-module-growing-16mib-per-version.ts": one compressed module of zeros sent in versions
//   1 to 4, of 16, 32, 48 and 64 MiB;
// and streams of many programs, program p with its PMT on PID 0x0200 + p listing one carousel
// whose gateway binds one file, "hello.txt" (its text "hello\n"):
// - "carousel-40-programs-one-pid.ts": 40 programs listing one carousel PID (0x0101), then one
//   cycle of the carousel;
// - "carousel-24-programs-listing-churn.ts": 24 programs listing one carousel PID (0x0101), 16 of
//   them at a time: each round four PMTs drop the carousel, then four others add it, and a cycle
//   follows; after six rounds every program has dropped it and listed it again;
// - "carousel-250-programs-own-pids.ts": 250 programs, program p's carousel on PID 0x1000 + p,
//   each PMT followed by a cycle of its carousel;
// and of program 1 again:
// - "carousel-module-of-1101-objects.ts": a gateway binding 1,100 files of one byte, all of them in
//   the gateway's module (1,101 objects where a module holds 1,023);
// - "carousel-tap-flood.ts": carouselMessageFlood(kTapFloodDiis, false);
// - "carousel-message-flood.ts": carouselMessageFlood(kTapFloodDiis, true).
std::vector<NamedStream> hostileCarouselStreams();

// DIIs of the kept flood streams (a stream of about 170 KB).
inline constexpr uint32_t kTapFloodDiis = 40;

// A carousel that sends nothing but DIIs, a new version of its one DII each time (diis of them):
// each names 15 modules whose ModuleInfos hold 34 taps each, 510 taps per DII. tagsResolve: the
// taps name the carousel's own component tag; otherwise tags that no PMT lists, so that each DII
// makes 510 unresolved taps. About 4,136 bytes of stream per DII, for streams of any size.
// carousels: program 1 lists that many such carousels, each on a PID of its own, each sending
// every DII; programs: programs 1 to that number each list all of them (a handler per program and
// carousel, all reading the same sections).
std::vector<uint8_t> carouselMessageFlood(uint32_t diis, bool tagsResolve, size_t carousels = 1,
                                          uint16_t programs = 1);

// The two streams that fill the carousels' output budget, at any size: the kept ones are
// sixteenProgramsTwoModules(64 MiB) and moduleGrowingPerVersion(16 MiB). The tests scan them at
// sizes of kilobytes under budgets as small, so that they end in seconds in any build; the
// benchmarks scan the kept ones against the engine's own budget.
std::vector<uint8_t> sixteenProgramsTwoModules(uint32_t moduleSize);
std::vector<uint8_t> moduleGrowingPerVersion(uint32_t step);

}  // namespace orv::test
