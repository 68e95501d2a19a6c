#include "desktop/controls/OrvaneTreeView.h"

#include <array>
#include <cstdint>

#include "desktop/controls/TreeImages.h"

namespace orv {

namespace {

// The key of each picture of the tree image list as the nodes give it: made once, shared by every
// node that shows it.
const QString& imageKeyText(std::size_t image)
{
    static const std::array<QString, kTreeImageKeys.size()> texts = [] {
        std::array<QString, kTreeImageKeys.size()> made;
        for (std::size_t i = 0; i < kTreeImageKeys.size(); ++i) {
            made[i] = QString::fromLatin1(kTreeImageKeys[i].data(), static_cast<qsizetype>(kTreeImageKeys[i].size()));
        }
        return made;
    }();
    return texts[image];
}

std::size_t imageIndex(std::string_view key)
{
    for (std::size_t i = 0; i < kTreeImageKeys.size(); ++i) {
        if (kTreeImageKeys[i] == key) {
            return i;
        }
    }
    return 0;
}

// A node of the engine's SI tree: its text, and its picture as a place in the tree image list,
// whose picture and key every node that shows it shares. A scan may add a million nodes: each
// holds no more than that.
class SiNode final : public QTreeWidgetItem {
public:
    SiNode(QString text, std::size_t image)
        : QTreeWidgetItem(QTreeWidgetItem::UserType), text_(std::move(text)), image_(static_cast<uint8_t>(image))
    {
    }

    QVariant data(int column, int role) const override
    {
        if (column == 0) {
            switch (role) {
            case Qt::DisplayRole:
            case Qt::EditRole: return text_;
            case Qt::DecorationRole: return treeImage(kTreeImageKeys[image_]);
            case OrvaneTreeView::ImageKeyRole: return imageKeyText(image_);
            default: break;
            }
        }
        return QTreeWidgetItem::data(column, role);
    }

    void setData(int column, int role, const QVariant& value) override
    {
        if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole)) {
            text_ = value.toString();
            emitDataChanged();
            return;
        }
        QTreeWidgetItem::setData(column, role, value);
    }

private:
    QString text_;
    uint8_t image_;
};

} // namespace

OrvaneTreeView::OrvaneTreeView(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    root_ = new QTreeWidgetItem(this, QStringList{QStringLiteral("Tables")});
    root_->setExpanded(true);
    current_ = root_;
    deleting_.setSingleShot(true);
    deleting_.setInterval(0);
    connect(&deleting_, &QTimer::timeout, this, &OrvaneTreeView::deleteSomeRemoved);
}

OrvaneTreeView::~OrvaneTreeView()
{
    deleteRemoved(SIZE_MAX);
}

void OrvaneTreeView::carryOut(std::span<const Call> calls)
{
    // A node put into the tree costs the tree's model and view their bookkeeping, for it and for
    // each node added below it later: built apart, a table's nodes cost that once.
    holding_ = true;
    for (const Call& call : calls) {
        switch (call.op) {
        case Call::AddChild: AddChildMethod(call.text, 0, false); break;
        case Call::AddCurrentChild: AddChildMethod(call.text, call.iconId, true); break;
        case Call::UpdateChild: UpdateChildMethod(call.text); break;
        case Call::EndElement: EndElementMethod(); break;
        case Call::SetName: SetNameMethod(call.text); break;
        case Call::Reset: ResetMethod(); break;
        case Call::ExpandAll: ExpandAllMethod(); break;
        }
    }
    holding_ = false;
    putInHeld();
}

void OrvaneTreeView::putInHeld()
{
    for (std::size_t first = 0; first < held_.size();) {
        QTreeWidgetItem* parent = held_[first].parent;
        QList<QTreeWidgetItem*> siblings;
        std::size_t next = first;
        for (; next < held_.size() && held_[next].parent == parent; ++next) {
            siblings.append(held_[next].node);
        }
        parent->addChildren(siblings);
        first = next;
    }
    held_.clear();
}

void OrvaneTreeView::AddChildMethod(const QString& text, int iconId, bool makeCurrent)
{
    // The node's text is a copy made here, never the engine thread's string: freed with the tree at
    // the next scan's reset, its memory then serves that scan's nodes, where an engine thread's
    // allocator arena would keep it beside them.
    auto* node = new SiNode(text == QLatin1String("SI") ? name_ : QString(text.constData(), text.size()),
                            imageIndex(treeImageKeyForIcon(iconId)));
    if (holding_ && current_->treeWidget() != nullptr) {
        held_.push_back({current_, node});
    } else {
        current_->addChild(node);  // in the tree now, or below a node still held
    }
    if (makeCurrent) {
        current_ = node;
    }
}

void OrvaneTreeView::UpdateChildMethod(const QString& text)
{
    current_->setText(0, current_->text(0) + text);
}

void OrvaneTreeView::ResetMethod()
{
    putInHeld();
    const auto children = root_->takeChildren();
    removed_.insert(removed_.end(), children.begin(), children.end());
    current_ = root_;
    if (!removed_.empty()) {
        deleting_.start();
    }
}

void OrvaneTreeView::deleteSomeRemoved()
{
    deleteRemoved(kNodesDeletedPerTurn);
    if (!removed_.empty()) {
        deleting_.start();
    }
}

void OrvaneTreeView::deleteRemoved(std::size_t most)
{
    // Node by node, never by a node's destructor deleting the nodes below it: that recurses as
    // deep as the tree goes.
    for (std::size_t deleted = 0; deleted < most && !removed_.empty(); ++deleted) {
        QTreeWidgetItem* node = removed_.back();
        removed_.pop_back();
        const auto children = node->takeChildren();
        removed_.insert(removed_.end(), children.begin(), children.end());
        delete node;
    }
}

void OrvaneTreeView::EndElementMethod()
{
    if (current_ == root_) {
        return;
    }
    if (QTreeWidgetItem* parent = current_->parent()) {
        current_ = parent;
        return;
    }
    // A node still held goes back to the node it will go under.
    for (auto held = held_.rbegin(); held != held_.rend(); ++held) {
        if (held->node == current_) {
            current_ = held->parent;
            return;
        }
    }
}

void OrvaneTreeView::SetNameMethod(const QString& name)
{
    name_ = name;
}

void OrvaneTreeView::ExpandAllMethod()
{
    putInHeld();
    if (root_->childCount() > 0) {
        root_->child(0)->setExpanded(true);
    }
}

} // namespace orv
