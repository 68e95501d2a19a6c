// The SI tree: documents written from an engine thread appear in the tree control.

#include <QtTest>

#include <thread>

#include "ViewsFixture.h"
#include "desktop/controls/TreeImages.h"
#include "desktop/views/TransportStreamDocImpl.h"

using namespace orv;
using orv::test::ViewsFixture;

namespace {

// Reads the key kept in the node's data, so a wrong image fails with its name in the message
// instead of as a difference between pictures.
QString imageKey(const QTreeWidgetItem* node)
{
    return node->data(0, OrvaneTreeView::ImageKeyRole).toString();
}

// Direct children only, in tree order: one comparison with a list checks their number, order and
// texts, and grandchildren need a call of their own.
QStringList childTexts(const QTreeWidgetItem* node)
{
    QStringList texts;
    for (int i = 0; i < node->childCount(); ++i) {
        texts << node->child(i)->text(0);
    }
    return texts;
}

} // namespace

// Every test builds its own fixture or tree, so none depends on the nodes another left. Qt Test
// runs the private slots in the order they are declared.
class TreeDocTest : public QObject {
    Q_OBJECT

private slots:
    void documentFromWorkerThread()
    {
        ViewsFixture f;
        SITreeView* view = f.manager->getTreeView("SITABLES");
        static const uint8_t bytes[] = {0x47, 0x00, 0xFF};
        static const uint8_t text[] = {'A', '\n', 'z'};
        bool ok = true;
        // The worker only gathers results in `ok`, which is checked back on the test's thread.
        // `&=` does not short-circuit, so the calls after a failed one still run and the tree
        // keeps its shape.
        ViewsFixture::onWorker([&] {
            TreeDoc* doc = view->createDocument("stream.ts");
            ok &= doc->writeComment("made by a test");
            ok &= doc->startElement(0, 0, "SI");
            ok &= doc->startElement(1, 0, "PAT");
            ok &= doc->writeAttribute("version", "3");
            ok &= doc->writeNumericAttribute("offset", -1);
            ok &= doc->writeFormattedElement("pid", "0x%04X", 16);
            // The length counts bytes, not characters: "Caf" is three and the accented letter two,
            // so 5 covers the whole text.
            ok &= doc->writeStringUtf8Element("name", "Caf\xC3\xA9", 5);
            ok &= doc->writeHex("bytes", bytes, 0, 3);
            // The last two arguments are a start and an end that is left out: 1, 2 gives the
            // single byte 0x00. Read as a start and a count it would give 0x00,0xFF.
            ok &= doc->writeHex("one", bytes, 1, 2);
            ok &= doc->writeHexDump("dump", text, 0, 3);
            ok &= doc->endElement();
            ok &= doc->startElement(2, 0, "descriptor");
            ok &= doc->endElement();
            ok &= doc->endElement();  // SI
            ok &= doc->endElement();  // one too many: the root stays current
            ok &= doc->startElement(13, 0, "after");
            ok &= doc->endElement();
            doc->release();
        });
        QVERIFY(ok);
        // Nothing reached the control while the user-interface thread was busy.
        QCOMPARE(f.tree.rootNode()->childCount(), 0);
        // The worker's writes wait until the user-interface thread takes them, so the tree can be
        // looked at only after this.
        f.settle();

        QTreeWidgetItem* root = f.tree.rootNode();
        QCOMPARE(root->text(0), QStringLiteral("Tables"));
        // The "SI" element shows the document's name. "after" stands beside it because the surplus
        // endElement left the root current.
        QCOMPARE(childTexts(root), (QStringList{"stream.ts", "after"}));
        QTreeWidgetItem* si = root->child(0);
        QCOMPARE(imageKey(si), QStringLiteral("lineDot.png"));
        // Attributes are joined to their element's own text, while the elements, hex and dump
        // lines written inside PAT become its child nodes.
        QCOMPARE(childTexts(si), (QStringList{"PAT version:3 offset:-1", "descriptor"}));
        QTreeWidgetItem* pat = si->child(0);
        QCOMPARE(imageKey(pat), QStringLiteral("Table"));
        QCOMPARE(imageKey(si->child(1)), QStringLiteral("letter_d.ico"));
        QCOMPARE(imageKey(root->child(1)), QStringLiteral("clock.ico"));
        QCOMPARE(childTexts(pat), (QStringList{" pid:0x0010", QString::fromUtf8(" name:Caf\xC3\xA9"),
                                               "bytes: 0x47,0x00,0xFF", "one: 0x00", "dump: A.z"}));
        for (int i = 0; i < pat->childCount(); ++i) {
            QCOMPARE(imageKey(pat->child(i)), QStringLiteral("lineDot.png"));
            QCOMPARE(pat->child(i)->childCount(), 0);
        }
        QCOMPARE(f.tree.currentNode(), root);
    }

