// Engine threads writing into the views: nothing waits for the user-interface
// thread, nothing is lost, and everything shows in call order.

#include <QtTest>

#include <functional>
#include <thread>
#include <vector>

#include "ViewsFixture.h"

using namespace orv;
using orv::test::ViewsFixture;

namespace {

void addRow(SIListView* view, const QByteArray& first, const QByteArray& second)
{
    SIListViewItem* item = view->newItem("");
    item->add(first.constData());
    item->add(second.constData());
    view->add(item);
}

} // namespace

class ViewThreadsTest : public QObject {
    Q_OBJECT

private slots:
    void callOrderKeptWhileTheUserInterfaceIsBusy()
    {
        constexpr int kTables = 1500;     // 4 tree calls and 1 row each
        constexpr int kRowsPerList = 1200;
        const char* const kListKeys[] = {"PIDLIST", "SECTIONLIST", "REPETITION", "PCR"};

        ViewsFixture f;
        // Columns come from the user-interface thread while the engine is created.
        for (const char* key : kListKeys) {
            f.view(key)->addColumn("First");
            f.view(key)->addColumn("Second");
        }

        // What reaches the screen, in the order it does: tree nodes and PID list rows. A node comes
        // with what was written below it before it was shown (a table's node with its leaves); it is
        // read by its text at the end, which the attributes written after it was shown complete.
        std::vector<std::function<QString()>> shown;
        QAbstractItemModel* treeModel = f.tree.model();
        std::function<void(const QModelIndex&)> showNode = [&](const QModelIndex& node) {
            shown.push_back([node = QPersistentModelIndex(node)] {
                return QStringLiteral("T") + node.data().toString();
            });
            for (int r = 0; r < treeModel->rowCount(node); ++r) {
                showNode(treeModel->index(r, 0, node));
            }
        };
        connect(treeModel, &QAbstractItemModel::rowsInserted, this,
                [&](const QModelIndex& parent, int first, int last) {
                    for (int r = first; r <= last; ++r) {
                        showNode(treeModel->index(r, 0, parent));
                    }
                });
        ListRowModel* pidRows = f.list(kPidListSlot).rows();
        connect(pidRows, &QAbstractItemModel::rowsInserted, this, [&](const QModelIndex&, int first, int last) {
            for (int r = first; r <= last; ++r) {
                shown.push_back([row = QStringLiteral("R") + pidRows->row(r).cells.value(0)] { return row; });
            }
        });

        std::vector<std::thread> workers;
        workers.emplace_back([&] {
            TreeDoc* doc = f.manager->getTreeView("SITABLES")->createDocument("mixed.ts");
            doc->startElement(0, 0, "SI");
            SIListView* pids = f.view("PIDLIST");
            for (int i = 0; i < kTables; ++i) {
                const QByteArray n = QByteArray::number(i);
                doc->startElement(1, 0, ("T" + n).constData());
                doc->writeNumericAttribute("seq", i);
                doc->writeFormattedElement("v", "%d", i);
                doc->endElement();
                addRow(pids, n, "pid");
            }
            doc->endElement();
            doc->release();
        });
        for (int l = 1; l < 4; ++l) {
            workers.emplace_back([&, l] {
                SIListView* view = f.view(kListKeys[l]);
                for (int i = 0; i < kRowsPerList; ++i) {
                    addRow(view, QByteArray::number(i), QByteArray::number(l));
                }
            });
        }
        // The user-interface thread is busy here: it carries nothing out until the
        // workers are done, and they finish without it.
        for (auto& worker : workers) {
            worker.join();
        }
        QCOMPARE(f.tree.rootNode()->childCount(), 0);
        QCOMPARE(f.list(kPidListSlot).rowCount(), 0);

        // A call on the user-interface thread runs at once, after what was handed over before it.
        addRow(f.view("PIDLIST"), "ui", "direct");
        QCOMPARE(f.list(kPidListSlot).rowCount(), kTables + 1);
        f.settle();

        QStringList expected{QStringLiteral("Tmixed.ts")};
        for (int i = 0; i < kTables; ++i) {
            const QString n = QString::number(i);
            expected << "TT" + n + " seq:" + n << "T v:" + n << "R" + n;
        }
        expected << QStringLiteral("Rui");
        QStringList shownTexts;
        for (const auto& text : shown) {
            shownTexts << text();
        }
        QCOMPARE(shownTexts.size(), expected.size());
        QCOMPARE(shownTexts, expected);

        QTreeWidgetItem* si = f.tree.rootNode()->child(0);
        QCOMPARE(si->childCount(), kTables);
        QCOMPARE(si->child(kTables - 1)->text(0), QStringLiteral("T%1 seq:%1").arg(kTables - 1));
        QCOMPARE(f.tree.currentNode(), f.tree.rootNode());
        for (int l = 1; l < 4; ++l) {
            const OrvaneListView& list = f.list(l + 1);  // SECTIONLIST, REPETITION, PCR
            QCOMPARE(list.rowCount(), kRowsPerList);
            for (int i = 0; i < kRowsPerList; ++i) {
                QCOMPARE(list.cellText(i, 0), QString::number(i));
            }
            QCOMPARE(list.cellText(0, 1), QString::number(l));
        }
    }

