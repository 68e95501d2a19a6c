#include "engine/core/common/ScanFolderClaim.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/common/OutputFileCases.h"
#include "core/engine/TempFolder.h"
#include "engine/core/common/OutputFile.h"
#include "engine/core/common/OutputFolders.h"
#include "support/OpenDescriptors.h"
#include "support/Signal.h"

namespace orv {
namespace {
namespace claimtest {

namespace fs = std::filesystem;

// The folders of a save folder as the desktop program sets them.
OutputFolders saveFolder(const std::string& base)
{
    OutputFolders folders;
    folders.setSIFolder((base + "/si").c_str());
    folders.setReportFolder((base + "/report").c_str());
    folders.setDemultiplexedFolder((base + "/demultiplexed").c_str());
    return folders;
}

// Makes the save folder's folders that the caller makes (the engine writes into them).
void makeCallersFolders(const std::string& base)
{
    fs::create_directories(base + "/si");
    fs::create_directories(base + "/report");
}

// Whether another scan could claim the folder alone now.
bool heldByAScan(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (fd >= 0)
        ::close(fd);
    return held;
}

// Takes the folder (made when missing) alone, as another program that locks it does: its
// descriptor, or -1.
int holdAlone(const std::string& folder)
{
    fs::create_directories(folder);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 && ::flock(fd, LOCK_EX) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

const std::vector<std::string> kInput = {"/captures/test.ts"};

// A program killed while it saved test.ts left temporaries in the folders a scan of test.ts writes:
// its SI tree document's beside the document, and any at any depth of test.ts's own folder below
// demultiplexed. A scan of test.ts into that save folder removes those and nothing else: not what
// a scan of another input could have left, nothing elsewhere in the save folder, no name near the
// temporaries' form, no folder, link or hard link of that form, and nothing a link leads to.
TEST(ScanFolderClaim, RemovesOnlyTheTemporariesItsScanCouldHaveLeft)
{
    test::TempFolder folder;
    const std::string base = folder.path();
    const std::set<std::string> left = {
        "si/test.ts.xml~Mgemkg.part",
        "demultiplexed/test.ts/x~zZ9aA0.part",
        "demultiplexed/test.ts/AUDIO/pid0x2b9/audiotrack.mpa~MhT0rv.part",
        "demultiplexed/test.ts/SI/Services.xml~000000.part",
        "demultiplexed/test.ts/MHP/carouselId.1/dir~AbC123.part/file~AbC123.part",  // in a folder of that form
    };
    const std::set<std::string> kept = {
        "si/other.ts.xml~Mgemkg.part",             // another input's document
        "si/test.ts~Mgemkg.part",                  // not the document's name
        "si/deeper/test.ts.xml~Mgemkg.part",       // below the SI folder
        "demultiplexed/other.ts/x~zZ9aA0.part",    // another input's folder
        "demultiplexed/x~zZ9aA0.part",             // beside the inputs' folders
        "report/list.txt~AbC123.part",             // the caller's lists
        "notes~AbC123.part",                       // the save folder itself
        "demultiplexed/test.ts/notes~AbC12.part",  // five characters
        "demultiplexed/test.ts/notes~AbC1234.part",     // seven
        "demultiplexed/test.ts/notes~AbC-23.part",      // not a letter or digit
        "demultiplexed/test.ts/notes~AbC1\xC3\xA9.part",  // a letter outside ASCII, in UTF-8
        "demultiplexed/test.ts/notes~AbC12\xE9.part",     // and in Latin-1
        "demultiplexed/test.ts/notesAbC123.part",       // no tilde
        "demultiplexed/test.ts/notes~AbC123.prt",
        "demultiplexed/test.ts/notes~AbC123.part.bak",
        "demultiplexed/test.ts/notes~AbC123.PART",
        "demultiplexed/test.ts/video.part",
        "demultiplexed/test.ts/AUDIO/audiotrack.mpa",
        "mine.txt",
        "elsewhere/y~AbC123.part",
    };
    for (const std::string& name : left)
        folder.file(name, 1);
    for (const std::string& name : kept)
        folder.file(name, 1);
    fs::create_directories(base + "/demultiplexed/test.ts/empty~AbC123.part");
    // A link of the form to a file of the user's, a link to a folder holding a temporary, and a
    // second name of a file outside.
    fs::create_symlink(base + "/mine.txt", base + "/demultiplexed/test.ts/link~AbC123.part");
    fs::create_directory_symlink(base + "/elsewhere", base + "/demultiplexed/test.ts/elsewhere");
    fs::create_hard_link(base + "/mine.txt", base + "/demultiplexed/test.ts/~hardln.part");

    const std::set<std::string> before = test::entriesIn(base);
    std::size_t removed = 0;
    {
        const ScanFolderClaim claim(saveFolder(base), kInput);
        removed = claim.removed();
        EXPECT_EQ(claim.held(), (std::vector<std::string>{base + "/si", base + "/demultiplexed/test.ts",
                                                          base + "/report"}));
    }
    EXPECT_EQ(removed, left.size());
    std::set<std::string> expected;
    for (const std::string& entry : before)
        if (left.count(entry) == 0)
            expected.insert(entry);
    EXPECT_EQ(test::entriesIn(base), expected);
    EXPECT_TRUE(fs::is_directory(base + "/demultiplexed/test.ts/empty~AbC123.part"));
}

// The folder of the input is made before it is claimed: a scan holds it from before its first
// file, also when the demultiplexed folder is not there yet. A folder that is not there and is not
// made by a scan (the SI and report folders are the caller's) is passed over.
TEST(ScanFolderClaim, MakesTheFolderOfItsInputBeforeItHoldsIt)
{
    test::TempFolder folder;
    const std::string base = folder.path();
    const ScanFolderClaim claim(saveFolder(base), kInput);
    EXPECT_EQ(claim.held(), std::vector<std::string>{base + "/demultiplexed/test.ts"});
    EXPECT_TRUE(heldByAScan(base + "/demultiplexed/test.ts"));
    EXPECT_FALSE(fs::exists(base + "/si"));
}

// Whose files a sweep may remove is the process's user: a temporary of the form owned by anyone
// else stays. A file that another user really owns needs root to be made, so the owner the sweep
// compares with is set here in its place.
TEST(ScanFolderClaim, NeverRemovesAFileOfAnotherUser)
{
    test::TempFolder folder;
    const std::string base = folder.path();
    const std::set<std::string> left = {"si/test.ts.xml~Mgemkg.part",
                                        "demultiplexed/test.ts/AUDIO/pid0x2b9/audiotrack.mpa~MhT0rv.part"};
    for (const std::string& name : left)
        folder.file(name, 1);
    ScanFolderClaimHooks hooks;
    hooks.user = ::geteuid() + 1;
    const ScanFolderClaim claim(saveFolder(base), kInput, hooks);
    EXPECT_EQ(claim.removed(), 0u);
    EXPECT_EQ(test::entriesIn(base), left);
}

// Anyone who can write below the save folder may swap what the sweep walks between its check of a
// temporary and its removal: a folder on the temporary's path for a link to a folder outside
// holding a file of the same name, or the temporary itself for a link to a file outside. What the
// sweep removes is the name it checked, in the folder it checked it in: nothing outside the save
// folder goes.
TEST(ScanFolderClaim, ASwapBetweenTheCheckAndTheRemovalRemovesNothingOutside)
{
    struct Case {
        const char* name;
        const char* swapped;  // below the input's folder, made a link to the same path below outside
    };
    const Case cases[] = {
        {"a folder on the path", "a"},
        {"the folder of the temporary", "a/b"},
        {"the temporary", "a/b/x~AbC123.part"},
    };
    const std::string temporary = "a/b/x~AbC123.part";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder saves;
        test::TempFolder outside;
        const std::string input = saves.path() + "/demultiplexed/test.ts/";
        saves.file("demultiplexed/test.ts/" + temporary, 1);
        outside.file(temporary, 1);
        ScanFolderClaimHooks hooks;
        int swaps = 0;
        hooks.removing = [&](int, const std::string&) {
            ++swaps;
            fs::rename(input + c.swapped, input + "moved");
            fs::create_symlink(outside.path() + "/" + c.swapped, input + c.swapped);
        };
        const ScanFolderClaim claim(saveFolder(saves.path()), kInput, hooks);
        EXPECT_EQ(swaps, 1);
        EXPECT_EQ(claim.removed(), 1u);
        EXPECT_TRUE(fs::exists(outside.path() + "/" + temporary));
    }
}

// A scan's folders may lie below another scan's input folder (a save folder chosen inside another
// one's output). The other scan's sweep leaves every folder this one holds alone, at any depth,
// with everything below it, and goes on around them.
TEST(ScanFolderClaim, LeavesEveryFolderAnotherScanHoldsAtAnyDepth)
{
    test::TempFolder folder;
    const std::string base = folder.path();
    const std::string inner = base + "/demultiplexed/test.ts/jobA";
    makeCallersFolders(inner);
    const ScanFolderClaim first(saveFolder(inner), {"/captures/a.ts"});
    ASSERT_EQ(first.held().size(), 3u);
    fs::create_directories(inner + "/demultiplexed/a.ts/AUDIO/pid0x2b9");
    // Its files being written, and a temporary of the caller's in its report folder.
    auto document = OutputFile::create(inner + "/si/a.ts.xml");
    auto track = OutputFile::create(inner + "/demultiplexed/a.ts/AUDIO/pid0x2b9/audiotrack.mpa");
    const std::string list = folder.file("demultiplexed/test.ts/jobA/report/list~AbC123.part", 1);
    // Left beside them where no scan holds: the outer scan's to remove.
    const std::string besideFirst = folder.file("demultiplexed/test.ts/jobA/demultiplexed/x~zZ9aA0.part", 1);
    const std::string outerOwn = folder.file("demultiplexed/test.ts/y~zZ9aA0.part", 1);
    ASSERT_TRUE(document && track);
    ASSERT_TRUE(fs::exists(document->temporaryPath()));

    const ScanFolderClaim second(saveFolder(base), kInput);
    EXPECT_EQ(second.removed(), 2u);
    EXPECT_FALSE(fs::exists(besideFirst));
    EXPECT_FALSE(fs::exists(outerOwn));
    EXPECT_TRUE(fs::exists(list));
    ASSERT_TRUE(document->write("<SI/>") && document->commit());
    ASSERT_TRUE(track->write("mpa") && track->commit());
    EXPECT_TRUE(fs::exists(inner + "/si/a.ts.xml"));
    EXPECT_TRUE(fs::exists(inner + "/demultiplexed/a.ts/AUDIO/pid0x2b9/audiotrack.mpa"));
}

// Two scans of one input into one save folder start at the same moment: the second finds the
// folder held while the first sweeps it. It does not sweep, and it does not go on without the
// folder either: it waits for its share, and holds every folder until it ends, after the first
// has let go of its own.
TEST(ScanFolderClaim, TwoClaimsAtOnceBothHoldEveryFolder)
{
    test::TempFolder folder;
    const std::string base = folder.path();
    const std::string input = base + "/demultiplexed/test.ts";
    makeCallersFolders(base);
    const std::string left = folder.file("demultiplexed/test.ts/x~zZ9aA0.part", 1);

    test::Signal secondWaits;
    std::optional<ScanFolderClaim> second;
    std::thread secondScan;
    ScanFolderClaimHooks firstHooks;
    firstHooks.sweeping = [&](const std::string& path) {
        if (path != input)
            return;
        // The first holds the input's folder alone: the second comes now.
        secondScan = std::thread([&] {
            ScanFolderClaimHooks hooks;
            hooks.waiting = [&](const std::string& waited) {
                if (waited == input)
                    secondWaits.raise();
            };
            second.emplace(saveFolder(base), kInput, hooks);
        });
        ASSERT_TRUE(secondWaits.waitFor(std::chrono::seconds(20)));
    };
    std::optional<ScanFolderClaim> first;
    first.emplace(saveFolder(base), kInput, firstHooks);
    secondScan.join();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(first->removed(), 1u);
    EXPECT_FALSE(fs::exists(left));
    EXPECT_EQ(second->removed(), 0u);
    EXPECT_EQ(second->held(), first->held());
    first.reset();
    for (const std::string& path : second->held())
        EXPECT_TRUE(heldByAScan(path)) << path;
    second.reset();
    EXPECT_FALSE(heldByAScan(input));
}

// Another program holds one of the folders alone and the scan is stopped while the claim waits
// for it, or the scan was stopped before its claim: the claim says it holds no folder, lets go of
// those it held before, makes no folder it had not come to, and leaves nothing behind: no thread,
// no descriptor, no lock.
TEST(ScanFolderClaim, AStopEndsTheClaimHoldingNothingAndLeavingNothing)
{
    struct Case {
        const char* name;
        const char* heldElsewhere;  // below the save folder; "" for none
        bool stoppedBefore;         // the Stop came before the claim
    };
    const Case cases[] = {
        {"waiting for the SI folder", "si", false},
        {"waiting for the input's folder, the SI folder held", "demultiplexed/test.ts", false},
        {"stopped before the claim", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        const std::string base = folder.path();
        makeCallersFolders(base);
        const std::string heldElsewhere = *c.heldElsewhere != '\0' ? base + "/" + c.heldElsewhere : "";
        const int other = heldElsewhere.empty() ? -1 : holdAlone(heldElsewhere);
        ASSERT_TRUE(heldElsewhere.empty() || other >= 0);
        const bool inputFolderThere = fs::exists(base + "/demultiplexed/test.ts");
        std::atomic<bool> stop{c.stoppedBefore};
        std::string waited;
        ScanFolderClaimHooks hooks;
        hooks.waiting = [&](const std::string& path) {
            waited = path;
            stop = true;  // the Stop comes while the claim waits
        };
        const size_t threads = test::runningThreads();
        const size_t descriptors = test::openDescriptors();
        {
            const ScanFolderClaim claim(saveFolder(base), kInput, hooks, [&] { return stop.load(); });
            EXPECT_FALSE(claim.holdsItsFolders());
            EXPECT_EQ(claim.held(), std::vector<std::string>{});
            EXPECT_EQ(claim.stoppedWaitingFor(), heldElsewhere);
            EXPECT_EQ(waited, heldElsewhere);
            EXPECT_EQ(test::runningThreads(), threads);
            EXPECT_EQ(test::openDescriptors(), descriptors);
            for (const char* path : {"si", "report", "demultiplexed/test.ts"}) {
                if (base + "/" + path != heldElsewhere && fs::exists(base + "/" + path)) {
                    EXPECT_FALSE(heldByAScan(base + "/" + path)) << path;
                }
            }
        }
        EXPECT_EQ(fs::exists(base + "/demultiplexed/test.ts"), inputFolderThere);
        if (other >= 0)
            ::close(other);
    }
}

// While another program holds one of the folders alone the claim says which folder it waits for,
// from its first pause on; once the wait is over (the folder let go, or the Stop heard) it says it
// waits for none. A claim that finds no folder held says nothing.
TEST(ScanFolderClaim, SaysWhichFolderItWaitsForUntilTheWaitIsOver)
{
    struct Case {
        const char* name;
        const char* held;  // below the save folder, held by another until the claim waits; "" for none
        bool stopped;      // the wait ends on a Stop; else the folder is let go
    };
    const Case cases[] = {
        {"the SI folder, let go", "si", false},
        {"the input's folder, let go", "demultiplexed/test.ts", false},
        {"the report folder, let go", "report", false},
        {"the SI folder, stopped", "si", true},
        {"no folder held", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        const std::string base = folder.path();
        makeCallersFolders(base);
        const std::string held = *c.held != '\0' ? base + "/" + c.held : "";
        int other = held.empty() ? -1 : holdAlone(held);
        ASSERT_TRUE(held.empty() || other >= 0);
        std::atomic<bool> stop{false};
        std::vector<std::string> told;
        std::vector<std::string> toldAtFirstPause;
        ScanFolderClaimHooks hooks;
        hooks.stillHeld = [&](const std::string&) {
            if (!toldAtFirstPause.empty())
                return;
            toldAtFirstPause = told;
            // The wait ends at the next try of the folder.
            if (c.stopped)
                stop = true;
            else if (other >= 0)
                ::close(std::exchange(other, -1));
        };
        {
            const ScanFolderClaim claim(
                saveFolder(base), kInput, hooks, [&] { return stop.load(); },
                [&](const std::string& waited) { told.push_back(waited); });
            EXPECT_EQ(claim.holdsItsFolders(), !c.stopped);
        }
        if (held.empty()) {
            EXPECT_EQ(told, std::vector<std::string>{});
        } else {
            EXPECT_EQ(toldAtFirstPause, std::vector<std::string>{held});
            EXPECT_EQ(told, (std::vector<std::string>{held, ""}));
        }
        if (other >= 0)
            ::close(other);
    }
}

// A Stop in a sweep of a folder of many temporaries ends the sweep at the next entry, wherever they
// lie: in the SI folder, in the input's folder or spread over folders below it. Nothing after the
// Stop is removed, and the claim lets go of its folders.
TEST(ScanFolderClaim, AStopInASweepEndsItAtTheNextEntry)
{
    struct Case {
        const char* name;
        const char* folder;  // below the save folder
        const char* final;   // the temporaries' final name
        int below;           // folders below it they are spread over; 0: straight in it
    };
    const Case cases[] = {
        {"in the SI folder", "si", "test.ts.xml", 0},
        {"in the input's folder", "demultiplexed/test.ts", "x", 0},
        {"in 20 folders below the input's folder", "demultiplexed/test.ts", "x", 20},
    };
    constexpr int kTemporaries = 2000;
    constexpr size_t kStopAt = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        const std::string base = folder.path();
        makeCallersFolders(base);
        for (int i = 0; i < kTemporaries; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "%s~T%05d.part", c.final, i);
            const std::string below = c.below > 0 ? "/d" + std::to_string(i % c.below) : "";
            folder.file(std::string(c.folder) + below + "/" + name, 1);
        }
        const auto left = [&] {
            size_t n = 0;
            for (const auto& entry : fs::recursive_directory_iterator(base + "/" + c.folder))
                n += entry.is_regular_file() && isTemporaryFileName(entry.path().filename().string()) ? 1 : 0;
            return n;
        };
        ASSERT_EQ(left(), size_t(kTemporaries));
        std::atomic<bool> stop{false};
        size_t removing = 0;
        ScanFolderClaimHooks hooks;
        hooks.removing = [&](int, const std::string&) {
            if (++removing == kStopAt)
                stop = true;
        };
        const ScanFolderClaim claim(saveFolder(base), kInput, hooks, [&] { return stop.load(); });
        EXPECT_FALSE(claim.holdsItsFolders());
        EXPECT_EQ(claim.held(), std::vector<std::string>{});
        EXPECT_EQ(claim.stoppedWaitingFor(), "");
        // The temporary checked as the Stop came goes; none after it is looked at.
        EXPECT_EQ(removing, kStopAt);
        EXPECT_EQ(claim.removed(), kStopAt);
        EXPECT_EQ(left(), kTemporaries - kStopAt);
        EXPECT_FALSE(heldByAScan(base + "/" + c.folder));
    }
}

}  // namespace claimtest
}  // namespace
}  // namespace orv