    // Here the documents are written on the test's own thread, and the nodes are there at once,
    // with no settle between writing and looking.
    void laterDocumentNamesLaterRoots()
    {
        ViewsFixture f;
        SITreeView* view = f.manager->getTreeView("SITABLES");
        for (const char* name : {"first.ts", "second.ts"}) {
            TreeDoc* doc = view->createDocument(name);
            doc->startElement(0, 0, "SI");
            doc->endElement();
            doc->release();
        }
        QCOMPARE(childTexts(f.tree.rootNode()), (QStringList{"first.ts", "second.ts"}));
        // Only the exact text "SI" is renamed.
        TreeDoc* doc = view->createDocument("third.ts");
        // This element is never ended: releasing the document with it open still leaves its node
        // in the tree.
        doc->startElement(0, 0, "SIX");
        doc->release();
        QCOMPARE(f.tree.rootNode()->child(2)->text(0), QStringLiteral("SIX"));
    }

    void iconIdsToImages_data()
    {
        QTest::addColumn<int>("iconId");
        QTest::addColumn<QString>("key");
        // Besides the ids with an image of their own, the rows hold ids without one (8, 9, 12),
        // one past the range (20) and a negative one: all of them take the image of 0.
        const std::pair<int, const char*> rules[] = {
            {0, "lineDot.png"},   {1, "Table"},        {2, "letter_d.ico"}, {3, "video.ico"},
            {4, "music.ico"},     {5, "subtitles.png"}, {6, "Text"},         {7, "carousel.ico"},
            {8, "lineDot.png"},   {9, "lineDot.png"},  {10, "loop.ico"},    {11, "loop.ico"},
            {12, "lineDot.png"},  {13, "clock.ico"},   {14, "lock.png"},    {20, "lineDot.png"},
            {-1, "lineDot.png"},
        };
        for (const auto& [id, key] : rules) {
            QTest::addRow("icon %d", id) << id << QString::fromLatin1(key);
        }
    }

    void iconIdsToImages()
    {
        QFETCH(int, iconId);
        QFETCH(QString, key);
        OrvaneTreeView tree;
        // False adds a leaf and leaves the root current; true would make the new node the current
        // one, for later nodes to go under.
        tree.AddChildMethod(QStringLiteral("node"), iconId, false);
        QTreeWidgetItem* node = tree.rootNode()->child(0);
        QCOMPARE(imageKey(node), key);
        // Equal cache keys mean the node shares the icon treeImage returns. Two null icons would
        // have equal keys too, hence the null check that follows.
        QCOMPARE(node->icon(0).cacheKey(), treeImage(key.toStdString()).cacheKey());
        QVERIFY(!node->icon(0).isNull());
    }

    void imageListOrder()
    {
        const char* expected[] = {"line.png", "Table", "video.ico", "music.ico", "Text", "letter_d.ico",
                                  "loop.ico", "carousel.ico", "lineDot.png", "clock.ico", "lock.png",
                                  "subtitles.png", "blank.png", "Folder"};
        // Compared first: a failed QCOMPARE leaves the test, so the loop cannot read past the end
        // of `expected`.
        QCOMPARE(kTreeImageKeys.size(), std::size(expected));
        for (std::size_t i = 0; i < kTreeImageKeys.size(); ++i) {
            QCOMPARE(kTreeImageKeys[i], std::string_view(expected[i]));
        }
    }

