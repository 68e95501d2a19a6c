#pragma once

// Hostile DSM-CC carousels as whole transport streams (PAT, one PMT, the carousels' sections),
// each a few tens of kilobytes, that once made a scan repeat work for every carousel cycle, take
// memory for what a carousel only announced, drop content without a word, or let a carousel's
// names overwrite other output. Every carousel is an MHEG-5 object carousel (data_broadcast_id
// 0x0106) of program 1, so a scan with every switch on decodes its MHEG-5 files too. The tests of
// tests/hostile keep each in tests/data/hostile under its name and check the rows its scan shows;
// the benchmarks scan them to measure what a scan of them costs.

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
//   1 to 4, of 16, 32, 48 and 64 MiB.
std::vector<NamedStream> hostileCarouselStreams();

}  // namespace orv::test