    // The engine's calls reach the screen in turns of the event loop: what was posted to the
    // user-interface thread behind 20,000 rows runs once one turn's rows are shown, not all of
    // them; the turns after it show the rest, every row in order.
    void engineCallsAreShownInTurns()
    {
        constexpr int kRows = 20000;
        ViewsFixture f;
        SIListView* view = f.view("VIOLATIONS");
        ViewsFixture::onWorker([&] {
            for (int i = 0; i < kRows; ++i) {
                SIListViewItem* item = view->newItem("");
                item->add("Rule");
                item->setUniqueKey(uint32_t(i));
                view->add(item);
            }
        });
        OrvaneListView& list = f.list(0);
        int shownWhenPostedRan = -1;
        QMetaObject::invokeMethod(&list, [&] { shownWhenPostedRan = list.rowCount(); }, Qt::QueuedConnection);
        f.settle();
        QVERIFY2(shownWhenPostedRan > 0 && shownWhenPostedRan <= int(UiDispatcher::kCallsPerTurn),
                 qPrintable(QString::number(shownWhenPostedRan)));
        QCOMPARE(list.rowCount(), kRows);
        for (int i = 0; i < kRows; ++i) {
            QCOMPARE(list.rowName(i), QString::number(i));
        }
    }

    // Calls that follow one another each reach their list, whatever their kind: rows of two lists,
    // then two clears in a row, then rows again.
    void everyCallIsCarriedOut()
    {
        ViewsFixture f;
        SIListView* pids = f.view("PIDLIST");
        SIListView* sections = f.view("SECTIONLIST");
        ViewsFixture::onWorker([&] {
            for (int i = 0; i < 5; ++i) {
                addRow(sections, "section", QByteArray::number(i));
            }
            for (int i = 0; i < 10; ++i) {
                addRow(pids, "before", QByteArray::number(i));
            }
            pids->clear();
            sections->clear();
            for (int i = 0; i < 3; ++i) {
                addRow(pids, "after", QByteArray::number(i));
            }
        });
        f.settle();
        QCOMPARE(f.list(kPidListSlot).rowCount(), 3);
        QCOMPARE(f.list(2).rowCount(), 0);
    }

    void aClosedControlDropsItsWork()
    {
        ViewsFixture f;
        SIListView* view = f.view("SECTIONLIST");
        view->addColumn("Section");
        ViewsFixture::onWorker([&] { addRow(view, "a", "b"); });
        f.lists[2].reset();  // the window went away with work still queued for it
        f.settle();
        ViewsFixture::onWorker([&] { addRow(view, "c", "d"); });
        f.settle();
        QVERIFY(!f.lists[2]);
    }

    void shutdownReturnsAtOnce()
    {
        ViewsFixture f;
        SIListView* view = f.view("PIDLIST");
        view->addColumn("PID");
        ViewsFixture::onWorker([&] { addRow(view, "queued", "before"); });
        f.dispatcher.beginShutdown();
        ViewsFixture::onWorker([&] {
            addRow(view, "after", "shutdown");
            TreeDoc* doc = f.manager->getTreeView("SITABLES")->createDocument("late.ts");
            doc->startElement(0, 0, "SI");
            doc->endElement();
            doc->release();
            SIHistogramChart* chart = f.manager->getHistogramView("PCRHIST")->createHistogramChart("late", 1);
            chart->setChartTitle("late");
            chart->setNumberIntervals(1);
            chart->setBinFrequency(0, 1);
        });
        addRow(view, "ui", "after");
        f.settle();
        QCOMPARE(f.list(kPidListSlot).rowCount(), 0);
        QCOMPARE(f.tree.rootNode()->childCount(), 0);
        QCOMPARE(f.store.size(), std::size_t(0));
    }
};

QTEST_MAIN(ViewThreadsTest)
#include "ViewThreads_test.moc"
