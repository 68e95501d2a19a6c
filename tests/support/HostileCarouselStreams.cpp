#include "support/HostileCarouselStreams.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "handlers/carousel/CarouselBuilders.h"
#include "support/TsBuilder.h"

namespace orv::test {

namespace {

constexpr uint16_t kProgram = 1;
constexpr uint16_t kPmtPid = 0x0100;
constexpr uint16_t kFirstCarouselPid = 0x0101;
constexpr uint32_t kDownloadId = 1;
constexpr uint16_t kBlockSize = 4066;
constexpr uint16_t kGatewayModule = 1;

// Carousel i of the program: PID 0x101 + i, carousel_id i + 1, component_tag 0x10 + i (which the
// carousel's taps name, so that they lead to its own PID).
uint16_t carouselPid(size_t i) { return uint16_t(kFirstCarouselPid + i); }
uint8_t componentTag(size_t i) { return uint8_t(0x10 + i); }

Bytes carouselDescriptors(size_t i)
{
    Bytes carouselId;
    put32(carouselId, uint32_t(i + 1));
    put8(carouselId, 0x00);  // FormatId
    return concat({descriptor(0x66, Bytes{0x01, 0x06}), descriptor(0x13, carouselId),
                   descriptor(0x52, Bytes{componentTag(i)})});
}

// Program p's PMT PID: 0x100 for program 1, 0x200 + p for the others (clear of the carousels').
uint16_t pmtPid(uint16_t program) { return program == kProgram ? kPmtPid : uint16_t(0x0200 + program); }

// The stream: PAT and PMTs of programs 1 to `programs`, each listing the same `carousels` MHEG-5
// carousels, then the carousels' sections, cycle after cycle (cycles[c][i]: carousel i's sections
// of cycle c).
Bytes transportStream(size_t carousels, const std::vector<std::vector<std::vector<Bytes>>>& cycles,
                      uint16_t programs = 1)
{
    std::vector<PmtStream> streams;
    for (size_t i = 0; i < carousels; ++i)
        streams.push_back({0x0B, carouselPid(i), carouselDescriptors(i)});
    std::vector<PatEntry> entries;
    for (uint16_t p = kProgram; p <= programs; ++p)
        entries.push_back({p, pmtPid(p)});
    TsBuilder ts;
    ts.section(0x0000, pat(1, entries));
    for (uint16_t p = kProgram; p <= programs; ++p)
        ts.section(pmtPid(p), pmt(p, 0x1FFF, {}, streams));
    for (const auto& cycle : cycles) {
        for (size_t i = 0; i < cycle.size(); ++i)
            ts.sections(carouselPid(i), cycle[i]);
    }
    return ts.bytes();
}

struct Module {
    uint16_t id;
    Bytes data;  // as sent (compressed when originalSize is set)
    uint32_t originalSize = 0;
    bool compressed = false;
};

Module compressedModule(uint16_t id, const Bytes& plain)
{
    return {id, zlibCompress(plain), uint32_t(plain.size()), true};
}

// A compressed module of `size` zero bytes, compressed a mebibyte at a time (no buffer of its
// size).
Module compressedZeros(uint16_t id, uint32_t size)
{
    const Bytes zeros(1u << 20, 0x00);
    z_stream z{};
    deflateInit(&z, 9);
    Bytes out;
    Bytes chunk(1u << 16);
    for (uint32_t left = size;;) {
        const uint32_t n = std::min<uint32_t>(left, uint32_t(zeros.size()));
        left -= n;
        z.next_in = const_cast<Bytef*>(zeros.data());
        z.avail_in = n;
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        int result = Z_OK;
        do {
            z.next_out = chunk.data();
            z.avail_out = uInt(chunk.size());
            result = deflate(&z, flush);
            out.insert(out.end(), chunk.data(), chunk.data() + (chunk.size() - z.avail_out));
        } while (z.avail_out == 0);
        if (result == Z_STREAM_END || left == 0)
            break;
    }
    deflateEnd(&z);
    return {id, out, size, true};
}

// The IOR of an object of the carousel of component tag `tag`.
Bytes objectIor(const char (&kind)[4], uint16_t moduleId, uint32_t key, uint8_t tag)
{
    return ior(kindBytes(kind), moduleId, key32(key), tag);
}

Bytes gatewayDsi(uint8_t tag)
{
    return dsmccSection(dsi(transactionId(1, 0), serviceGatewayInfo(objectIor("srg", kGatewayModule, 1, tag))));
}

// The DII of the modules, all at moduleVersion `version` (the DII's own version too).
Bytes moduleDii(const std::vector<Module>& modules, uint8_t version = 1)
{
    std::vector<ModuleEntry> entries;
    for (const Module& m : modules)
        entries.push_back({m.id, uint32_t(m.data.size()), version,
                           biopModuleInfo({}, m.compressed ? compressedModuleDescriptor(m.originalSize) : Bytes{})});
    return dsmccSection(dii(transactionId(version, 1), kDownloadId, kBlockSize, entries));
}

Bytes block(uint16_t moduleId, uint16_t number, const Bytes& data, uint8_t version = 1)
{
    return dsmccSection(ddb(kDownloadId, moduleId, version, number, data), 0x3C, moduleId, version);
}

// One whole cycle of an object carousel: DSI, DII, then every block of every module.
std::vector<Bytes> carouselCycle(uint8_t tag, const std::vector<Module>& modules, uint8_t version = 1)
{
    std::vector<Bytes> sections = {gatewayDsi(tag), moduleDii(modules, version)};
    for (const Module& m : modules) {
        uint16_t number = 0;
        for (const Bytes& data : blocksOf(m.data, kBlockSize))
            sections.push_back(block(m.id, number++, data, version));
    }
    return sections;
}

Bytes fileObject(uint32_t key, const Bytes& content)
{
    return biopMessage(key32(key), kindBytes("fil"), {}, fileBody(content));
}

Bytes directoryObject(const char (&kind)[4], uint32_t key, const std::vector<Bytes>& bindings)
{
    return biopMessage(key32(key), kindBytes(kind), {}, directoryBody(bindings));
}

Bytes fileBinding(const std::string& name, uint16_t moduleId, uint32_t key, uint8_t tag)
{
    return binding(nameId(name), kindBytes("fil"), objectIor("fil", moduleId, key, tag));
}

// A gateway (module 1, key 1) and its files in module 2, keys from 2 on.
Bytes singleCarousel(const std::vector<std::pair<std::string, Bytes>>& files,
                     const std::vector<Bytes>& moreBindings = {}, const std::vector<Bytes>& moreObjects = {})
{
    const uint8_t tag = componentTag(0);
    std::vector<Bytes> bindings;
    std::vector<Bytes> objects;
    uint32_t key = 2;
    for (const auto& [name, content] : files) {
        bindings.push_back(fileBinding(name, 2, key, tag));
        objects.push_back(fileObject(key++, content));
    }
    bindings.insert(bindings.end(), moreBindings.begin(), moreBindings.end());
    objects.insert(objects.end(), moreObjects.begin(), moreObjects.end());
    const std::vector<Module> modules = {{kGatewayModule, directoryObject("srg", 1, bindings)},
                                         {2, concatAll(objects)}};
    return transportStream(1, {{carouselCycle(tag, modules)}});
}

Bytes inflateOneByteOff()
{
    // The gateway binds "big", a file of 2 MiB in module 2, whose compressed bytes have their
    // last one (of the zlib stream's check value) wrong: it inflates to its whole length, then
    // fails.
    const uint8_t tag = componentTag(0);
    const Bytes big = fileObject(2, Bytes(2u << 20, 0x00));
    Module damaged = compressedModule(2, big);
    damaged.data.back() ^= 0x01;
    const std::vector<Module> modules = {
        {kGatewayModule, directoryObject("srg", 1, {fileBinding("big", 2, 2, tag)})}, damaged};
    std::vector<std::vector<std::vector<Bytes>>> cycles(30, {carouselCycle(tag, modules)});
    return transportStream(1, cycles);
}

Bytes eightUnfinishedModules()
{
    // Two modules of 64 MiB each in blocks of 65,535 bytes (1,024 blocks); of each, one block of
    // 1,000 bytes and 40 empty blocks spread over the module arrive, and never the last block. An
    // empty block takes one packet of the stream and none of its 64 KB slot.
    constexpr uint32_t kModuleSize = 64u << 20;
    constexpr uint16_t kLargestBlock = 65535;
    std::vector<std::vector<Bytes>> cycle(8);
    for (size_t i = 0; i < 8; ++i) {
        std::vector<Bytes>& sections = cycle[i];
        sections.push_back(gatewayDsi(componentTag(i)));
        sections.push_back(dsmccSection(dii(transactionId(1, 1), kDownloadId, kLargestBlock,
                                            {{1, kModuleSize, 1, biopModuleInfo({})},
                                             {2, kModuleSize, 1, biopModuleInfo({})}})));
        for (uint16_t moduleId : {uint16_t(1), uint16_t(2)}) {
            sections.push_back(block(moduleId, 0, countingBytes(1000, uint8_t(i))));
            for (uint16_t n = 1; n <= 40; ++n)
                sections.push_back(block(moduleId, uint16_t(n * 25), {}));
        }
    }
    return transportStream(8, {cycle});
}

Bytes gatewayOfTenThousandFiles()
{
    // File i in module 10 + i / 1000 (a module holds at most 1023 objects), named "f<i>.bin".
    const uint8_t tag = componentTag(0);
    std::vector<Bytes> bindings;
    std::vector<Bytes> files(10);
    for (uint32_t i = 0; i < 10000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%05u.bin", unsigned(i));
        const uint16_t moduleId = uint16_t(10 + i / 1000);
        bindings.push_back(fileBinding(name, moduleId, 100 + i, tag));
        putBytes(files[i / 1000], fileObject(100 + i, Bytes{uint8_t(i)}));
    }
    std::vector<Module> modules = {compressedModule(kGatewayModule, directoryObject("srg", 1, bindings))};
    for (uint16_t m = 0; m < 10; ++m)
        modules.push_back(compressedModule(uint16_t(10 + m), files[m]));
    return transportStream(1, {{carouselCycle(tag, modules)}});
}

Bytes partBesideFile()
{
    return singleCarousel({{"a.part", ascii("the carousel's a.part\n")}, {"a", ascii("the carousel's a\n")}});
}

Bytes directoryNamedAsn1()
{
    // An MHEG-5 application (internal reference 5, one action on start-up) as "a.mhg", and in
    // the directory "(asn1)" (module 2, key 10) the file "a.mhg.txt".
    const Bytes application = {0xA0, 0x0B, 0x02, 0x01, 0x05, 0xA5, 0x06, 0xBF, 0x73, 0x03, 0x02, 0x01, 0x07};
    const uint8_t tag = componentTag(0);
    return singleCarousel({{"a.mhg", application}},
                          {binding(nameId("(asn1)"), kindBytes("dir"), objectIor("dir", 2, 10, tag))},
                          {directoryObject("dir", 10, {fileBinding("a.mhg.txt", 2, 11, tag)}),
                           fileObject(11, ascii("the carousel's own a.mhg.txt\n"))});
}

}  // namespace

Bytes sixteenProgramsTwoModules(uint32_t moduleSize)
{
    // Each program's carousel writes both modules: 32 module files (of 64 MiB from 130 KB of zlib
    // data). The modules hold zeros, no BIOP message: nothing but the module files is written.
    const Module zeros = compressedZeros(1, moduleSize);
    Module second = zeros;
    second.id = 2;
    return transportStream(1, {{carouselCycle(componentTag(0), {zeros, second})}}, 16);
}

Bytes moduleGrowingPerVersion(uint32_t step)
{
    // Versions 1 to 4 of module 1, of 1 to 4 steps: each version a module file of its own.
    std::vector<std::vector<std::vector<Bytes>>> cycles;
    for (uint8_t version = 1; version <= 4; ++version)
        cycles.push_back({carouselCycle(componentTag(0), {compressedZeros(1, uint32_t(version) * step)}, version)});
    return transportStream(1, cycles);
}

namespace {

// ---- Many programs: each program p (from 1) has its PMT on PID 0x0200 + p and lists one MHEG-5
// carousel whose component tag is 0x10 (the tag of carousel 0 above). ----

uint16_t programPmtPid(uint16_t program) { return uint16_t(0x0200 + program); }

Bytes patOfPrograms(uint16_t programs)
{
    std::vector<PatEntry> entries;
    for (uint16_t program = 1; program <= programs; ++program)
        entries.push_back({program, programPmtPid(program)});
    return pat(1, entries);
}

// The PMT of a program that lists the carousel on pid (version `version`), or no stream at all.
Bytes programPmt(uint16_t program, std::optional<uint16_t> pid, uint8_t version = 0)
{
    SectionHeader header;
    header.version = version;
    std::vector<PmtStream> streams;
    if (pid)
        streams.push_back({0x0B, *pid, carouselDescriptors(0)});
    return pmt(program, 0x1FFF, {}, streams, header);
}

// One whole cycle of a small object carousel: a gateway binding one file, "hello.txt".
std::vector<Bytes> helloCarouselCycle()
{
    const uint8_t tag = componentTag(0);
    const std::vector<Module> modules = {
        {kGatewayModule, directoryObject("srg", 1, {fileBinding("hello.txt", 2, 2, tag)})},
        {2, fileObject(2, ascii("hello\n"))}};
    return carouselCycle(tag, modules);
}

Bytes fortyProgramsOnOneCarouselPid()
{
    constexpr uint16_t kPrograms = 40;
    TsBuilder ts;
    ts.section(0x0000, patOfPrograms(kPrograms));
    for (uint16_t program = 1; program <= kPrograms; ++program)
        ts.section(programPmtPid(program), programPmt(program, carouselPid(0)));
    ts.sections(carouselPid(0), helloCarouselCycle(), true);
    return ts.bytes();
}

Bytes carouselListingChurn()
{
    // Sixteen programs of 24 list the carousel at a time, a window that moves on by four programs
    // each round: the four that leave it drop the carousel from their PMT first, then the four that
    // enter add it; a whole cycle of the carousel follows each round. After six rounds the window
    // is back where it began, so every program dropped the carousel and listed it again.
    constexpr uint16_t kPrograms = 24;
    constexpr uint16_t kWindow = 16;
    constexpr uint16_t kStep = 4;
    constexpr uint8_t kRounds = 7;
    const auto listed = [](uint16_t program, uint8_t round) {
        return (program - 1 + kPrograms - (kStep * round) % kPrograms) % kPrograms < kWindow;
    };
    TsBuilder ts;
    ts.section(0x0000, patOfPrograms(kPrograms));
    const std::vector<Bytes> cycle = helloCarouselCycle();
    for (uint8_t round = 0; round < kRounds; ++round) {
        for (const bool adding : {false, true}) {
            for (uint16_t program = 1; program <= kPrograms; ++program) {
                const bool now = listed(program, round);
                const bool changed = round == 0 || now != listed(program, uint8_t(round - 1));
                if (!changed || now != adding)
                    continue;
                const std::optional<uint16_t> pid = now ? std::optional<uint16_t>(carouselPid(0)) : std::nullopt;
                ts.section(programPmtPid(program), programPmt(program, pid, round));
            }
        }
        ts.sections(carouselPid(0), cycle, true);
    }
    return ts.bytes();
}

Bytes moduleOf1101Objects()
{
    // The gateway (key 1) and the files it binds (keys 2 to 1101, one byte each) all in module 1:
    // 1,101 objects where a module holds 1,023. The 78 files past them are named twice, by their
    // binding and by their own message.
    const uint8_t tag = componentTag(0);
    std::vector<Bytes> bindings;
    std::vector<Bytes> files;
    for (uint32_t i = 0; i < 1100; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%04u", unsigned(i));
        bindings.push_back(fileBinding(name, kGatewayModule, 2 + i, tag));
        files.push_back(fileObject(2 + i, Bytes{uint8_t(i)}));
    }
    Bytes module = directoryObject("srg", 1, bindings);
    putBytes(module, concatAll(files));
    return transportStream(1, {{carouselCycle(tag, {compressedModule(kGatewayModule, module)})}});
}

Bytes carouselsOnTheirOwnPids(uint16_t programs)
{
    // Program p's carousel is on PID 0x1000 + p; each PMT is followed by a whole cycle of its
    // carousel.
    TsBuilder ts;
    ts.section(0x0000, patOfPrograms(programs));
    const std::vector<Bytes> cycle = helloCarouselCycle();
    for (uint16_t program = 1; program <= programs; ++program) {
        const uint16_t pid = uint16_t(0x1000 + program);
        ts.section(programPmtPid(program), programPmt(program, pid));
        ts.sections(pid, cycle, true);
    }
    return ts.bytes();
}

}  // namespace

Bytes carouselMessageFlood(uint32_t diis, bool tagsResolve, size_t carousels, uint16_t programs)
{
    // Each DII names 15 modules of one byte, each module's BIOP ModuleInfo 34 taps of
    // BIOP_OBJECT_USE: a section of 3,954 bytes that fills 22 packets. Their association tag is the
    // carousel's own component tag, or 0x0A00 + n, which no PMT lists.
    constexpr uint16_t kModules = 15;
    constexpr uint16_t kTapsPerModule = 34;
    const uint8_t ownTag = componentTag(0);
    std::vector<std::vector<std::vector<Bytes>>> cycles;
    cycles.reserve(diis);
    for (uint32_t n = 0; n < diis; ++n) {
        const uint8_t version = uint8_t(n);
        std::vector<ModuleEntry> modules;
        for (uint16_t m = 0; m < kModules; ++m) {
            std::vector<Bytes> taps;
            for (uint16_t t = 0; t < kTapsPerModule; ++t)
                taps.push_back(tap(t, 0x17, tagsResolve ? ownTag : uint16_t(0x0A00 + t)));
            modules.push_back({uint16_t(m + 1), 1, version, biopModuleInfo(taps)});
        }
        const Bytes section = dsmccSection(dii(transactionId(n & 0x3FFF, 1), kDownloadId, kBlockSize, modules));
        cycles.push_back(std::vector<std::vector<Bytes>>(carousels, {section}));
    }
    return transportStream(carousels, cycles, programs);
}

std::vector<NamedStream> hostileCarouselStreams()
{
    return {
        {"carousel-inflate-one-byte-off.ts", inflateOneByteOff()},
        {"carousel-eight-unfinished-64mib-modules.ts", eightUnfinishedModules()},
        {"carousel-gateway-10000-files.ts", gatewayOfTenThousandFiles()},
        {"carousel-part-beside-file.ts", partBesideFile()},
        {"carousel-directory-named-asn1.ts", directoryNamedAsn1()},
        {"carousel-16-programs-two-64mib-modules.ts", sixteenProgramsTwoModules(64u << 20)},
        {"carousel-module-growing-16mib-per-version.ts", moduleGrowingPerVersion(16u << 20)},
        {"carousel-40-programs-one-pid.ts", fortyProgramsOnOneCarouselPid()},
        {"carousel-24-programs-listing-churn.ts", carouselListingChurn()},
        {"carousel-250-programs-own-pids.ts", carouselsOnTheirOwnPids(250)},
        {"carousel-module-of-1101-objects.ts", moduleOf1101Objects()},
        {"carousel-tap-flood.ts", carouselMessageFlood(kTapFloodDiis, false)},
        {"carousel-message-flood.ts", carouselMessageFlood(kTapFloodDiis, true)},
    };
}

}  // namespace orv::test
