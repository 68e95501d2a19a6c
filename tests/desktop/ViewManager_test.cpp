// The view manager: which view each name the engine asks for gets.

#include <QtTest>

#include <set>

#include "ViewsFixture.h"

using namespace orv;
using orv::test::ViewsFixture;

namespace {

// The names the engine asks for while it is created, in its order; "PCRHIST" is
// the one histogram view.
constexpr const char* kEngineNames[] = {
    "VIOLATIONS", "DYNAMICCHANGES", "PIDLIST", "SECTIONLIST", "REPETITION", "PCR", "PCRHIST",
    "PROGLIST", "SUBTITLES", "TELETEXT", "VBI", "EMMECM", "METADATA", "SOFTWAREUPDATE", "MHEG5",
    "EITPFLIST", "AUDIOLIST", "GUIDEPLUSLIST", "HBBTVLIST", "STREAMSTATS", "MULTIPLEXES", "BOUQUETS",
    "TARGETREGIONS", "NETWORKCHANGES", "SERVICESACTUALTS", "SERVICESOTHERTS", "SERVICESLINKAGE",
    "SERVICESSIMULCAST", "CRIDS", "SERIESCRID", "RECOMMENDCRID", "EVENTLINKAGE", "EITSCHLIST",
};

} // namespace

// The slots share no state: each builds its own ViewsFixture, so columns added in one test are
// gone in the next. They run on the user-interface thread, where a call to a view takes effect at
// once, which is why no test here has to call settle().
class ViewManagerTest : public QObject {
    Q_OBJECT

private slots:
    void everyKeySelectsItsOwnSlotAndControl()
    {
        // Runs through the slot table rather than a list of names, so a slot added to kListSlots
        // is covered without a change here.
        ViewsFixture f;
        std::set<SIListView*> seen;
        for (int slot = 0; slot < kListSlotCount; ++slot) {
            // The std::string gives a terminated copy of the key, needed for the lookup and for
            // the failure message alike.
            const auto key = std::string(kListSlots[slot].key);
            SIListView* view = f.view(key.c_str());
            QVERIFY2(view != nullptr, key.c_str());
            QCOMPARE(view, f.manager->listViewOfSlot(slot));
            // insert() reports false for a pointer already in the set, so two keys sharing one
            // record fail at the second key.
            QVERIFY2(seen.insert(view).second, key.c_str());
            // Asking again gives the same record.
            QCOMPARE(f.view(key.c_str()), view);
            // The record writes into the control of its slot.
            view->addColumn(key.c_str());
            // One column exactly: a key wired to another slot's control would leave this one with
            // none, or give it a second.
            QCOMPARE(f.list(slot).rows()->columnCount(), 1);
            QCOMPARE(f.list(slot).objectName().toStdString(), std::string(kListSlots[slot].controlName));
            QCOMPARE(f.list(slot).rows()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
                     QString::fromStdString(key));
        }
    }

    void engineNamesGiveThirtyTwoListsAndTheHistogram()
    {
        ViewsFixture f;
        std::set<SIListView*> lists;
        std::set<std::string> listKeys;
        int histograms = 0;
        for (const char* name : kEngineNames) {
            // This name is kept away from the list lookup because it starts with "PCR" and would
            // be answered there with the PCR list.
            if (std::string_view(name) == "PCRHIST") {
                QVERIFY(f.manager->getHistogramView(name) != nullptr);
                ++histograms;
                continue;
            }
            SIListView* view = f.view(name);
            QVERIFY2(view != nullptr, name);
            lists.insert(view);
            listKeys.insert(name);
        }
        // 33 names less the one histogram make 32 lists, and the set holds 32 only if no two names
        // share a record. Adding an engine name means changing these counts too.
        QCOMPARE(int(std::size(kEngineNames)), 33);
        QCOMPARE(int(lists.size()), 32);
        QCOMPARE(histograms, 1);
        // The two lists the engine never asks for.
        QVERIFY(!listKeys.count("EITLIST"));
        QVERIFY(!listKeys.count("GOPLENGTH"));
        QVERIFY(!lists.count(f.manager->listViewOfSlot(12)));
        QVERIFY(!lists.count(f.manager->listViewOfSlot(13)));
        // The tree view is the same whatever the name.
        SITreeView* tree = f.manager->getTreeView("SITABLES");
        QVERIFY(tree != nullptr);
        QCOMPARE(f.manager->getTreeView("anything"), tree);
        QCOMPARE(f.manager->getTreeView(nullptr), tree);
    }