    void hexAndDumpLimits()
    {
        std::vector<uint8_t> bytes(2000);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = uint8_t(i);
        }
        // Entries of five characters start while the text is under 1019: 204 of them.
        const std::string hex = treeHexText(bytes.data(), 0, 2000);
        // The 204th entry starts at 1015 and ends at 1020, where no further one may start. The
        // text is cut inside the range, so its last comma stays.
        QCOMPARE(hex.size(), std::size_t(1020));
        QCOMPARE(hex.back(), ',');
        QCOMPARE(hex.substr(0, 10), std::string("0x00,0x01,"));
        // A range of exactly 204 bytes ends by itself, without the last comma: 1019 characters.
        QCOMPARE(treeHexText(bytes.data(), 0, 204).size(), std::size_t(204 * 5 - 1));
        // An empty range, a reversed one, a null pointer and a negative start each give an empty
        // text.
        QCOMPARE(treeHexText(bytes.data(), 3, 3), std::string());
        QCOMPARE(treeHexText(bytes.data(), 5, 2), std::string());
        QCOMPARE(treeHexText(nullptr, 0, 3), std::string());
        QCOMPARE(treeHexText(bytes.data(), -1, 3), std::string());

        const std::string dump = treeDumpText(bytes.data(), 0, 2000);
        QCOMPARE(dump.size(), std::size_t(1023));
        // One character stands for each byte, so offsets in the dump are byte values here: 0x1E
        // and 0x1F become dots, 0x20 and 0x21 are the space and "!". At the other end 0x7E is
        // still shown and 0x7F is a dot.
        QCOMPARE(dump.substr(0x1E, 4), std::string(".. !"));
        QCOMPARE(dump.substr(0x7D, 3), std::string("}~."));
        QCOMPARE(treeDumpText(nullptr, 0, 3), std::string());
    }

    void leafTextLimits()
    {
        ViewsFixture f;
        TreeDoc* doc = f.manager->getTreeView("SITABLES")->createDocument("limits.ts");
        const std::string longText(1500, 'y');
        doc->writeFormattedElement("f", "%s", longText.c_str());
        // A cut that would split a character drops it whole.
        const std::string accents = std::string(1019, 'a') + "\xC3\xA9\xC3\xA9";
        doc->writeFormattedElement("g", "%s", accents.c_str());
        std::string utf8;
        for (int i = 0; i < 1500; ++i) {
            utf8 += "\xC3\xA9";
        }
        doc->writeStringUtf8Element("u", utf8.c_str(), uint16_t(utf8.size()));
        // The text ends at the zero byte although the length given reaches past it.
        doc->writeStringUtf8Element("n", "ab\0cd", 5);
        doc->writeStringUtf8Element("short", "abcdef", 3);
        doc->writeStringUtf8Element("null", nullptr, 3);
        doc->release();

        const QStringList texts = childTexts(f.tree.rootNode());
        QCOMPARE(texts.size(), 6);
        // The limit covers the whole leaf: three characters of " f:" and 1020 of the value make
        // 1023.
        QCOMPARE(texts[0], QStringLiteral(" f:") + QString(1020, 'y'));
        // " g:" and 1019 letters take 1022 bytes. One byte is left, and the accented letter needs
        // two.
        QCOMPARE(texts[1], QStringLiteral(" g:") + QString(1019, 'a'));
        // This limit counts characters of the value alone: 1023 of the 1500 are kept, though they
        // take 2046 bytes.
        QCOMPARE(texts[2], QStringLiteral(" u:") + QString(1023, QChar(0xE9)));
        QCOMPARE(texts[3], QStringLiteral(" n:ab"));
        QCOMPARE(texts[4], QStringLiteral(" short:abc"));
        QCOMPARE(texts[5], QStringLiteral(" null:"));
    }

    void resetAndExpandFromTheMainWindow()
    {
        ViewsFixture f;
        TreeDoc* doc = f.manager->getTreeView("SITABLES")->createDocument("a.ts");
        doc->startElement(0, 0, "SI");
        doc->startElement(1, 0, "PAT");
        doc->startElement(2, 0, "inner");
        doc->release();
        f.treeAdapter.expandAll();
        QTreeWidgetItem* si = f.tree.rootNode()->child(0);
        QVERIFY(si->isExpanded());
        // PAT has a child and could be expanded, but expandAll opens only the root's child here
        // and not the level below it.
        QVERIFY(!si->child(0)->isExpanded());
        // `si` must not be used after this, as the reset takes its node out of the tree. The
        // document left "inner" open, so the current node has to go back to the root too.
        f.treeAdapter.reset();
        QCOMPARE(f.tree.rootNode()->childCount(), 0);
        QCOMPARE(f.tree.currentNode(), f.tree.rootNode());
        QCOMPARE(f.tree.rootNode()->text(0), QStringLiteral("Tables"));
        f.tree.ExpandAllMethod();  // nothing to expand
    }

    // The tree a scan leaves can hold a million nodes: a reset empties the tree at once and
    // deletes the nodes in later turns, so an event posted behind the reset is handled before
    // they are all deleted; then every one is.
    void aLargeTreeIsDeletedInTurnsAfterAReset()
    {
        OrvaneTreeView tree;
        // Twice what one turn deletes, so that the first turn cannot finish the work.
        const std::size_t wide = 2 * OrvaneTreeView::kNodesDeletedPerTurn;
        tree.AddChildMethod(QStringLiteral("SI"), 0, true);
        for (std::size_t i = 0; i < wide; ++i) {
            tree.AddChildMethod(QStringLiteral("leaf"), 0, false);
        }
        tree.EndElementMethod();
        tree.AddChildMethod(QStringLiteral("deep"), 0, true);
        for (int depth = 0; depth < 20'000; ++depth) {  // deep enough to matter were it deleted by recursion
            tree.AddChildMethod(QStringLiteral("level"), 0, true);
        }
        tree.ResetMethod();
        QCOMPARE(tree.rootNode()->childCount(), 0);
        QCOMPARE(tree.currentNode(), tree.rootNode());
        // Starts at zero, so the check below fails as well if the posted event is never handled.
        std::size_t leftWhenAnswered = 0;
        QMetaObject::invokeMethod(
            &tree, [&] { leftWhenAnswered = tree.nodesToDelete(); }, Qt::QueuedConnection);
        QTRY_COMPARE(tree.nodesToDelete(), std::size_t(0));
        QVERIFY2(leftWhenAnswered > 0, "the posted event waited for every node to be deleted");
        tree.AddChildMethod(QStringLiteral("SI"), 0, true);  // the tree goes on after it
        QCOMPARE(tree.rootNode()->childCount(), 1);
    }

    // A node keeps a copy of its text made on the user-interface thread, never the string an engine
    // thread made: freed with the tree at the next scan's reset, its memory then serves the next
    // scan's nodes, where the arena of an engine thread that has ended would keep it unused.
    void nodesKeepTextsOfTheirOwn()
    {
        OrvaneTreeView tree;
        QString text;
        // The join comes before any use of `text`, whose characters were allocated by a thread
        // that has ended by then.
        std::thread([&text] { text = QString(1000, QLatin1Char('x')); }).join();
        tree.AddChildMethod(text, 0, true);
        tree.AddChildMethod(text, 0, false);
        for (const QTreeWidgetItem* node : {tree.currentNode(), tree.currentNode()->child(0)}) {
            QCOMPARE(node->text(0), text);
            // A plain QString copy shares its buffer, so equal text at another address shows a
            // real copy. constData is used because data() on `text` would detach it and make the
            // addresses differ anyway.
            QVERIFY(node->text(0).constData() != text.constData());
        }
    }
};

// The tests create widgets, which need the application object this macro sets up.
QTEST_MAIN(TreeDocTest)
#include "TreeDoc_test.moc"
