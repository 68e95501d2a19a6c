// The decoders of written carousel files: which names an MHEG-5 carousel decodes, where the text
// trees and the TV-Anytime fragments go, and the TV-Anytime container reader, which must never
// read outside the container's bytes; and every file a carousel writes, decoded forms included,
// within the output budget of the scan's carousels.

#include <gtest/gtest.h>

#include <random>

#include "ObjectRig.h"
#include "engine/core/common/OutputBudget.h"
#include "engine/core/common/OutputFile.h"
#include "engine/handlers/carousel/CarouselFileHooks.h"
#include "engine/handlers/carousel/TvaFragmentReader.h"

namespace orv::test {
namespace {

// ---------------------------------------------------------------- TV-Anytime containers

struct TvaPart {
    uint8_t type;
    uint8_t id;
    Bytes data;
};

// num_structures, the 8-byte headers, then each structure's bytes in order.
Bytes tvaContainer(const std::vector<TvaPart>& parts)
{
    Bytes file;
    put8(file, uint32_t(parts.size()));
    uint32_t pointer = uint32_t(1 + 8 * parts.size());
    for (const TvaPart& part : parts) {
        put8(file, part.type);
        put8(file, part.id);
        put24(file, pointer);
        put24(file, uint32_t(part.data.size()));
        pointer += uint32_t(part.data.size());
    }
    for (const TvaPart& part : parts)
        putBytes(file, part.data);
    return file;
}

// An index structure: two leading bytes, then (offset, version, id) per entry.
Bytes tvaIndex(const std::vector<TvaIndexEntry>& entries)
{
    Bytes index = {0x00, 0x00};
    for (const TvaIndexEntry& e : entries) {
        put16(index, e.offset);
        put8(index, e.version);
        put24(index, e.id);
    }
    return index;
}

struct FragmentFacts {
    uint32_t id;
    int64_t size;
    bool hasData;
    bool operator==(const FragmentFacts&) const = default;
};

std::vector<FragmentFacts> factsOf(const Bytes& file)
{
    std::vector<FragmentFacts> out;
    const TvaFragmentReader reader(spanOf(file));
    for (const TvaFragment& f : reader.fragments())
        out.push_back({f.id, f.size, f.data.has_value()});
    return out;
}

TEST(TvaFragmentReader, TheRepositoryHeaderMayComeBeforeTheIndexHeader)
{
    const Bytes repository = countingBytes(40);
    const Bytes index = tvaIndex({{0, 1, 0}, {10, 1, 5}, {25, 2, 0x1A2}});
    const Bytes indexFirst = tvaContainer({{1, 0, index}, {2, 0, repository}});
    const Bytes repositoryFirst = tvaContainer({{2, 0, repository}, {1, 0, index}});
    // Offsets 0, 10 and 25 in a repository of 40 bytes: 10, 15 and 15 bytes.
    const std::vector<FragmentFacts> expected = {{0, 10, true}, {5, 15, true}, {0x1A2, 15, true}};
    EXPECT_EQ(factsOf(indexFirst), expected);
    EXPECT_EQ(factsOf(repositoryFirst), expected);
    const TvaFragmentReader reader(spanOf(repositoryFirst));
    EXPECT_EQ(Bytes(reader.fragments()[1].data->begin(), reader.fragments()[1].data->end()),
              Bytes(repository.begin() + 10, repository.begin() + 25));
}

TEST(TvaFragmentReader, StructuresAndFragmentsOutsideTheirBytesAreNotUsed)
{
    const Bytes repository = countingBytes(40);
    struct Case {
        const char* name;
        Bytes file;
        std::vector<FragmentFacts> fragments;
    };
    Bytes indexPastTheEnd = tvaContainer({{1, 0, tvaIndex({{0, 1, 1}})}, {2, 0, repository}});
    indexPastTheEnd[6] = 0x7F;  // the index's structure_length reaches past the file
    Bytes repositoryPastTheEnd = tvaContainer({{1, 0, tvaIndex({{0, 1, 1}})}, {2, 0, repository}});
    repositoryPastTheEnd[12] = 0x01;  // the repository's structure_ptr moves past the file
    const Case cases[] = {
        // The second entry's offset is lower: the first fragment's size is negative.
        {"LowerOffset", tvaContainer({{1, 0, tvaIndex({{20, 1, 1}, {5, 1, 2}})}, {2, 0, repository}}),
         {{1, -15, false}, {2, 35, true}}},
        {"OffsetPastTheRepository", tvaContainer({{1, 0, tvaIndex({{41, 1, 1}})}, {2, 0, repository}}),
         {{1, -1, false}}},
        {"IndexPastTheEnd", indexPastTheEnd, {}},
        {"RepositoryPastTheEnd", repositoryPastTheEnd, {{1, 0, false}}},
        {"NoRepository", tvaContainer({{1, 0, tvaIndex({{0, 1, 1}})}}), {{1, 0, false}}},
        {"NoIndex", tvaContainer({{2, 0, repository}, {3, 0, Bytes(12, 0)}}), {}},
        // An index structure of 14 bytes holds 2 entries; of 13 bytes, 1.
        {"Index14Bytes", tvaContainer({{1, 0, Bytes(14, 0)}, {2, 0, repository}}), {{0, 0, true}, {0, 40, true}}},
        {"Index13Bytes", tvaContainer({{1, 0, Bytes(13, 0)}, {2, 0, repository}}), {{0, 40, true}}},
        {"IndexOf5Bytes", tvaContainer({{1, 0, Bytes(5, 0)}, {2, 0, repository}}), {}},
        // More headers claimed than the file holds: the ones that lie in it are read.
        {"CountPastTheHeaders", [&] {
             Bytes f = tvaContainer({{1, 0, tvaIndex({{0, 1, 1}})}, {2, 0, repository}});
             f[0] = 0xFF;
             return f;
         }(),
         {{1, 40, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(factsOf(c.file), c.fragments);
    }
}

TEST(TvaFragmentReader, AOneByteFileHasNoStructuresAndAtMost128EntriesAreTaken)
{
    EXPECT_EQ(TvaContainer(spanOf(Bytes{0x05})).getNumStructures(), 0u);
    EXPECT_TRUE(TvaContainer(spanOf(Bytes{0x05})).structures().empty());
    EXPECT_TRUE(factsOf(Bytes{0x05}).empty());

    std::vector<TvaIndexEntry> entries;
    for (uint16_t e = 0; e < 200; ++e)
        entries.push_back({uint16_t(e * 2), 1, e});
    const Bytes file = tvaContainer({{1, 0, tvaIndex(entries)}, {2, 0, countingBytes(400)}});
    const std::vector<FragmentFacts> facts = factsOf(file);
    ASSERT_EQ(facts.size(), 128u);
    EXPECT_EQ(facts.back(), (FragmentFacts{127, 400 - 254, true}));
}

TEST(TvaFragmentReader, RandomContainersNeverReadOutsideTheirBytes)
{
    std::mt19937 random(46);
    const Bytes valid = tvaContainer(
        {{2, 0, countingBytes(60)}, {1, 0, tvaIndex({{0, 1, 0}, {20, 1, 7}, {50, 2, 0x1A2}})}, {4, 0, Bytes(9, 1)}});
    for (int round = 0; round < 20000; ++round) {
        // A copy of exactly its size on the heap: a read past it is an error the sanitizers see.
        const size_t size = round % 4 == 0 ? random() % 64 : valid.size();
        std::vector<uint8_t> file(size);
        for (size_t i = 0; i < size; ++i)
            file[i] = round % 4 == 0 ? uint8_t(random()) : valid[i];
        if (round % 4 != 0) {
            for (int flips = 1 + int(random() % 4); flips > 0; --flips)
                file[random() % size] = uint8_t(random() % 3 == 0 ? 0xFF : random());
        }
        const dsmcc::ByteSpan bytes(file.data(), file.size());
        const TvaFragmentReader reader(bytes);
        ASSERT_LE(reader.fragments().size(), TvaFragmentReader::kMaxEntries);
        for (const TvaFragment& fragment : reader.fragments()) {
            if (!fragment.data)
                continue;
            ASSERT_GE(fragment.data->data(), file.data());
            ASSERT_LE(fragment.data->data() + fragment.data->size(), file.data() + file.size());
            ASSERT_EQ(int64_t(fragment.data->size()), fragment.size);
        }
        for (const std::optional<TvaStructure>& s : TvaContainer(bytes).structures()) {
            if (s && !s->data.empty()) {
                ASSERT_GE(s->data.data(), file.data());
                ASSERT_LE(s->data.data() + s->data.size(), file.data() + file.size());
            }
        }
    }
}

// ---------------------------------------------------------------- file names and the factory

TEST(CarouselFileHooks, MhegFileNamesAreThoseWithoutExtensionOrWithAnMhegOneCaseSensitive)
{
    const std::pair<const char*, bool> cases[] = {
        {"startup", true},  {"a.mhg", true},  {"scene.mheg5", true}, {"data.asn1", true}, {"x.y.mheg", true},
        {".mhg", true},     {"b.MHEG", false}, {"c.txt", false},     {"d.", false},       {"mhg.txt", false},
    };
    for (const auto& [name, decoded] : cases)
        EXPECT_EQ(isMhegFileName(name), decoded) << name;
}

TEST(CarouselFileHooks, FragmentFilesAreNamedByIdAndVersion)
{
    EXPECT_EQ(tvaFragmentFileName(0, 2), "tvamain(ver2).xml");
    EXPECT_EQ(tvaFragmentFileName(0x1A2, 3), "1A2(ver3).xml");
    EXPECT_EQ(tvaFragmentFileName(0xFFFFFF, 255), "FFFFFF(ver255).xml");
}

TEST(CarouselFileHooks, OnlyMetadataAndMheg5CarouselsGetDecoders)
{
    struct Case {
        uint32_t mode;
        const char* name;
        bool decoded;
    };
    const Case cases[] = {
        {4, "a.mhg", true},  {4, "c.txt", false}, {3, "c.txt", true},  {3, "a.mhg", true}, {3, "", false},
        {2, "a.mhg", false}, {2, "startup", false}, {1, "a.mhg", false}, {0, "startup", false},
    };
    for (const Case& c : cases) {
        CarouselFileHookFactory factory(c.mode);
        EXPECT_EQ(factory.create(c.name) != nullptr, c.decoded) << c.mode << " " << c.name;
    }
}

// ---------------------------------------------------------------- through the export

// An MHEG-5 application (internal reference 5, one activate action on start-up).
const Bytes kApplication = {0xA0, 0x0B, 0x02, 0x01, 0x05, 0xA5, 0x06, 0xBF, 0x73, 0x03, 0x02, 0x01, 0x07};

Bytes fileMessageOf(uint32_t key, const Bytes& content)
{
    return biopMessage(key32(key), kindBytes("fil"), {}, fileBody(content));
}

// A carousel whose gateway holds the files, and a folder "epg" holding a copy of the first one.
std::vector<std::string> exportWithHooks(ObjectRig& rig, bool decodeFiles, const std::vector<std::pair<std::string, Bytes>>& files,
                                         const std::string& carousel = "carousel/")
{
    rig.download.sink.setDecodeFiles(decodeFiles);
    rig.gateway(1, 1, key32(1));
    std::vector<Bytes> bindings = {dirBinding("epg", 2)};
    std::vector<Bytes> messages;
    uint32_t key = 10;
    for (const auto& [name, content] : files) {
        bindings.push_back(fileBinding(name, key));
        messages.push_back(fileMessageOf(key++, content));
    }
    messages.push_back(directoryMessage(2, {fileBinding(files.front().first, 10)}));
    messages.insert(messages.begin(), gatewayMessage(bindings));
    rig.module(1, concatAll(messages));
    std::vector<std::string> entries = objectEntries(rig.exportTree(), carousel);
    rig.download.sink.close();
    return entries;
}

// The decoded forms' entries of a listing: those of the carousel folder's tree "tree/".
std::vector<std::string> decodedEntries(const std::vector<std::string>& listing, const std::string& tree)
{
    std::vector<std::string> out;
    const std::string prefix = "carousel/" + tree;
    for (const std::string& entry : listing) {
        if (entry.rfind(prefix, 0) == 0 && entry.size() > prefix.size())
            out.push_back(entry.substr(prefix.size()));
    }
    return out;
}

TEST(CarouselFileHooks, AnMheg5CarouselPrintsItsMhegFilesIntoAnAsn1TreeBesideTheObjectCarousel)
{
    ObjectRig rig(4, {}, "carousel", true);
    const auto entries = exportWithHooks(rig, true, {{"a.mhg", kApplication}, {"c.txt", kApplication}, {"startup", kApplication}});
    EXPECT_EQ(entries, (std::vector<std::string>{"SRG/", "SRG/a.mhg", "SRG/c.txt", "SRG/epg/", "SRG/epg/a.mhg", "SRG/startup"}));
    const auto listing = listTree(rig.download.out.path());
    EXPECT_EQ(decodedEntries(listing, "(asn1)/"),
              (std::vector<std::string>{"SRG/", "SRG/a.mhg.txt", "SRG/epg/", "SRG/epg/a.mhg.txt", "SRG/startup.txt"}));
    EXPECT_EQ(readText(rig.carouselPath("(asn1)/SRG/a.mhg.txt")), readText(rig.carouselPath("(asn1)/SRG/epg/a.mhg.txt")));
    const std::string text = readText(rig.carouselPath("(asn1)/SRG/a.mhg.txt"));
    EXPECT_EQ(text.rfind("<InterchangedObject>\n", 0), 0u) << text;
    EXPECT_NE(text.find("<internal-reference>5</internal-reference>"), std::string::npos) << text;
}

TEST(CarouselFileHooks, AMetadataCarouselSplitsItsContainersIntoAFragmentsTreeBesideTheObjectCarousel)
{
    ObjectRig rig(3, {}, "carousel", true);
    const Bytes container = tvaContainer({{1, 0, tvaIndex({{0, 2, 0}, {4, 3, 0x1A2}})}, {2, 0, ascii("<a/><b></b>")}});
    const auto entries = exportWithHooks(rig, true, {{"meta.bin", container}});
    EXPECT_EQ(entries, (std::vector<std::string>{"SRG/", "SRG/epg/", "SRG/epg/meta.bin", "SRG/meta.bin"}));
    EXPECT_EQ(decodedEntries(listTree(rig.download.out.path()), "fragments/"),
              (std::vector<std::string>{"SRG/", "SRG/1A2(ver3).xml", "SRG/epg/", "SRG/epg/1A2(ver3).xml",
                                        "SRG/epg/tvamain(ver2).xml", "SRG/tvamain(ver2).xml"}));
    EXPECT_EQ(readText(rig.carouselPath("fragments/SRG/tvamain(ver2).xml")), "<a/>");
    EXPECT_EQ(readText(rig.carouselPath("fragments/SRG/1A2(ver3).xml")), "<b></b>");
}

TEST(CarouselFileHooks, CarouselNamesNeverReachTheDecodedFormsAndAClashAmongThemIsCounted)
{
    // The carousel has its own folders "(asn1)" and "fragments" with a file each named as a decoded
    // form would be, a file "x" and a folder "x.txt" holding an MHEG-5 file (the text tree of "x"
    // and the folder of the other's text tree would take the same place).
    struct Case {
        uint32_t mode;
        std::vector<std::string> own;  // the carousel's files that must keep their bytes
        uint32_t refused;
    };
    const Case cases[] = {
        {4, {"SRG/(asn1)/a.mhg.txt", "SRG/fragments/tvamain(ver2).xml"}, 1},
        {3, {"SRG/(asn1)/a.mhg.txt", "SRG/fragments/tvamain(ver2).xml"}, 0},
    };
    const Bytes container = tvaContainer({{1, 0, tvaIndex({{0, 2, 0}})}, {2, 0, ascii("<a/>")}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ObjectRig rig(c.mode, {}, "carousel", true);
        rig.download.sink.setDecodeFiles(true);
        rig.gateway(1, 1, key32(1));
        const Bytes decodable = c.mode == 4 ? kApplication : container;
        rig.module(1, concatAll({gatewayMessage({fileBinding("a.mhg", 10), dirBinding("(asn1)", 2),
                                                 dirBinding("fragments", 3), fileBinding("x", 13), dirBinding("x.txt", 4)}),
                                 fileMessageOf(10, decodable), fileMessageOf(13, decodable), fileMessageOf(14, decodable),
                                 directoryMessage(2, {fileBinding("a.mhg.txt", 11)}), fileMessage(11, "own text"),
                                 directoryMessage(3, {fileBinding("tvamain(ver2).xml", 12)}), fileMessage(12, "own xml"),
                                 directoryMessage(4, {fileBinding("b.mhg", 14)})}));
        const auto entries = objectEntries(rig.exportTree());
        rig.download.sink.close();
        EXPECT_EQ(readText(rig.carouselPath("ObjectCarousel/SRG/(asn1)/a.mhg.txt")), "own text");
        EXPECT_EQ(readText(rig.carouselPath("ObjectCarousel/SRG/fragments/tvamain(ver2).xml")), "own xml");
        EXPECT_EQ(std::count(entries.begin(), entries.end(), "SRG/x.txt/b.mhg"), 1);
        EXPECT_EQ(rig.sink().getRefusedPathCount(), c.refused);
    }
}

TEST(CarouselFileHooks, NothingIsDecodedWithDecodeFilesOffOrInAnObjectCarouselOfMode2)
{
    const Bytes container = tvaContainer({{1, 0, tvaIndex({{0, 2, 0}})}, {2, 0, ascii("<a/>")}});
    const std::vector<std::string> plain = {"SRG/", "SRG/a.mhg", "SRG/epg/", "SRG/epg/a.mhg", "SRG/meta"};
    for (uint32_t mode : {3u, 4u}) {
        ObjectRig rig(mode, {}, "carousel", true);
        EXPECT_EQ(exportWithHooks(rig, false, {{"a.mhg", kApplication}, {"meta", container}}), plain) << mode;
    }
    ObjectRig rig(2, {}, "carousel", true);
    EXPECT_EQ(exportWithHooks(rig, true, {{"a.mhg", kApplication}, {"meta", container}}), plain);
}

TEST(CarouselFileHooks, AnOutputPathPastTheEnginesPathsIsRefusedAndCounted)
{
    // A carousel folder long enough that the object files "<folder>/ObjectCarousel/SRG//m" and
    // "<folder>/ObjectCarousel/SRG//epg/m" still fit in 511 characters. A text tree's path is
    // shorter than its file's ("/(asn1)" for "/ObjectCarousel", ".txt" added), so it always fits;
    // a fragment's path ("<folder>/fragments/SRG///tvamain(ver2).xml") and the module file's do not.
    struct Case {
        uint32_t mode;
        Bytes content;
        std::vector<std::string> decoded;
        uint32_t refused;
    };
    const Bytes container = tvaContainer({{1, 0, tvaIndex({{0, 2, 0}})}, {2, 0, ascii("<a/>")}});
    const Case cases[] = {
        {4, kApplication, {"SRG/", "SRG/epg/", "SRG/epg/m.txt", "SRG/m.txt"}, 1},
        {3, container, {"SRG/", "SRG/epg/"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        TempFolder probe;
        const size_t base = probe.path().size() + 1;
        const std::string carousel =
            std::string(200, 'c') + "/" + std::string(200, 'd') + "/" + std::string(485 - base - 402, 'e');
        ObjectRig rig(c.mode, {}, carousel, true);
        ASSERT_EQ(rig.download.out.path().size() + 1 + carousel.size(), 485u);
        const auto entries = exportWithHooks(rig, true, {{"m", c.content}}, carousel + "/");
        EXPECT_EQ(entries, (std::vector<std::string>{"SRG/", "SRG/epg/", "SRG/epg/m", "SRG/m"}));
        const std::string tree = c.mode == 4 ? "/(asn1)/" : "/fragments/";
        std::vector<std::string> decoded;
        for (const std::string& entry : listTree(rig.download.out.path())) {
            const std::string prefix = carousel + tree;
            if (entry.rfind(prefix, 0) == 0 && entry.size() > prefix.size())
                decoded.push_back(entry.substr(prefix.size()));
        }
        EXPECT_EQ(decoded, c.decoded);
        EXPECT_EQ(rig.sink().getRefusedPathCount(), c.refused);
    }
}

// ---------------------------------------------------------------- the output budget

// What one carousel wrote within a budget: the bytes of each file the budget counts (everything
// but the message and stream event documents) by its path below the carousel folder, and every
// temporary left behind.
struct BudgetedOutput {
    std::map<std::string, Bytes> files;
    std::vector<std::string> temporaries;
    uint32_t notWritten = 0;
};

// An MHEG-5 carousel (files, an MHEG-5 file in two folders, a stream object) or a metadata
// carousel (a TV-Anytime container in two folders), decoded, written within the budget.
BudgetedOutput writeWithin(uint32_t mode, OutputBudget& budget)
{
    ObjectRig rig(mode, {}, "carousel", true);
    rig.download.sink.setOutputBudget(&budget);
    rig.download.sink.setDecodeFiles(true);
    rig.gateway(1, 1, key32(1));
    const Bytes container = tvaContainer({{1, 0, tvaIndex({{0, 2, 0}, {4, 3, 0x1A2}})}, {2, 0, ascii("<a/><b></b>")}});
    const Bytes decodable = mode == 4 ? kApplication : container;
    rig.module(1, concatAll({gatewayMessage({fileBinding("a.mhg", 10), fileBinding("big.bin", 11), dirBinding("epg", 2),
                                             binding(nameId("clip"), kindBytes("str"), ior(kindBytes("str"), 1, key32(12)))}),
                             fileMessageOf(10, decodable), fileMessageOf(11, countingBytes(3000)),
                             directoryMessage(2, {fileBinding("a.mhg", 10)}),
                             biopMessage(key32(12), kindBytes("str"), streamInfo({}, false),
                                         streamBody({tap(1, 0x0B, 0x20), tap(2, 0x0D, 0x21)}))}));
    rig.exportTree();
    rig.download.sink.close();
    BudgetedOutput out;
    const std::string root = rig.download.out.path() + "/carousel/";
    for (const std::string& entry : listTree(root)) {
        if (entry.back() == '/')
            continue;
        if (isTemporaryFileName(std::filesystem::path(entry).filename().string()))
            out.temporaries.push_back(entry);
        else if (entry != "UserNetworkMessages.xml" && entry != "StreamEvents.xml")
            out.files[entry] = readFile(root + entry);
    }
    out.notWritten = rig.sink().getFilesNotWrittenCount();
    return out;
}

// The object file a decoded form comes from ("" for a file that is none): a text tree
// "(asn1)/<path>.txt" from "ObjectCarousel/<path>", the fragments in "fragments/<folder>/" from
// the one container of that folder, "a.mhg".
std::string sourceOf(const std::string& path)
{
    const std::string asn1 = "(asn1)/";
    const std::string fragments = "fragments/";
    if (path.rfind(asn1, 0) == 0)
        return "ObjectCarousel/" + path.substr(asn1.size(), path.size() - asn1.size() - 4);
    if (path.rfind(fragments, 0) == 0)
        return "ObjectCarousel/" + path.substr(fragments.size(), path.rfind('/') + 1 - fragments.size()) + "a.mhg";
    return {};
}

uint64_t bytesOf(const std::map<std::string, Bytes>& files)
{
    uint64_t bytes = 0;
    for (const auto& [path, content] : files)
        bytes += content.size();
    return bytes;
}

TEST(CarouselOutputBudget, EveryFileIsTakenWholeFromTheBudgetOrNotWrittenAndCounted)
{
    struct Case {
        uint32_t mode;
        uint32_t decoded;  // decoded forms among the files
    };
    // The module file, the two copies of a.mhg, big.bin and clip.txt, and a.mhg's decoded forms:
    // two text trees, or two fragments of each copy.
    for (const Case& c : {Case{4, 2}, Case{3, 4}}) {
        SCOPED_TRACE(c.mode);
        // With room for everything.
        OutputBudget ample({uint64_t(1) << 30, 1000});
        const BudgetedOutput all = writeWithin(c.mode, ample);
        const uint64_t bytes = bytesOf(all.files);
        const uint32_t files = uint32_t(all.files.size());
        EXPECT_EQ(ample.bytes(), bytes);
        EXPECT_EQ(ample.files(), files);
        EXPECT_EQ(all.notWritten, 0u);
        ASSERT_EQ(files, 5 + c.decoded) << ::testing::PrintToString(all.files);
        // Room for less: what is written is whole and within the limits, the rest is counted.
        const OutputLimits limits[] = {
            {bytes, files}, {bytes - 1, files}, {bytes, files - 1}, {bytes / 2, files}, {bytes, 3}, {0, files}, {bytes, 0},
        };
        for (const OutputLimits& limit : limits) {
            SCOPED_TRACE(std::to_string(limit.bytes) + " bytes, " + std::to_string(limit.files) + " files");
            OutputBudget budget(limit);
            const BudgetedOutput out = writeWithin(c.mode, budget);
            EXPECT_TRUE(out.temporaries.empty()) << ::testing::PrintToString(out.temporaries);
            for (const auto& [path, content] : out.files) {
                ASSERT_EQ(all.files.count(path), 1u) << path;
                EXPECT_EQ(content, all.files.at(path)) << path;
            }
            EXPECT_LE(bytesOf(out.files), limit.bytes);
            EXPECT_LE(out.files.size(), limit.files);
            EXPECT_EQ(budget.bytes(), bytesOf(out.files));
            // Every file missing was refused and counted, but the decoded forms of an object file
            // that was not written, which were never made.
            uint32_t refused = 0;
            for (const auto& [path, content] : all.files) {
                const std::string source = sourceOf(path);
                refused += out.files.count(path) == 0 && (source.empty() || out.files.count(source) == 1);
            }
            EXPECT_EQ(out.notWritten, refused);
            EXPECT_EQ(out.notWritten > 0, limit.bytes < bytes || limit.files < files);
        }
    }
}

}  // namespace
}  // namespace orv::test
