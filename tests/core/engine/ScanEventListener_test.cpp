/*
 * Checks the queue that carries scan progress from the posting side to a reader. Posts fill a ring
 * of 64 entries, and polling or waiting takes them out in order, the wait blocking while there is
 * nothing to read. A finished event still gets a place when the ring is full, and a flush discards
 * what is pending and wakes a blocked reader. Each read refills the same event object, so its
 * values must be used before the next read.
 */
#include "engine/core/engine/ScanEventListener.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace orv {
namespace {

int32_t postPercent(OrvaneScanEventListener& l, int32_t percent, uint8_t finished = 0)
{
    // The percent doubles as a tag by which the tests recognise an event. The result is 0 when the
    // event was queued and -1 when it was dropped.
    return l.postEvent(0, finished, 0, 0, 0, 1, "in.ts", percent, 0, 0, nullptr);
}

// Lets the reader thread get into its wait; no time is measured.
void untilWaiting(ScanEventListener& l)
{
    // Use this only with nothing pending: a reader that finds an event returns without waiting,
    // and this loop, which has no limit, might then not end.
    while (l.waitingReaders() == 0)
        std::this_thread::yield();
}

TEST(ScanEventListener, HoldsSixtyFourEventsDropsTheNextAndReadsThemInOrder)
{
    ScanEventListener l;
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(postPercent(l, i), 0) << i;
    EXPECT_EQ(postPercent(l, 64), -1);

    OrvaneScanEvent* first = nullptr;
    for (int i = 0; i < 64; ++i) {
        // Takes turns between the two ways of reading to show that they share one queue and one
        // order. The wait cannot block here because an event is pending.
        OrvaneScanEvent* e = i % 2 ? l.pollEvent() : l.waitEvent(-1);
        ASSERT_NE(e, nullptr) << i;
        if (first == nullptr)
            first = e;
        EXPECT_EQ(e, first) << "one event object is refilled by every read";
        EXPECT_EQ(e->getPercent(), i);
    }
    EXPECT_EQ(l.pollEvent(), nullptr);
    // Room again once read.
    EXPECT_EQ(postPercent(l, 7), 0);
    EXPECT_EQ(l.pollEvent()->getPercent(), 7);
}

TEST(ScanEventListener, TheFinishedEventGetsInWhenTheRingIsFull)
{
    ScanEventListener l;
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(postPercent(l, i), 0);
    EXPECT_EQ(postPercent(l, 100, 1), 0);
    // Nothing passes the parked finished event.
    EXPECT_EQ(postPercent(l, 55), -1);
    // 64 in the ring and the parked finished event; the refused post is not counted.
    EXPECT_EQ(l.pendingCount(), 65);

    for (int i = 0; i < 64; ++i) {
        OrvaneScanEvent* e = l.pollEvent();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->getPercent(), i);
        EXPECT_EQ(e->isFinished(), 0);
    }
    // The ring is empty by now, so the wait has to look at the parked event as well or it would
    // block for good.
    OrvaneScanEvent* last = l.waitEvent(-1);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->isFinished(), 1);
    EXPECT_EQ(last->getPercent(), 100);
    EXPECT_EQ(l.pollEvent(), nullptr);
}

TEST(ScanEventListener, EventCarriesEveryValuePosted)
{
    ScanEventListener l;
    // The count, 2, is passed before the total, 3, and the items, 41, before the violations, 5.
    // The values differ so that a swapped pair would fail.
    ASSERT_EQ(l.postEvent(1, 0, 0, 0, 2, 3, "C:/in/a.ts", 66, 41, 5, "C:/out/si"), 0);
    OrvaneScanEvent* e = l.pollEvent();
    ASSERT_NE(e, nullptr);
    // This value and reserved10 are not among those posted.
    EXPECT_EQ(e->reserved0(), 0);
    EXPECT_EQ(e->isSaving(), 1);
    EXPECT_EQ(e->isFinished(), 0);
    EXPECT_EQ(e->getFileCount(), 2);
    EXPECT_EQ(e->getFileTotal(), 3);
    EXPECT_STREQ(e->getFilename(), "C:/in/a.ts");
    EXPECT_EQ(e->getPercent(), 66);
    EXPECT_EQ(e->getItemsScanned(), 41);
    EXPECT_EQ(e->getViolations(), 5);
    EXPECT_EQ(e->reserved10(), 23200);
    EXPECT_STREQ(e->getWaitingFolder(), "C:/out/si");
}

TEST(ScanEventListener, CompletionReasonFollowsTheMarks)
{
    struct Case {
        uint8_t aborted, diskFull;
        OrvaneScanCompleteReason reason;
    };
    // When both marks are set, the abort wins over the full disk.
    const Case cases[] = {
        {0, 0, OrvaneScanCompleteReason::Completed},
        {1, 0, OrvaneScanCompleteReason::Aborted},
        {0, 1, OrvaneScanCompleteReason::LowDiskSpace},
        {1, 1, OrvaneScanCompleteReason::Aborted},
    };
    for (const Case& c : cases) {
        ScanEventListener l;
        l.postEvent(0, 1, c.aborted, c.diskFull, 1, 1, "", 100, 0, 0, nullptr);
        EXPECT_EQ(l.pollEvent()->getCompleteReason(), c.reason);
    }
}