    // Qt Test runs this slot first, then calls prefixRuleAndUnknownNames() once for each row. A
    // key matches when the name begins with it, in the same case: "VIOLATIONS_2" gives slot 0,
    // while "XPCR" and "pidlist" give nothing.
    void prefixRuleAndUnknownNames_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("slot");  // -1: no list
        QTest::newRow("histogram key asked as list") << QByteArray("PCRHIST") << 4;
        QTest::newRow("longer name") << QByteArray("VIOLATIONS_2") << 0;
        QTest::newRow("simulcast") << QByteArray("SERVICESSIMULCAST") << 26;
        QTest::newRow("linkage") << QByteArray("SERVICESLINKAGE") << 25;
        QTest::newRow("eit schedule") << QByteArray("EITSCHLIST") << 28;
        QTest::newRow("bouquets") << QByteArray("BOUQUETS") << 33;
        QTest::newRow("shorter than a key") << QByteArray("PC") << -1;
        QTest::newRow("lower case") << QByteArray("pidlist") << -1;
        QTest::newRow("empty") << QByteArray("") << -1;
        QTest::newRow("unknown") << QByteArray("SITABLES") << -1;
        QTest::newRow("key inside a name") << QByteArray("XPCR") << -1;
    }

    void prefixRuleAndUnknownNames()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, slot);
        ViewsFixture f;
        SIListView* view = f.view(name.constData());
        if (slot < 0) {
            QCOMPARE(view, nullptr);
        } else {
            QCOMPARE(view, f.manager->listViewOfSlot(slot));
        }
    }

    // The name must hold the whole key but may go on after it: "PCRHISTOGRAMS" gives the same
    // view, "PCRHIS", one letter short, gives null. A null name is answered with null by both
    // lookups.
    void histogramViewOnlyForItsPrefix()
    {
        ViewsFixture f;
        SIHistogramView* histogram = f.manager->getHistogramView("PCRHIST");
        QVERIFY(histogram != nullptr);
        QCOMPARE(f.manager->getHistogramView("PCRHISTOGRAMS"), histogram);
        QCOMPARE(f.manager->getHistogramView("PCR"), nullptr);
        QCOMPARE(f.manager->getHistogramView("PCRHIS"), nullptr);
        QCOMPARE(f.manager->getHistogramView(""), nullptr);
        QCOMPARE(f.manager->getHistogramView(nullptr), nullptr);
        QCOMPARE(f.view(nullptr), nullptr);
    }

    // The braces set every entry to null before slot 1 is filled, so PIDLIST is the one list with
    // an adapter. The histogram view depends on the graph adapter alone and is still there.
    void viewsWithoutAdapterAreNull()
    {
        ViewsFixture f;
        std::array<ListViewInterface*, kListSlotCount> some{};
        some[1] = f.adapters[1].get();
        auto manager = newSIViewManager(f.treeAdapter, f.graph, some);
        QVERIFY(manager != nullptr);
        QVERIFY(manager->getListView("PIDLIST") != nullptr);
        QCOMPARE(manager->getListView("VIOLATIONS"), nullptr);
        QVERIFY(manager->getHistogramView("PCRHIST") != nullptr);
    }

    // release() returns 0 yet destroys nothing, as the manager keeps its views: the tree still
    // creates a document afterwards. That document is the caller's to release, and a null name
    // gives none.
    void releaseLeavesViewsValid()
    {
        ViewsFixture f;
        SITreeView* tree = f.manager->getTreeView("SITABLES");
        QCOMPARE(tree->release(), 0);
        QCOMPARE(f.manager->getHistogramView("PCRHIST")->release(), 0);
        TreeDoc* doc = tree->createDocument("a.ts");
        QVERIFY(doc != nullptr);
        doc->release();
        QCOMPARE(tree->createDocument(nullptr), nullptr);
    }
};

QTEST_MAIN(ViewManagerTest)
#include "ViewManager_test.moc"
