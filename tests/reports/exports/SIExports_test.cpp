// The SI export files of one input: where they go, when they are written, and what the network,
// service, bouquet, program and CRID documents hold (golden outlines in tests/data/reports/exports,
// compared after parsing; ORV_UPDATE_GOLDEN=1 rewrites them).

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ExportFixtures.h"
#include "engine/model/crids/CridSet.h"
#include "engine/model/crids/DefaultAuthorityTable.h"
#include "engine/reports/exports/CridsXmlWriter.h"
#include "engine/reports/exports/ExportParts.h"
#include "engine/reports/tree/TextSanitiser.h"
#include "engine/reports/tree/XmlTreeDoc.h"

namespace orv {
namespace {

using test::ExportRun;
using test::StreamModel;
using test::bodyOutline;
using test::writeExport;

// Every export of a model, in the coordinator's order.
void exportAll(ExportRun& run, const StreamModel& model, const ImageIconList* icons)
{
    // The results of writeExport are not looked at: an export that gives no writer just leaves no
    // file, so callers judge the run by what is on disk afterwards. The null lists below are still
    // passed to the exporter, whereas null icons skip their export altogether.
    SIExport& e = *run.exporter;
    writeExport(e.exportPids(nullptr, nullptr));
    writeExport(e.exportNetworks(model.networks.get(), model.programs.get()));
    writeExport(e.exportPrograms(model.programs.get()));
    writeExport(e.exportServices(model.networks.get(), model.programs.get()));
    writeExport(e.exportBouquets(model.networks.get()));
    writeExport(e.exportProgramCrids(model.crids.get()));
    writeExport(e.exportSeriesCrids(nullptr));
    writeExport(e.exportRecommendationCrids(nullptr));
    if (icons != nullptr)
        writeExport(e.exportPromotionalLinks(icons));
}

// The files below the input's folder, as "SI/Networks.xml" and the like, sorted.
std::vector<std::string> filesOf(const ExportRun& run)
{
    std::vector<std::string> files;
    // The folder must exist already, because the iterator's constructor throws on a missing path.
    // Tests that expect an empty list therefore still rely on the exporter having made the input's
    // folder.
    const std::filesystem::path root = run.folder();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files.push_back(std::filesystem::relative(entry.path(), root).generic_string());
    // The order of directory iteration is unspecified, so the names are sorted to compare with a
    // fixed list.
    std::sort(files.begin(), files.end());
    return files;
}

TEST(SIExportFiles, PathsCommentsAndTheEventTableGate)
{
    StreamModel model;
    ImageIconList icons;
    RctRecord::Identity identity;
    // A record with no links and no images is enough here: the test asks whether the file is
    // written, not what it holds.
    icons.push_back(std::make_unique<RctRecord>(identity, std::vector<std::unique_ptr<RctLinkRecord>>{},
                                                std::vector<std::unique_ptr<ImageIcon>>{}));
    const std::vector<std::string> all = {"Pids.txt",
                                          "RCT/PromotionalLinks.xml",
                                          "SI/Bouquets.xml",
                                          "SI/Networks.xml",
                                          "SI/ProgramCrids.xml",
                                          "SI/Programs.xml",
                                          "SI/RecommendationCrids.xml",
                                          "SI/Services.xml"};
    // With both EIT tables excluded, the CRID documents and the promotional links go as well,
    // while those built from networks and programs stay, and so does the PID list.
    const std::vector<std::string> withoutEvents = {"Pids.txt", "SI/Bouquets.xml", "SI/Networks.xml",
                                                    "SI/Programs.xml", "SI/Services.xml"};
    struct Case {
        const char* name;
        const char* input;
        std::vector<uint8_t> excluded;
        std::vector<std::string> files;
    };
    // Tables 0x4E and 0x50 are excluded first singly and then together: either one left enabled
    // keeps the event documents, so the gate closes when both are off. The last two inputs put
    // hyphens in the folder name that each document quotes in its comment.
    const Case cases[] = {
        {"every file", "a.ts", {}, all},
        {"EIT schedule excluded", "a.ts", {0x50}, all},
        {"EIT present/following excluded", "a.ts", {0x4E}, all},
        {"both EIT tables excluded", "a.ts", {0x4E, 0x50}, withoutEvents},
        {"a name with --", "a--b.ts", {}, all},
        {"a name ending in -", "clip-", {}, all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExportRun run(c.input);
        // The exporter was already built with the address of these settings, so a table disabled
        // now still counts when the exports are asked for.
        for (uint8_t tableId : c.excluded)
            run.settings.disableTableId(tableId);
        exportAll(run, model, &icons);
        std::vector<std::string> expected = c.files;
        expected.erase(std::remove(expected.begin(), expected.end(), "SI/SeriesCrids.xml"), expected.end());
        std::vector<std::string> files = filesOf(run);
        // The series list is null here: its document is written all the same, with no CRID.
        files.erase(std::remove(files.begin(), files.end(), "SI/SeriesCrids.xml"), files.end());
        EXPECT_EQ(files, expected);
        for (const std::string& file : files) {
            // The PID list is plain text, with no XML and no folder comment to check.
            if (file == "Pids.txt")
                continue;
            const std::string path = run.folder() + file;
            // Takes the part up to and including the slash, so "SI/Networks.xml" gives "SI/" and
            // the expected comment names the document's own folder.
            const std::string folder = run.folder(file.substr(0, file.find('/') + 1));
            EXPECT_TRUE(testing::isWellFormedXml(path)) << path;
            // Made a std::string so that the characters are compared, not two pointers. The
            // xmllint check runs for the two hyphenated names, and just status 1 fails it.
            if (c.input != std::string("a.ts")) {
                EXPECT_NE(testing::xmllintStatus(path), 1) << path;
            }
            // The comment holds the folder as a comment may: "--" and a final "-" spaced apart.
            std::string comment;
            // bodyOutline would expect the folder unchanged, which does not hold for a path with
            // "--". The expected text is therefore put through the same conversion as a comment.
            assignXmlComment(comment, folder);
            const std::string outline = testing::xmlOutline(path);
            // rfind with position 0 can match at the very start alone, so this tests that the
            // comment is the first node of the outline.
            EXPECT_EQ(outline.rfind("#comment: " + comment + "\n", 0), 0u) << outline.substr(0, 200);
        }
    }
}

TEST(SIExportFiles, NoWriterWhereNoFileCanBe)
{
    StreamModel model;
    {
        // The demultiplexed folder is a plain file: no folder below it can be made.
        testing::ScratchDir dir;
        const std::string blocker = dir.file("blocker");
        // The temporary stream is closed at the end of this statement, so the plain file is in
        // place before the exporter tries to make a folder under its name.
        std::ofstream(blocker) << "x";
        OutputFolders folders;
        folders.setDemultiplexedFolder(blocker.c_str());
        EngineSettings settings;
        auto exporter = newSIExport(&settings, &folders);
        exporter->setStreamName("/streams/a.ts");
        // The failure shows as a null writer at once, not later in write. The PID list goes
        // straight into the input's folder and the other two go into "SI/", so both levels are
        // tried.
        EXPECT_EQ(exporter->exportPids(nullptr, nullptr), nullptr);
        EXPECT_EQ(exporter->exportNetworks(model.networks.get(), model.programs.get()), nullptr);
        EXPECT_EQ(exporter->exportProgramCrids(model.crids.get()), nullptr);
    }
    {
        // A path of 512 characters is refused, not cut: no file, no folder of another name.
        ExportRun tooLong("a.ts", 512);
        // Makes sure the fixture padded the path to exactly the length under test; otherwise the
        // null writer below could have another cause.
        ASSERT_EQ(tooLong.folder("SI/Networks.xml").size(), 512u);
        EXPECT_EQ(tooLong.exporter->exportNetworks(model.networks.get(), model.programs.get()), nullptr);
        EXPECT_FALSE(std::filesystem::exists(tooLong.folder("SI/Networks.xml")));
        // One character less fits.
        ExportRun fits("a.ts", 511);
        ASSERT_EQ(fits.folder("SI/Networks.xml").size(), 511u);
        EXPECT_TRUE(writeExport(fits.exporter->exportNetworks(model.networks.get(), model.programs.get())));
        EXPECT_TRUE(testing::isWellFormedXml(fits.folder("SI/Networks.xml")));
    }
    // Without a demultiplexed folder, or before an input is named, nothing is written.
    OutputFolders none;
    EngineSettings settings;
    auto exporter = newSIExport(&settings, &none);
    exporter->setStreamName("/streams/a.ts");
    EXPECT_EQ(exporter->exportPrograms(model.programs.get()), nullptr);
    // The constructor has already named an input, so the empty name set next takes it away again
    // while the demultiplexed folder stays valid.
    ExportRun unnamed;
    unnamed.exporter->setStreamName("");
    EXPECT_EQ(unnamed.exporter->exportPrograms(model.programs.get()), nullptr);
}

TEST(SIExportDocuments, NetworksServicesBouquetsAndPrograms)
{
    StreamModel model;
    ExportRun run;
    // One run writes all the documents, and each is then compared with its own golden outline. No
    // icons are passed, so no promotional links are exported.
    exportAll(run, model, nullptr);
    const std::string si = run.folder("SI/");
    testing::expectGolden("exports/networks", bodyOutline(si + "Networks.xml", si));
    testing::expectGolden("exports/services", bodyOutline(si + "Services.xml", si));
    testing::expectGolden("exports/bouquets", bodyOutline(si + "Bouquets.xml", si));
    testing::expectGolden("exports/programs", bodyOutline(si + "Programs.xml", si));
    // In the model, events 1 to 3 of service 0x0101 share the CRID "/show", which has no authority
    // of its own, and event 4 brings a full one with a control byte in it. The service's authority
    // comes from the first SDT stored, before the second replaced that table.
    testing::expectGolden("exports/programcrids", bodyOutline(si + "ProgramCrids.xml", si));
}

TEST(SIExportDocuments, EmptyModel)
{
    ExportRun run;
    ProgramList noComponents;
    // Kept apart from the empty program list, because a program without components and a list
    // without programs give different documents.
    noComponents.push_back(std::make_unique<ProgramEntry>(5, 0x1FFF, 0));
    const ProgramList noPrograms;
    const NetworkList noNetworks;
    const CridGroupList noCrids;
    SIExport& e = *run.exporter;
    writeExport(e.exportNetworks(&noNetworks, &noPrograms));
    writeExport(e.exportPrograms(&noPrograms));
    writeExport(e.exportBouquets(&noNetworks));
    writeExport(e.exportProgramCrids(&noCrids));
    // The series list is null while the programme list is empty; both are expected to give a bare
    // "Crids" element.
    writeExport(e.exportSeriesCrids(nullptr));
    const std::string si = run.folder("SI/");
    EXPECT_EQ(bodyOutline(si + "Networks.xml", si), "Networks\n");
    // This has to be read before the export below, which writes a second document under the same
    // name in the same run.
    EXPECT_EQ(bodyOutline(si + "Programs.xml", si), "Programs\n  TotalPrograms: 0\n");
    // A program without components has an empty "Components".
    writeExport(e.exportPrograms(&noComponents));
    EXPECT_EQ(bodyOutline(si + "Programs.xml", si),
              "Programs\n  TotalPrograms: 1\n  Program\n    ProgramNumber: 5\n    LCN: 0\n    Components\n");
    EXPECT_EQ(bodyOutline(si + "Bouquets.xml", si), "Bouquets\n");
    EXPECT_EQ(bodyOutline(si + "ProgramCrids.xml", si), "Crids\n");
    EXPECT_EQ(bodyOutline(si + "SeriesCrids.xml", si), "Crids\n");
}

// An export that the work after an abort stops before its last element is a document cut short:
// nothing of it is left under its name (nor its temporary beside it), while one the work lets
// finish is the document an unstopped export writes.
TEST(SIExportDocuments, ADocumentTheWorkAfterAnAbortStopsIsNotLeft)
{
    StreamModel model;
    using Make = std::function<std::unique_ptr<SIExportWriter>(SIExport&)>;
    // Each entry makes its writer from the exporter it is handed, so one entry can serve several
    // runs with separate scratch folders. The lambdas hold the model by reference, so it must
    // outlive them.
    struct Document {
        const char* file;
        Make make;
    };
    const Document documents[] = {
        {"Networks.xml", [&](SIExport& e) { return e.exportNetworks(model.networks.get(), model.programs.get()); }},
        {"Services.xml", [&](SIExport& e) { return e.exportServices(model.networks.get(), model.programs.get()); }},
        {"Bouquets.xml", [&](SIExport& e) { return e.exportBouquets(model.networks.get()); }},
        {"Programs.xml", [&](SIExport& e) { return e.exportPrograms(model.programs.get()); }},
        {"ProgramCrids.xml", [&](SIExport& e) { return e.exportProgramCrids(model.crids.get()); }},
    };
    for (const Document& d : documents) {
        SCOPED_TRACE(d.file);
        // What the export weighed after the abort, and whether it was cut short.
        struct Weighed {
            uint64_t itemsAfterAbort;
            bool stopped;
        };
        // Runs one export under a limit. The abort condition is true from the start, so everything
        // written counts as work after the abort, and itemsAfterAbort says how much of it is
        // allowed. The writer is gone when the lambda returns, so callers see the files in their
        // final state.
        auto exportWith = [&](ExportRun& run, uint64_t itemsAfterAbort) {
            std::unique_ptr<SIExportWriter> writer = d.make(*run.exporter);
            WorkAfterAbort work([] { return true; }, itemsAfterAbort);
            if (writer)
                writer->write(&work);
            return Weighed{work.itemsAfterAbort(), work.stopped()};
        };
        ExportRun whole;
        ASSERT_TRUE(writeExport(d.make(*whole.exporter)));
        // The reference comes from a run without any limit. The outline is kept without its folder
        // comment, since each run has a scratch folder of its own.
        const std::string wholeDocument = bodyOutline(whole.folder("SI/") + d.file, whole.folder("SI/"));
        // What the whole document weighs: written after an abort with room to spare.
        ExportRun counted;
        const uint64_t elements = exportWith(counted, 100000).itemsAfterAbort;
        // A count of 0 would make "elements - 1" wrap round to the largest 64-bit value, and the
        // case meant to fall one short would then have no real limit.
        ASSERT_GT(elements, 0u);
        struct Case {
            const char* name;
            uint64_t itemsAfterAbort;
            bool written;
        };
        // If a document weighed 40 items, the limits would be 0, 39 and 40. The last two sit on
        // either side of the boundary: a limit equal to the weight must not stop the export, and
        // one less must.
        const Case cases[] = {
            {"no element after the abort", 0, false},
            {"all but the last element", elements - 1, false},
            {"every element", elements, true},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ExportRun run;
            // A document is either stopped or written, never both, so one flag in the case gives
            // both expectations.
            EXPECT_EQ(exportWith(run, c.itemsAfterAbort).stopped, !c.written);
            const std::string path = run.folder("SI/") + d.file;
            // An assertion that ends the test, because the outline below could not be read from a
            // missing file.
            ASSERT_EQ(std::filesystem::exists(path), c.written);
            if (c.written) {
                EXPECT_EQ(bodyOutline(path, run.folder("SI/")), wholeDocument);
            }
            // Lists every file below the input's folder, so a temporary left under another name
            // would show up too.
            EXPECT_EQ(filesOf(run), c.written ? std::vector<std::string>{std::string("SI/") + d.file}
                                              : std::vector<std::string>{});
        }
    }
}

TEST(SIExportTexts, LinkageTypesAndContentManagementStates)
{
    struct LinkageCase {
        uint8_t type;
        const char* text;
    };
    // The values sit mostly at the edges of ranges: 0x0E is still named and 0x0F is not, 0x7F is
    // reserved and 0x80 user defined, and 0xFE is the last user defined value before 0xFF, which
    // is reserved again.
    const LinkageCase linkages[] = {{0x00, "Reserved"},       {0x05, "Service replacement"},
                                    {0x0E, "Extended event"}, {0x0F, "Reserved"},
                                    {0x40, "Reserved"},       {0x7F, "Reserved"},
                                    {0x80, "User defined"},   {0xFE, "User defined"},
                                    {0xFF, "Reserved"}};
    // EXPECT_STREQ compares the characters, not the pointers. The cast to int makes a failure
    // print the type as a number, since uint8_t would print as a character.
    for (const LinkageCase& c : linkages)
        EXPECT_STREQ(linkageTypeName(c.type), c.text) << int(c.type);
    // The index is the state, so the order matters. States 4 and 5 have no name of their own and
    // both give "Unknown".
    const char* const states[] = {"Not Present", "Free Access EPN", "Free Access No Encryption", "Managed Copy",
                                  "Unknown", "Unknown"};
    // The bound is written out, so it has to change together with the number of entries in the
    // array.
    for (uint32_t state = 0; state < 6; ++state)
        EXPECT_STREQ(contentManagementStateName(state), states[state]) << state;
    // With a null second argument the service cannot be looked up, so the text falls back on its
    // id in decimal: 0x1234 is 4660.
    EXPECT_EQ(linkageText(LinkageInfo(0x05, 1, 2, 0x1234), nullptr),
              "Service replacement linkage to unresolved service (4660)");
}

// A CRID holding control bytes and "--", and an authority holding them, still give a document a
// strict parser accepts; the bytes read back.
TEST(SIExportDocuments, CridBytesThatXmlCannotHold)
{
    DefaultAuthorityTable authorities;
    const std::string authority = "a--\x02-";
    // The ids 1, 2, 3 match the first three of the record's identity below, which is how the
    // authority comes to stand in that record's locator.
    authorities.setServiceAuthority(1, 2, 3, {reinterpret_cast<const uint8_t*>(authority.data()), authority.size()});
    // The set is given the table's address, so the table is declared first and outlives it.
    CridSet set(&authorities);
    // The length is passed because the text holds a zero byte, where a plain C string would end.
    // The 8 bytes are '/', 'x', 0x01, '-', '-', 0x00, 'y' and '-'.
    const std::string crid = std::string("/x\x01--\0y-", 8);
    set.add(std::make_unique<CridRecord>(CridRecord::Identity{1, 2, 3, 4}, 1, 0,
                                         std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(crid.data()),
                                                                  crid.size()),
                                         nullptr));
    auto groups = set.buildGroups();
    testing::ScratchDir dir;
    const std::string path = dir.file("crids.xml");
    TreeDocPtr doc(newXmlTreeDoc(path.c_str()));
    // The document moves into the writer, and writeExport releases both before it returns, so the
    // file is complete when the checks below open it.
    ASSERT_TRUE(writeExport(newCridsXmlWriter(groups.get(), std::move(doc))));
    EXPECT_TRUE(testing::isWellFormedXml(path));
    EXPECT_NE(testing::xmllintStatus(path), 1);
    // Each control byte comes back as four visible characters, so 0x01 reads as a backslash
    // followed by "x01", while the hyphens stay as they are because element text, unlike a
    // comment, may hold "--". The network and stream ids print as four hex digits, the service and
    // event ids in decimal.
    EXPECT_EQ(testing::xmlOutline(path), "Crids\n"
                                         "  Crid\n"
                                         "    CridBytes: /x\\x01--\\x00y-\n"
                                         "    Locators\n"
                                         "      Locator\n"
                                         "        Authority: a--\\x02-\n"
                                         "        OriginalNetworkID: 0x0001\n"
                                         "        TransportStreamID: 0x0002\n"
                                         "        ServiceID: 3\n"
                                         "        EventID: 4\n");
}

}  // namespace
}  // namespace orv
