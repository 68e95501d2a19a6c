// Result list rows: the row text an item builds, and how a list control shows it.

#include <QtTest>

#include <QBrush>

#include <numeric>

#include "ViewsFixture.h"
#include "desktop/controls/TreeImages.h"
#include "desktop/views/SIListViewItemImpl.h"

using namespace orv;
using orv::test::ViewsFixture;

namespace {

// Builds the item on the stack with no list or view behind it, so the row text is tested apart
// from any control. The tests pass their add calls in as fill.
QString rowOf(const std::function<void(SIListViewItemImpl&)>& fill)
{
    SIListViewItemImpl item;
    fill(item);
    return item.rowText();
}

// One row with the given cells added to the list of key, from the user-interface thread.
void addRow(SIListView* view, const QStringList& cells, uint8_t priority, int32_t icon, uint32_t key)
{
    // The row goes through the same steps in every test: cells first, in column order, then
    // priority, icon and key, and the add last, once the item is complete.
    SIListViewItem* item = view->newItem("");
    for (const QString& cell : cells) {
        item->add(cell.toUtf8().constData());
    }
    item->set_priority(priority);
    item->set_icon(icon);
    item->setUniqueKey(key);
    // A failed QCOMPARE returns from this helper only. The failure is recorded, but the calling
    // test goes on to its next line.
    QCOMPARE(view->add(item), 0);
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and the first one depends on
// that. A slot ending in _data fills the table for the slot of the same name, which then runs once
// per row and reads its values with QFETCH.
class ListRowsTest : public QObject {
    Q_OBJECT

private slots:
    // Runs first: no column exists anywhere in the process yet.
    void rowBeforeAnyColumnIsEmpty()
    {
        QCOMPARE(OrvaneListView::columnCount(), 0);
        OrvaneListView list;
        // With no column to hold them, the two cells have nowhere to show, yet the row itself is
        // still added and named after its key.
        list.AddItemMethod(QStringLiteral("a\tb\t"), 0, 0, 7);
        QCOMPARE(list.rowCount(), 1);
        QCOMPARE(list.cellText(0, 0), QString());
        QCOMPARE(list.rowName(0), QStringLiteral("7"));
    }

    void rowText_data()
    {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("row");
        // A row holds at most 511 characters, tabs included. The cases below fill it to that limit
        // in different ways.
        const QString x511(511, 'x');
        // Each cell is followed by a tab, an empty one too, so three cells give three tabs.
        QTest::newRow("cells and an empty cell") << QStringList{"a", "b", ""} << QStringLiteral("a\tb\t\t");
        // A tab within a cell becomes a space, as it would otherwise read as the start of another
        // cell.
        QTest::newRow("tab inside a cell") << QStringList{"x\ty", "z"} << QStringLiteral("x y\tz\t");
        // The first 511 characters use up the row, so neither the cell's own tab nor the "y" after
        // it gets in.
        QTest::newRow("one cell longer than the row") << QStringList{QString(600, 'x'), "y"} << x511;
        QTest::newRow("cell that fills the row but its tab")
            << QStringList{QString(510, 'x'), "abc"} << QString(510, 'x') + "\t";
        // 508 characters and a tab make 509, which leaves room for two: "abc" is cut to "ab" with
        // no tab, and "d" adds nothing.
        QTest::newRow("later cell cut to the room left")
            << QStringList{QString(508, 'x'), "abc", "d"} << QString(508, 'x') + "\tab";
        // Each of these characters takes two bytes in UTF-8, so a limit counted in bytes would cut
        // the row at about half this length.
        QTest::newRow("characters, not bytes")
            << QStringList{QString(600, QChar(0xE9))} << QString(511, QChar(0xE9));
        // 509 characters and a tab leave room for one more. The first symbol fits whole although
        // QString stores it as two units, so the expected string has a size() of 512.
        QTest::newRow("characters outside the basic plane count once")
            << QStringList{QString(509, 'x'), QString::fromUtf8("\xF0\x9F\x93\xBA\xF0\x9F\x93\xBA")}
            << QString(509, 'x') + "\t" + QString::fromUtf8("\xF0\x9F\x93\xBA");
    }

    void rowText()
    {
        QFETCH(QStringList, cells);
        QFETCH(QString, row);
        const QString text = rowOf([&](SIListViewItemImpl& item) {
            for (const QString& cell : cells) {
                item.add(cell.toUtf8().constData());
            }
        });
        QCOMPARE(text, row);
    }

    void addUtf8Lengths_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("row");
        QTest::newRow("count with the NUL") << QByteArray("abc", 4) << 4 << QStringLiteral("abc\t");
        // The count is taken to include a closing NUL, so the last byte counted is left out
        // whatever it is: 3 bytes give 2 letters.
        QTest::newRow("count without the NUL drops a letter") << QByteArray("abc") << 3 << QStringLiteral("ab\t");
        QTest::newRow("no bytes is an empty cell") << QByteArray("abc") << 0 << QStringLiteral("\t");
        QTest::newRow("two-byte character")
            << QByteArray("Caf\xC3\xA9", 6) << 6 << QString::fromUtf8("Caf\xC3\xA9\t");
        // The explicit length keeps the bytes after the inner NUL in the array. Without it
        // QByteArray would stop at that NUL, and the case would test nothing.
        QTest::newRow("NUL inside ends the cell")
            << QByteArray("ab\0cd", 6) << 6 << QStringLiteral("ab\t");
        QTest::newRow("broken sequence at the end is dropped whole")
            << QByteArray("ab\xC3", 3) << 3 << QStringLiteral("ab\t");
    }

    void addUtf8Lengths()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, count);
        QFETCH(QString, row);
        QCOMPARE(rowOf([&](SIListViewItemImpl& item) { item.addUtf8(bytes.constData(), uint32_t(count)); }), row);
    }

    // A null text differs from an empty one: it adds no cell and no tab, so "a" is still the first
    // cell, even where a length of 4 came with the null.
    void nullTextsAddNoCell()
    {
        const QString text = rowOf([](SIListViewItemImpl& item) {
            item.add(nullptr);
            item.addUtf8(nullptr, 4);
            item.add("a");
        });
        QCOMPARE(text, QStringLiteral("a\t"));
    }

    void rowsInTheListControl()
    {
        ViewsFixture f;
        SIListView* pids = f.view("PIDLIST");
        for (const char* heading : {"PID", "Type", "Notes"}) {
            pids->addColumn(heading);
        }
        addRow(pids, {"0x0100", "video", "bad"}, 1, 14, 4294967295u);
        addRow(pids, {"0x0101", "audio", ""}, 2, 0, 0x80000000u);
        // Two cells for three columns: the third cell must read as empty.
        addRow(pids, {"0x0102", "x"}, 0, 3, 5);

        const OrvaneListView& list = f.list(kPidListSlot);
        QCOMPARE(list.rowCount(), 3);
        QCOMPARE(list.cellText(0, 0), QStringLiteral("0x0100"));
        QCOMPARE(list.cellText(0, 1), QStringLiteral("video"));
        QCOMPARE(list.cellText(0, 2), QStringLiteral("bad"));
        QCOMPARE(list.cellText(2, 2), QString());
        // The key as a signed 32-bit row name.
        QCOMPARE(list.rowName(0), QStringLiteral("-1"));
        QCOMPARE(list.rowName(1), QStringLiteral("-2147483648"));
        QCOMPARE(list.rowName(2), QStringLiteral("5"));
        // Red only for priority 1.
        const auto colour = [&](int row, int column) {
            return list.rows()->index(row, column).data(Qt::ForegroundRole);
        };
        QCOMPARE(colour(0, 0).value<QBrush>().color(), QColor(Qt::red));
        QCOMPARE(colour(0, 2).value<QBrush>().color(), QColor(Qt::red));
        QVERIFY(!colour(1, 0).isValid());
        // The padlock for icon 14 only, in the first column.
        const auto image = [&](int row, int column) {
            return list.rows()->index(row, column).data(Qt::DecorationRole);
        };
        // QIcon has no equality operator, so the cache keys are compared to tell whether it is the
        // same image.
        QCOMPARE(image(0, 0).value<QIcon>().cacheKey(), listPadlockImage().cacheKey());
        QVERIFY(!image(0, 1).isValid());
        QVERIFY(!image(1, 0).isValid());
        QVERIFY(!image(2, 0).isValid());
    }

    void padlockOnlyInPidAndProgramLists()
    {
        ViewsFixture f;
        for (int slot = 0; slot < kListSlotCount; ++slot) {
            SIListView* view = f.manager->listViewOfSlot(slot);
            view->addColumn("Name");
            addRow(view, {"scrambled"}, 0, 14, 1);
            const bool shown = f.list(slot).rows()->index(0, 0).data(Qt::DecorationRole).isValid();
            QCOMPARE(shown, slot == kPidListSlot || slot == kProgramListSlot);
        }
    }

    void clearKeepsColumnsAndAddToAddsNothing()
    {
        ViewsFixture f;
        SIListView* view = f.view("SUBTITLES");
        view->addColumn("PID");
        view->addColumn("Comments");
        addRow(view, {"1", "2"}, 0, 0, 0);
        SIListViewItem* item = view->newItem("");
        item->add("x");
        // A refused item stays with the caller and is neither freed nor changed, which lets the
        // same pointer be added further down.
        QCOMPARE(view->addTo(item, 0), -1);
        QCOMPARE(view->add(nullptr), -1);
        QCOMPARE(view->addColumn(nullptr), -1);
        QCOMPARE(f.list(6).rowCount(), 1);
        view->clear();
        QCOMPARE(f.list(6).rowCount(), 0);
        // Clearing removes the rows only. The count of 2 also shows that the null heading made no
        // column.
        QCOMPARE(f.list(6).rows()->columnCount(), 2);
        QCOMPARE(view->add(item), 0);  // the item the list refused before is still good
        QCOMPARE(f.list(6).rowCount(), 1);
        view->save();
    }

    // The last column reaches the view's right edge at every stage of a scan, and keeps the width
    // of its contents when they need more; the other columns keep theirs.
    void lastColumnReachesTheRightEdge()
    {
        OrvaneListView list;
        list.resize(600, 200);
        list.show();
        // The widths are measured against the viewport, so the window must be on screen and laid
        // out first.
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const auto widths = [&] {
            QList<int> w;
            for (int c = 0; c < list.rows()->columnCount(); ++c) {
                w << list.columnWidth(c);
            }
            return w;
        };
        const auto edge = [&] { return list.viewport()->width(); };
        const auto sum = [](const QList<int>& w) { return std::accumulate(w.begin(), w.end(), 0); };

        // Columns as the engine adds them: the one that was last stops stretching.
        for (const char* heading : {"Rule", "Severity", "Description"}) {
            list.AddColumnMethod(QString::fromLatin1(heading));
        }
        QCOMPARE(widths().mid(0, 2), (QList<int>{100, 100}));
        QCOMPARE(sum(widths()), edge());

        // Before a scan, and after Done with short contents.
        list.setAllColumnWidths();
        QCOMPARE(sum(widths()), edge());
        list.AddItemMethod(QStringLiteral("r\ts\tshort\t"), 0, 0, 0);
        list.fitColumnsToContents();
        // Fitted to "Rule" and "r", the first column falls below its 100 pixels, and the last
        // column takes up the width set free.
        QVERIFY(widths()[0] < 100);
        QCOMPARE(sum(widths()), edge());

        // A description longer than the view keeps its whole width (the list scrolls).
        list.AddItemMethod(QStringLiteral("r\ts\t") + QString(300, 'x') + QStringLiteral("\t"), 0, 0, 0);
        list.fitColumnsToContents();
        QVERIFY(widths()[2] > 300);
        QVERIFY(sum(widths()) > edge());

        // A wider window widens a short last column, never a long one; moving a column's edge
        // moves the last column's.
        list.ResetListMethod();
        list.AddItemMethod(QStringLiteral("r\ts\tshort\t"), 0, 0, 0);
        list.fitColumnsToContents();
        list.resize(900, 200);
        // Lets pending resize and layout events run before the widths are read.
        QCoreApplication::processEvents();
        QCOMPARE(sum(widths()), edge());
        list.setColumnWidth(0, 200);
        QCOMPARE(sum(widths()), edge());
    }

    void splitKeepsFurtherTabsInTheLastPiece()
    {
        // The number is an upper limit, not a size to pad to: three pieces come back for a limit
        // of 5.
        QCOMPARE(OrvaneListView::splitRowText("a\tb\t", 5), (QStringList{"a", "b", ""}));
        // At the limit the last piece takes the rest of the text, less its one closing tab:
        // "b\tc\t" becomes "b\tc".
        QCOMPARE(OrvaneListView::splitRowText("a\tb\tc\t", 2), (QStringList{"a", "b\tc"}));
        QCOMPARE(OrvaneListView::splitRowText("a\tb\t", 2), (QStringList{"a", "b"}));
        QCOMPARE(OrvaneListView::splitRowText("a\tb\t", 0), QStringList());
    }
};

// Supplies main(), which creates the application object that the widgets need before any slot
// runs.
QTEST_MAIN(ListRowsTest)
#include "ListRows_test.moc"
