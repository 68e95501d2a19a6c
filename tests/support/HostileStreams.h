#pragma once

// Small transport streams made to reach the bounds that keep a scan's disk, memory and time in
// check whatever a stream does. Each is a few kilobytes; with every analysis on, the engine without
// its bounds would write gigabytes for it, hold gigabytes or run for minutes. The tests keep them
// in tests/data/hostile/ and scan them there; bench_hostile measures the scans of every set.
// Plain bytes, no test framework: the benchmark builds them too.

#include <cstdint>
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

}  // namespace orv::test
