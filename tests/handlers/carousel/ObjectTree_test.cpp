// The object tree of an object carousel and its export: which object is the root, what a binding
// without its message gives, stream objects as text, and names from the broadcast that must never
// move a file outside "<carousel folder>/ObjectCarousel".

#include <gtest/gtest.h>

#include <map>

#include "ObjectRig.h"

namespace orv::test {
namespace {

TEST(ObjectTreeRoot, AKnownGatewayIsTheRootOnlyOnceItsModuleCompleted)
{
    ObjectRig rig;
    rig.gateway(1, 5, key32(1));
    rig.module(6, concatAll({directoryMessage(3, {binding(nameId("x"), kindBytes("fil"), fileIor(4, 6))}), fileMessage(4, "x")}));
    EXPECT_TRUE(objectEntries(rig.exportTree()).empty());
    EXPECT_FALSE(std::filesystem::exists(rig.carouselPath("ObjectCarousel")));

    // The gateway's module, then another service gateway object: the DSI's stays the root.
    rig.module(5, concatAll({gatewayMessage({binding(nameId("root.txt"), kindBytes("fil"), fileIor(2, 5))}),
                             fileMessage(2, "root")}));
    rig.module(7, concatAll({gatewayMessage({binding(nameId("other.txt"), kindBytes("fil"), fileIor(2, 7))}, 9),
                             fileMessage(2, "other")}));
    EXPECT_EQ(objectEntries(rig.exportTree()), (std::vector<std::string>{"SRG/", "SRG/root.txt"}));
    EXPECT_EQ(readText(rig.carouselPath("ObjectCarousel/SRG//root.txt")), "root");
}

// The tree is exported when the handler stops; once the scan is being aborted nothing is written,
// and nothing is counted as not exported either: a Stop is not a loss of the carousel's.
TEST(ObjectTreeRoot, ATreeAStopKeepsFromItsFolderIsNoLoss)
{
    for (const bool aborting : {false, true}) {
        SCOPED_TRACE(aborting ? "aborting" : "not aborting");
        ObjectRig rig;
        rig.gateway(1, 5, key32(1));
        rig.module(5, concatAll({gatewayMessage({binding(nameId("root.txt"), kindBytes("fil"), fileIor(2, 5))}),
                                 fileMessage(2, "root")}));
        rig.download.sink.setAborting([aborting] { return aborting; });
        const std::vector<std::string> entries = objectEntries(rig.exportTree());
        const std::vector<std::string> expected =
            aborting ? std::vector<std::string>() : std::vector<std::string>({"SRG/", "SRG/root.txt"});
        EXPECT_EQ(entries, expected);
        EXPECT_EQ(rig.sink().getNotExportedCount(), 0u);
    }
}

TEST(ObjectTreeRoot, WithoutAnyDsiTheLastServiceGatewayObjectIsTheRoot)
{
    ObjectRig rig;
    rig.module(1, concatAll({gatewayMessage({fileBinding("first", 2)}, 1), fileMessage(2, "1")}));
    rig.module(2, concatAll({gatewayMessage({binding(nameId("second"), kindBytes("fil"), fileIor(2, 2))}, 1),
                             fileMessage(2, "2")}));
    EXPECT_EQ(objectEntries(rig.exportTree()), (std::vector<std::string>{"SRG/", "SRG/second"}));
    EXPECT_EQ(rig.sink().getObjectCount(), 2u);
}

TEST(ObjectTreeExport, ChildrenBoundButNeverReceivedAreWrittenEmpty)
{
    ObjectRig rig;
    rig.module(1, gatewayMessage({fileBinding("file", 2), dirBinding("folder", 3),
                                  binding(nameId("stream"), kindBytes("str"), ior(kindBytes("str"), 1, key32(4)))}));
    EXPECT_EQ(objectEntries(rig.exportTree()),
              (std::vector<std::string>{"SRG/", "SRG/file", "SRG/folder/", "SRG/stream.txt"}));
    EXPECT_TRUE(readFile(rig.carouselPath("ObjectCarousel/SRG//file")).empty());
    const std::string text = readText(rig.carouselPath("ObjectCarousel/SRG//stream.txt"));
    EXPECT_NE(text.find("List of Taps: *****************\nTotal = 0\n"), std::string::npos);
    EXPECT_NE(text.find("Stream Events: *****************\nTotal = 0\n"), std::string::npos);
}

TEST(ObjectTreeExport, AFileBoundInTwoDirectoriesIsWrittenTwice)
{
    ObjectRig rig;
    rig.module(1, concatAll({gatewayMessage({dirBinding("a", 2), dirBinding("b", 3)}),
                             directoryMessage(2, {fileBinding("shared", 9)}), directoryMessage(3, {fileBinding("shared", 9)}),
                             fileMessage(9, "once")}));
    EXPECT_EQ(objectEntries(rig.exportTree()),
              (std::vector<std::string>{"SRG/", "SRG/a/", "SRG/a/shared", "SRG/b/", "SRG/b/shared"}));
    EXPECT_EQ(readText(rig.carouselPath("ObjectCarousel/SRG//a/shared")), "once");
    EXPECT_EQ(readText(rig.carouselPath("ObjectCarousel/SRG//b/shared")), "once");
    EXPECT_EQ(rig.sink().getObjectCount(), 5u);
}

TEST(ObjectTreeExport, EveryChildOfADirectoryIsLinkedAndWhatATreeLimitRefusesIsCounted)
{
    struct Case {
        const char* name;
        uint32_t files;
        uint32_t filesPerModule;
        uint32_t exported;
        // Versions of the files' modules, each with every file's own message (0: the bindings
        // alone name the files).
        uint8_t fileModuleVersions = 0;
    };
    const Case cases[] = {
        {"ThreeThousandFilesOverThreeModules", 3000, 1000, 3000},
        // A module holds at most 1023 objects: the rest of its bindings are counted, not lost.
        {"ElevenHundredFilesInOneModule", 1100, 1100, 1023},
        // An object refused is counted once, however often its binding, its own message and the
        // module's later versions name it.
        {"ElevenHundredFilesWithTheirMessagesInTwoVersions", 1100, 1100, 1023, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectRig rig;
        std::vector<Bytes> bindings;
        std::map<uint16_t, std::vector<Bytes>> fileMessages;
        for (uint32_t i = 0; i < c.files; ++i) {
            const uint16_t moduleId = uint16_t(10 + i / c.filesPerModule);
            bindings.push_back(binding(nameId("f" + std::to_string(i)), kindBytes("fil"), fileIor(100 + i, moduleId)));
            fileMessages[moduleId].push_back(fileMessage(100 + i, "x"));
        }
        // The first binding again: the same child, linked once.
        bindings.push_back(bindings.front());
        rig.module(1, gatewayMessage(bindings));
        for (uint8_t version = 1; version <= c.fileModuleVersions; ++version)
            for (const auto& [moduleId, messages] : fileMessages)
                rig.module(moduleId, concatAll(messages), version);
        const auto entries = objectEntries(rig.exportTree());
        EXPECT_EQ(entries.size(), 1u + c.exported);
        EXPECT_EQ(std::count(entries.begin(), entries.end(), "SRG/f" + std::to_string(c.exported - 1)), 1);
        EXPECT_EQ(rig.sink().getNotExportedCount(), c.files - c.exported);
        EXPECT_EQ(rig.sink().getObjectCount(), 1u + c.exported);
    }
}

TEST(ObjectTreeExport, AnEightByteKeyMakesANewObjectForEveryMessageAndBinding)
{
    ObjectRig rig;
    const Bytes longKey = {1, 2, 3, 4, 5, 6, 7, 8};
    rig.module(1, concatAll({gatewayMessage({binding(nameId("long"), kindBytes("fil"), ior(kindBytes("fil"), 1, longKey))}),
                             biopMessage(longKey, kindBytes("fil"), {}, fileBody(ascii("content")))}));
    const size_t before = rig.tree().objectCount();
    rig.module(1, concatAll({gatewayMessage({binding(nameId("long"), kindBytes("fil"), ior(kindBytes("fil"), 1, longKey))}),
                             biopMessage(longKey, kindBytes("fil"), {}, fileBody(ascii("content")))}),
               2);
    // The gateway is found again; the binding's child and the file message each make another.
    EXPECT_EQ(rig.tree().objectCount(), before + 2);
    EXPECT_EQ(objectEntries(rig.exportTree()), (std::vector<std::string>{"SRG/", "SRG/long"}));
    // The exported child is not the object that holds the content.
    EXPECT_TRUE(readFile(rig.carouselPath("ObjectCarousel/SRG//long")).empty());
}

TEST(ObjectTreeExport, AModuleVersionThatRepeatsUpdatesItsObjectsInPlace)
{
    ObjectRig rig;
    const Bytes module1 = concatAll({gatewayMessage({fileBinding("f", 2)}), fileMessage(2, "one")});
    const Bytes module2 = concatAll({gatewayMessage({fileBinding("f", 2)}), fileMessage(2, "two")});
    for (uint8_t version = 1; version <= 50; ++version)
        rig.module(1, version % 2 ? module1 : module2, version);
    EXPECT_EQ(rig.tree().objectCount(), 2u);
    rig.exportTree();
    EXPECT_EQ(readText(rig.carouselPath("ObjectCarousel/SRG//f")), "two");
}

TEST(StreamObjects, AStreamEventBelowTheGatewayIsWrittenAsItsText)
{
    ObjectRig rig;
    rig.module(1, concatAll({gatewayMessage({binding(nameId("clip"), kindBytes("ste"), ior(kindBytes("ste"), 1, key32(2)))}),
                             biopMessage(key32(2), kindBytes("ste"), streamInfo({ascii("start"), nameId("stop")}),
                                         streamBody({tap(1, 0x0C, 0x30), tap(0x1F, 0x05, 0x31)}, {1, 2}, true))}));
    EXPECT_EQ(objectEntries(rig.exportTree()), (std::vector<std::string>{"SRG/", "SRG/clip.txt"}));
    EXPECT_EQ(readText(rig.carouselPath("ObjectCarousel/SRG//clip.txt")),
              "This is a Orvane text representation of a StreamObject\n\n"
              "\n************ List of Taps: *****************\n"
              "Total = 2\n"
              "    TAP: ID=1, USE=0xc (STR_STATUS_AND_EVENT_USE), assocTag = 48\n"
              "    TAP: ID=1f, USE=0x5 (), assocTag = 49\n"
              "\n*******************************************\n"
              "\n************ Stream Events: *****************\n"
              "Total = 2\n"
              "EventId 1, name = start\n"
              "EventId 2, name = stop\n"
              "\n**********************************************\n");
    // The stream event tap (use 0x0C) is asked for; the other is not.
    EXPECT_EQ(std::count_if(rig.download.taps.requests.begin(), rig.download.taps.requests.end(),
                            [](const RecordingTapRequester::Request& r) { return r.associationTag == 0x30; }),
              1);
}

TEST(StreamObjects, AStreamWithoutTapsAndEventsHasBothBlocksWithTotal0)
{
    ObjectRig rig;
    rig.module(1, concatAll({gatewayMessage({binding(nameId("s"), kindBytes("str"), ior(kindBytes("str"), 1, key32(2)))}),
                             biopMessage(key32(2), kindBytes("str"), streamInfo({}, false), streamBody({}))}));
    rig.exportTree();
    EXPECT_EQ(readText(rig.carouselPath("ObjectCarousel/SRG//s.txt")),
              "This is a Orvane text representation of a StreamObject\n\n"
              "\n************ List of Taps: *****************\nTotal = 0\n"
              "\n*******************************************\n"
              "\n************ Stream Events: *****************\nTotal = 0\n"
              "\n**********************************************\n");
}

// ------------------------------------------------------------------- hostile names

// Everything written below the temporary folder lies in the carousel folder ("a/b/c/carousel/"),
// and there only in its module folder or below "ObjectCarousel/SRG/".
void expectNothingOutsideTheObjectCarousel(const std::vector<std::string>& listing)
{
    for (const std::string& entry : listing) {
        SCOPED_TRACE(entry);
        const bool parent = entry == "a/" || entry == "a/b/" || entry == "a/b/c/" || entry == "a/b/c/carousel/";
        const bool modules = entry.rfind("a/b/c/carousel/DataCarousel/", 0) == 0;
        const bool objects = entry == "a/b/c/carousel/ObjectCarousel/" || entry.rfind("a/b/c/carousel/ObjectCarousel/SRG/", 0) == 0;
        EXPECT_TRUE(parent || modules || objects);
        EXPECT_EQ(entry.find("/../"), std::string::npos);
        EXPECT_EQ(entry.find(".part"), std::string::npos);
    }
}

TEST(ExportPathSafety, HostileNamesAreNotWrittenAndNothingLeavesTheObjectCarousel)
{
    const std::string name127(127, 'n');
    struct Case {
        const char* name;
        Bytes id;
        bool written;
    };
    const Case cases[] = {
        {"DotDot", nameId(".."), false},
        {"Dot", nameId("."), false},
        {"Slash", nameId("a/b"), false},
        {"Backslash", nameId("a\\b"), false},
        {"DotDotNulX", ascii(std::string("..\0x", 4)), false},
        {"XNulY", ascii(std::string("x\0y", 3)), false},
        {"ControlByte", ascii("\x01"), false},
        {"Delete", ascii("a\x7F"), false},
        {"Empty", Bytes{}, false},
        {"JustTheTerminator", Bytes{0}, false},
        {"Name127Bytes", ascii(name127), true},
        {"TwoDotsAndMore", nameId("..\xF9"), true},
        {"Ordinary", nameId("index.html"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectRig rig(2, {}, "a/b/c/carousel");
        rig.module(1, concatAll({gatewayMessage({binding(c.id, kindBytes("fil"), fileIor(2)),
                                                 binding(c.id, kindBytes("dir"), dirIor(3))}),
                                 fileMessage(2, "content"), directoryMessage(3, {fileBinding("below", 4)}),
                                 fileMessage(4, "below")}));
        const auto listing = rig.exportTree();
        expectNothingOutsideTheObjectCarousel(listing);
        const auto entries = objectEntries(listing, "a/b/c/carousel/");
        if (c.written) {
            std::string name(c.id.begin(), c.id.end());
            if (!name.empty() && name.back() == '\0')
                name.pop_back();
            // Written whole: a file and a folder of the same name cannot both be; the file comes first.
            EXPECT_EQ(entries, (std::vector<std::string>{"SRG/", "SRG/" + name}));
        } else {
            EXPECT_EQ(entries, (std::vector<std::string>{"SRG/"}));
            EXPECT_EQ(rig.sink().getNotExportedCount(), 2u);
        }
    }
}

TEST(ExportPathSafety, TheRootIsSrgWhateverABindingCallsIt)
{
    ObjectRig rig(2, {}, "a/b/c/carousel");
    rig.gateway(1, 1, key32(1));
    rig.module(1, concatAll({gatewayMessage({dirBinding("sub", 3), fileBinding("f", 2)}), fileMessage(2, "f"),
                             directoryMessage(3, {binding(nameId("../../x"), kindBytes("srg"), ior(kindBytes("srg"), 1, key32(1))),
                                                  binding(nameId("up"), kindBytes("srg"), ior(kindBytes("srg"), 1, key32(1)))})}));
    const auto listing = rig.exportTree();
    expectNothingOutsideTheObjectCarousel(listing);
    // "../../x" is refused; "up" is the root again, already being written above: not entered.
    EXPECT_EQ(objectEntries(listing, "a/b/c/carousel/"), (std::vector<std::string>{"SRG/", "SRG/f", "SRG/sub/"}));
}

TEST(ExportPathSafety, ADirectoryLoopIsWrittenOnceAlongEachPath)
{
    ObjectRig rig(2, {}, "a/b/c/carousel");
    rig.module(1, concatAll({gatewayMessage({dirBinding("a", 2)}), directoryMessage(2, {dirBinding("b", 3), dirBinding("self", 2)}),
                             directoryMessage(3, {dirBinding("back", 2), fileBinding("f", 4)}), fileMessage(4, "f")}));
    const auto listing = rig.exportTree();
    expectNothingOutsideTheObjectCarousel(listing);
    // An object has one name, the last binding's: directory 2 is "back". Its bindings "self" and
    // "back" lead to directories already being written: not entered again.
    EXPECT_EQ(objectEntries(listing, "a/b/c/carousel/"),
              (std::vector<std::string>{"SRG/", "SRG/back/", "SRG/back/b/", "SRG/back/b/f"}));
}

TEST(ExportPathSafety, APathLongerThan511CharactersIsRefusedNotCut)
{
    ObjectRig rig(2, {}, "a/b/c/carousel");
    // Directories of 120-character names, each inside the one before: the fourth would pass 511.
    std::vector<Bytes> messages = {gatewayMessage({dirBinding(std::string(120, 'a'), 2)})};
    for (uint32_t level = 2; level <= 6; ++level)
        messages.push_back(directoryMessage(level, {dirBinding(std::string(120, char('a' + level - 1)), level + 1)}));
    rig.module(1, concatAll(messages));
    const auto listing = rig.exportTree();
    expectNothingOutsideTheObjectCarousel(listing);
    const std::string base = rig.carouselPath("ObjectCarousel/");
    for (const std::string& entry : objectEntries(listing, "a/b/c/carousel/")) {
        EXPECT_LE(base.size() + entry.size() + 1, 511u);
        EXPECT_EQ(entry.back(), '/');
    }
    EXPECT_GE(rig.sink().getRefusedPathCount(), 1u);
}

TEST(ExportPathSafety, ADirectoryBindingOneSubdirectoryUnder255NamesIsOneChild)
{
    // Twelve levels, each binding the next directory 255 times: one object, one child, one name.
    ObjectRig rig(2, {}, "a/b/c/carousel");
    std::vector<Bytes> messages = {gatewayMessage({dirBinding("t", 100)})};
    for (uint32_t level = 0; level < 12; ++level) {
        std::vector<Bytes> bindings;
        for (int i = 0; i < 255; ++i) {
            char name[8];
            std::snprintf(name, sizeof name, "%03d", i);
            bindings.push_back(dirBinding(name, 101 + level));
        }
        messages.push_back(directoryMessage(100 + level, bindings));
    }
    rig.module(1, concatAll(messages));
    const auto listing = rig.exportTree();
    expectNothingOutsideTheObjectCarousel(listing);
    EXPECT_EQ(rig.sink().getObjectCount(), 1u + 1u + 12u);
    EXPECT_EQ(std::count(listing.begin(), listing.end(),
                         "a/b/c/carousel/ObjectCarousel/SRG/t/254/254/254/254/254/254/254/254/254/254/254/254/"),
              1);
}

TEST(ExportPathSafety, AnExponentialTreeEndsAtTheEntryLimit)
{
    // Eleven levels of two directories, each binding both of the next level: 2^11 paths. The
    // limit is lowered here only to keep the test's folder small.
    CarouselLimits limits;
    limits.maxExportEntries = 500;
    ObjectRig rig(2, limits, "a/b/c/carousel");
    std::vector<Bytes> messages = {gatewayMessage({dirBinding("l", 100), dirBinding("r", 200)})};
    for (uint32_t level = 0; level < 11; ++level) {
        for (uint32_t side : {100u, 200u})
            messages.push_back(directoryMessage(side + level, {dirBinding("l", 101 + level), dirBinding("r", 201 + level)}));
    }
    rig.module(1, concatAll(messages));
    rig.controller.exportTree();
    EXPECT_TRUE(rig.controller.exporter().stoppedAtLimit());
    EXPECT_EQ(rig.controller.exporter().writtenEntries(), 500u);
    EXPECT_EQ(rig.sink().getObjectCount(), 500u);
    EXPECT_GT(rig.sink().getNotExportedCount(), 0u);
    expectNothingOutsideTheObjectCarousel(listTree(rig.download.out.path()));
}

}  // namespace
}  // namespace orv::test
