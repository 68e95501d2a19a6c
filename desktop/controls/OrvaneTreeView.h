#pragma once

#include <span>
#include <vector>

#include <QString>
#include <QTimer>
#include <QTreeWidget>

namespace orv {

// The SI tree control. It grows node by node as the engine writes its SI tree
// document: element starts add a node under the current node and descend into it,
// attributes extend the current node's text, leaves are added without descending,
// element ends climb back. Its root "Tables" is made at construction and never
// removed. All operations run on the user-interface thread.
class OrvaneTreeView : public QTreeWidget {
    Q_OBJECT

public:
    // Role under which every node keeps the key of its picture in the tree image list.
    static constexpr int ImageKeyRole = Qt::UserRole + 1;

    // One call of the operations below, kept to be carried out with others.
    struct Call {
        enum Op { AddChild, AddCurrentChild, UpdateChild, EndElement, SetName, Reset, ExpandAll };
        Op op;
        QString text;  // AddChild, AddCurrentChild, UpdateChild, SetName
        int iconId = 0;  // AddCurrentChild (AddChild adds a leaf of icon 0)
    };

    // Nodes of a removed tree deleted in one turn of the event loop (see ResetMethod).
    static constexpr std::size_t kNodesDeletedPerTurn = 50'000;

    explicit OrvaneTreeView(QWidget* parent = nullptr);
    ~OrvaneTreeView() override;

    // Carries the calls out in order, as their operations one by one would, and shows the nodes
    // they add at the end: a node added under one already in the tree is built apart from the tree,
    // with everything added below it, and put in with its siblings in one insertion.
    void carryOut(std::span<const Call> calls);

    // A node with text (the tree's name when text is exactly "SI") and the picture of
    // iconId, added as the last child of the current node; it becomes the current
    // node when makeCurrent is true.
    void AddChildMethod(const QString& text, int iconId, bool makeCurrent);
    // Appends text to the current node's text.
    void UpdateChildMethod(const QString& text);
    // Removes every child of the root; the root becomes current. The nodes removed are deleted in
    // later turns of the event loop, kNodesDeletedPerTurn at a time: the tree of a scan that wrote
    // a million nodes takes a few tenths of a second to delete, which the window must not spend
    // without painting.
    void ResetMethod();
    // The current node's parent becomes current; at the root the root stays.
    void EndElementMethod();
    // Keeps the name that later "SI" nodes show.
    void SetNameMethod(const QString& name);
    // Expands the root's first child one level, when there is one.
    void ExpandAllMethod();

    QTreeWidgetItem* rootNode() const { return root_; }
    QTreeWidgetItem* currentNode() const { return current_; }
    const QString& documentName() const { return name_; }
    // Nodes removed and not deleted yet (those below them not counted).
    std::size_t nodesToDelete() const { return removed_.size(); }

private:
    // A node carryOut has made for a node in the tree, not put in yet.
    struct Held {
        QTreeWidgetItem* parent;
        QTreeWidgetItem* node;
    };
    // Puts the held nodes in, in the order they were added.
    void putInHeld();
    // Deletes up to kNodesDeletedPerTurn removed nodes and comes again while some are left.
    void deleteSomeRemoved();
    // Deletes up to `most` removed nodes, each once its children are taken to be deleted in turn.
    void deleteRemoved(std::size_t most);

    QTreeWidgetItem* root_;
    QTreeWidgetItem* current_;
    QString name_;
    bool holding_ = false;
    std::vector<Held> held_;
    std::vector<QTreeWidgetItem*> removed_;  // out of the tree, to be deleted
    QTimer deleting_;
};

} // namespace orv