TEST(ScanEventListener, FileNamesAreBoundedAndANullNameKeepsTheEntrysName)
{
    ScanEventListener l;
    // The entry is unused in a new listener, so the name it keeps is the empty one.
    l.postEvent(0, 0, 0, 0, 0, 1, nullptr, 0, 0, 0, nullptr);
    EXPECT_STREQ(l.pollEvent()->getFilename(), "");

    const std::string longName(300, 'n');
    l.postEvent(0, 0, 0, 0, 0, 1, longName.c_str(), 0, 0, 0, nullptr);
    EXPECT_EQ(std::string(l.pollEvent()->getFilename()), longName.substr(0, 255));
}

// A folder waited for is a path of up to 511 characters, kept whole; the next event of the same
// queue entry that waits for none says none, not the folder before.
TEST(ScanEventListener, WaitingFoldersAreBoundedAndANullFolderIsNone)
{
    ScanEventListener l;
    const std::string longFolder = "/" + std::string(600, 'f');
    // One full round puts the long folder, 601 characters, into each entry of the ring.
    for (int i = 0; i < ScanEventListener::kCapacity; ++i)
        l.postEvent(0, 0, 0, 0, 0, 1, "in.ts", 0, 0, 0, longFolder.c_str());
    for (int i = 0; i < ScanEventListener::kCapacity; ++i)
        EXPECT_EQ(std::string(l.pollEvent()->getWaitingFolder()), longFolder.substr(0, 511)) << i;
    // The second round reuses the same entries, so a folder left uncleared in one of them would
    // come back here. Null thus means different things: a null name keeps the old text, a null
    // folder clears it.
    for (int i = 0; i < ScanEventListener::kCapacity; ++i)
        l.postEvent(0, 0, 0, 0, 0, 1, "in.ts", 0, 0, 0, nullptr);
    for (int i = 0; i < ScanEventListener::kCapacity; ++i)
        EXPECT_STREQ(l.pollEvent()->getWaitingFolder(), "") << i;
}

TEST(ScanEventListener, FlushWakesAWaitingReaderWithNothing)
{
    ScanEventListener l;
    OrvaneScanEvent* got = reinterpret_cast<OrvaneScanEvent*>(&l);  // anything but null
    std::thread reader([&] { got = l.waitEvent(1000); });
    untilWaiting(l);
    // Must follow untilWaiting: a flush sent before the reader waits might wake nobody, and join
    // would then hang.
    EXPECT_EQ(l.flushEvents(), 0);
    reader.join();
    EXPECT_EQ(got, nullptr);

    // The next post is delivered normally.
    EXPECT_EQ(postPercent(l, 12), 0);
    ASSERT_NE(l.pollEvent(), nullptr);
}

TEST(ScanEventListener, FlushDropsPendingEvents)
{
    ScanEventListener l;
    for (int i = 0; i < 64; ++i)
        postPercent(l, i);
    // Fills the parked place too, so the flush has to clear both that and the ring.
    postPercent(l, 100, 1);
    EXPECT_EQ(l.flushEvents(), 0);
    EXPECT_EQ(l.pollEvent(), nullptr);
    EXPECT_EQ(l.pendingCount(), 0);
}

TEST(ScanEventListener, WaitBlocksUntilAPostWhateverTheTimeout)
{
    // The timeout is ignored. If 0 were honoured, the reader would return null at once and percent
    // would be -2.
    for (int32_t timeout : {-1, 0, 250}) {
        SCOPED_TRACE(timeout);
        ScanEventListener l;
        // -1 means the reader stored nothing, -2 that it got no event. It is read only after join,
        // so the two threads do not touch it at once.
        int percent = -1;
        std::thread reader([&] {
            OrvaneScanEvent* e = l.waitEvent(timeout);
            percent = e ? e->getPercent() : -2;
        });
        untilWaiting(l);
        EXPECT_EQ(postPercent(l, 33), 0);
        reader.join();
        EXPECT_EQ(percent, 33);
    }
}

TEST(ScanEventListener, TheExportedConstructorMakesAnEmptyListener)
{
    OrvaneScanEventListener* l = newOrvaneScanEventListener();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->pollEvent(), nullptr);
    l->release();  // does nothing: the listener stays valid
    EXPECT_EQ(postPercent(*l, 1), 0);
    EXPECT_EQ(l->pollEvent()->getPercent(), 1);
    // Since release frees nothing, the test deletes the listener itself. The cast relies on
    // newOrvaneScanEventListener returning a ScanEventListener.
    delete static_cast<ScanEventListener*>(l);
}

} // namespace
} // namespace orv
