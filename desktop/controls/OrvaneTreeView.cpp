#include "desktop/controls/OrvaneTreeView.h"

#include "desktop/controls/TreeImages.h"

namespace orv {

OrvaneTreeView::OrvaneTreeView(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    root_ = new QTreeWidgetItem(this, QStringList{QStringLiteral("Tables")});
    root_->setExpanded(true);
    current_ = root_;
}

void OrvaneTreeView::AddChildMethod(const QString& text, int iconId, bool makeCurrent)
{
    auto* node = new QTreeWidgetItem(QStringList{text == QLatin1String("SI") ? name_ : text});
    const std::string_view key = treeImageKeyForIcon(iconId);
    node->setIcon(0, treeImage(key));
    node->setData(0, ImageKeyRole, QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size())));
    current_->addChild(node);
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
    const auto children = root_->takeChildren();
    qDeleteAll(children);
    current_ = root_;
}

void OrvaneTreeView::EndElementMethod()
{
    if (current_ != root_ && current_->parent() != nullptr) {
        current_ = current_->parent();
    }
}

void OrvaneTreeView::SetNameMethod(const QString& name)
{
    name_ = name;
}

void OrvaneTreeView::ExpandAllMethod()
{
    if (root_->childCount() > 0) {
        root_->child(0)->setExpanded(true);
    }
}

} // namespace orv
