/*
 * Writes a document of nested elements into the tree control. Each operation becomes one Call,
 * made of an operation code, the finished text and for a new element its icon, and onTree hands it
 * to the dispatcher, which has carryOut apply it. Nesting depends on order: what follows
 * startElement belongs to that element until the matching endElement.
 */
#include "desktop/adapters/TreeViewInterface.h"

#include "desktop/controls/UiDispatcher.h"
#include "desktop/text/EngineText.h"

namespace orv {

TreeViewInterface::TreeViewInterface(OrvaneTreeView& tree, UiDispatcher& dispatcher)
    : tree_(&tree), dispatcher_(dispatcher)
{
}

void TreeViewInterface::onTree(OrvaneTreeView::Call call)
{
    dispatcher_.hand(this, tree_, &OrvaneTreeView::carryOut, std::move(call));
}

void TreeViewInterface::setName(const char* name)
{
    onTree({OrvaneTreeView::Call::SetName, fromEngineText(name)});
}

void TreeViewInterface::startElement(const char* tag, int32_t iconId, uint32_t /*key*/)
{
    onTree({OrvaneTreeView::Call::AddCurrentChild, fromEngineText(tag), iconId});
}

// Comments are dropped and leave no node in the tree.
void TreeViewInterface::writeComment(const char* /*text*/) {}

void TreeViewInterface::writeAttribute(const char* name, const char* value)
{
    // Adds to a node that exists instead of making one; name "pid" with value "17" gives the text
    // " pid:17".
    onTree({OrvaneTreeView::Call::UpdateChild,
            QLatin1Char(' ') + fromEngineText(name) + QLatin1Char(':') + fromEngineText(value)});
}

void TreeViewInterface::writeNumericAttribute(const char* name, int32_t value)
{
    onTree({OrvaneTreeView::Call::UpdateChild,
            QLatin1Char(' ') + fromEngineText(name) + QLatin1Char(':') + QString::number(value)});
}

void TreeViewInterface::writeFormattedElement(const char* name, const QString& value)
{
    onTree({OrvaneTreeView::Call::AddChild, QLatin1Char(' ') + fromEngineText(name) + QLatin1Char(':') + value});
}

void TreeViewInterface::writeStringUtf8Element(const char* tag, const QString& value)
{
    writeFormattedElement(tag, value);
}

void TreeViewInterface::writeHex(const char* tag, const QString& value)
{
    // Formed differently from the other leaves: no leading space, and a space after the colon, as
    // in "data: 0A".
    onTree({OrvaneTreeView::Call::AddChild, fromEngineText(tag) + QLatin1String(": ") + value});
}

void TreeViewInterface::writeHexDump(const char* tag, const QString& value)
{
    writeHex(tag, value);
}

void TreeViewInterface::endElement()
{
    onTree({OrvaneTreeView::Call::EndElement, QString()});
}

void TreeViewInterface::reset()
{
    onTree({OrvaneTreeView::Call::Reset, QString()});
}

void TreeViewInterface::expandAll()
{
    onTree({OrvaneTreeView::Call::ExpandAll, QString()});
}

} // namespace orv
