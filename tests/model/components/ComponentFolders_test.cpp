// Where the handlers' files go: language codes from the stream never climb, add or cut a folder,
// and handlers that the folder builders would put in one folder get folders of their own, the
// first keeping the builder's folder. The whole output tree is walked afterwards.

#include "ComponentKit.h"

namespace orv::test {
namespace {

// Takes each language code as bytes instead of text, so slashes, zero bytes and values above 0x7F
// reach the stream unchanged. Every entry needs exactly three code bytes: with the type and the
// two page ids it is then 8 bytes long, and a code of another length would shift the fields behind
// it.
Bytes subtitlingRaw(std::initializer_list<std::pair<Bytes, uint16_t>> entries)
{
    Bytes body;
    for (const auto& [code, page] : entries) {
        putBytes(body, code);  // ISO_639_language_code, any three bytes
        put8(body, 0x10);      // subtitling_type
        put16(body, page);     // composition_page_id
        put16(body, 0x0002);   // ancillary_page_id
    }
    return descriptor(0x59, body);
}

TEST(ComponentFolders, HostileLanguagesAndCollisionsGiveFoldersOfTheirOwnInsideTheInputsFolder)
{
    RegistryBench bench;
    bench.settings.setScanSubsDVB(1);
    bench.settings.setScanTeletext(1);
    bench.settings.setScanMHEG5(1);
    bench.settings.setBroadcastRecordLists(1);
    bench.settings.setAudioCodec(1);
    bench.registry.onInput("/captures/in.ts");

    // Three of these four codes end up as ___ in the folder name. Entries one and three also share
    // composition page 1, so they meet in one folder and the later one gets _2; entry four is on
    // page 4, which keeps its folder apart.
    const Bytes hostile = subtitlingRaw({{Bytes{'.', '.', '/'}, 1},
                                         {Bytes{'a', '/', 'b'}, 2},
                                         {Bytes{0x00, 'e', 'n'}, 1},
                                         {Bytes{0xFF, 0xFE, 0x2F}, 4}});
    auto program1 = pmtTable(
        1, {
               {0x06, 0x0101, hostile},
               {0x06, 0x0102, teletextEntries({{"eng", 1, 1, 0x00}, {"eng", 2, 8, 0x88}})},
               {0x06, 0x0103, subtitlingRaw({{Bytes{'e', 'n', 'g'}, 1}, {Bytes{'e', 'n', 'g'}, 1}})},
               {0x03, 0x0104, iso639Of("eng")},
               {0x0B, 0x0105, dataBroadcastIdWith(0x0106)},
               {0x0B, 0x0106, dataBroadcastIdWith(0x0106)},
               {0x0B, 0x0107, concat({metadataDescriptor(true), metadataDescriptor(true)})},
           });
    // The audio folder holds the PID but no program number, so PID 0x104 in program 2 leads to the
    // folder that program 1's handler already has.
    auto program2 = pmtTable(2, {{0x03, 0x0104, iso639Of("eng")}});
    bench.registry.onPMT(program1.get());
    bench.registry.onPMT(program2.get());

    // Only the folder name is cleaned: the language a handler is made with keeps its raw bytes, as
    // the ends of the subtitle lines show. The third line is joined from pieces because a zero
    // byte inside the literal would end the string there.
    const std::vector<std::string> expected = {
        "subtitle SUBS/program1/page0x1/___/pid0x101 program 1 ../",
        "subtitle SUBS/program1/page0x2/a_b/pid0x101 program 1 a/b",
        std::string("subtitle SUBS/program1/page0x1/___/pid0x101_2 program 1 ") + '\0' + "en",
        "subtitle SUBS/program1/page0x4/___/pid0x101 program 1 \xFF\xFE/",
        "teletext TXT/program1/eng/pid0x102 kind 0",
        "teletext TXT/program1/eng/pid0x102_2 kind 1",
        "subtitle SUBS/program1/page0x1/eng/pid0x103 program 1 eng",
        "subtitle SUBS/program1/page0x1/eng/pid0x103_2 program 1 eng",
        "audio AUDIO/pid0x104 kind 1 program 1 eng",
        "carousel MHEG5/program1/carouselId.0 mode 4 program 1",
        "carousel MHEG5/program1/carouselId.0_2 mode 4 program 1",
        "carousel BRL/program1/pid0x107 mode 3 program 1",
        "carousel BRL/program1/pid0x107_2 mode 3 program 1",
        "audio AUDIO/pid0x104_2 kind 1 program 2 eng",
    };
    EXPECT_EQ(bench.log.made, expected);
    // The streamed front() is evaluated only when the expectation fails, so it is not called on an
    // empty vector.
    EXPECT_TRUE(bench.log.sharedFolders.empty()) << bench.log.sharedFolders.front();

    // Every file of the output is a handler's own file, in the input's folder.
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(bench.folder.path()))
        if (entry.is_regular_file())
            files.insert(std::filesystem::relative(entry.path(), bench.folder.path()).string());
    std::set<std::string> handlerFiles;
    for (const std::string& folder : bench.log.folders) {
        const std::string kind = folder.find("/SUBS/") != std::string::npos       ? "subtitle"
                                 : folder.find("/TXT/") != std::string::npos      ? "teletext"
                                 : folder.find("/AUDIO/") != std::string::npos    ? "audio"
                                                                                  : "carousel";
        // A handler folder outside the output tree would give a path the walk above cannot have
        // found, and the two sets would differ.
        handlerFiles.insert(std::filesystem::relative(folder + "/" + kind + ".txt", bench.folder.path()).string());
    }
    EXPECT_EQ(files, handlerFiles);
    // Two handlers of one kind in the same folder would write one path, and the count would drop
    // below the number of handlers.
    EXPECT_EQ(files.size(), expected.size());
    for (const std::string& file : files)
        EXPECT_EQ(file.rfind("in.ts/", 0), 0u) << file;

    // The next input claims afresh.
    bench.registry.onInput("/captures/in.ts");
    // Sent alone after a new input, program 2 gets the plain folder, although it got _2 above when
    // program 1 came first.
    bench.registry.onPMT(program2.get());
    EXPECT_EQ(bench.log.made.back(), "audio AUDIO/pid0x104 kind 1 program 2 eng");
}

}  // namespace
}  // namespace orv::test
