#include "desktop/adapters/TreeViewInterface.h"

#include "desktop/controls/UiDispatcher.h"
#include "desktop/text/EngineText.h"

namespace orv {

TreeViewInterface::TreeViewInterface(OrvaneTreeView& tree, UiDispatcher& dispatcher)
    : tree_(&tree), dispatcher_(dispatcher)
{
}

template <typename Work>
void TreeViewInterface::onTree(Work work)
{
    if (dispatcher_.shuttingDown()) {
        return;
    }
    // The control may be gone by the time queued work runs (window closed).
    dispatcher_.run([tree = tree_, work = std::move(work)] {
        if (tree) {
            work(*tree);
        }
    });
}

void TreeViewInterface::setName(const char* name)
{
    onTree([text = fromEngineText(name)](OrvaneTreeView& t) { t.SetNameMethod(text); });
}

void TreeViewInterface::startElement(const char* tag, int32_t iconId, uint32_t /*key*/)
{
    onTree([text = fromEngineText(tag), iconId](OrvaneTreeView& t) { t.AddChildMethod(text, iconId, true); });
}

void TreeViewInterface::writeComment(const char* /*text*/) {}

void TreeViewInterface::writeAttribute(const char* name, const char* value)
{
    QString text = QLatin1Char(' ') + fromEngineText(name) + QLatin1Char(':') + fromEngineText(value);
    onTree([text = std::move(text)](OrvaneTreeView& t) { t.UpdateChildMethod(text); });
}

void TreeViewInterface::writeNumericAttribute(const char* name, int32_t value)
{
    QString text = QLatin1Char(' ') + fromEngineText(name) + QLatin1Char(':') + QString::number(value);
    onTree([text = std::move(text)](OrvaneTreeView& t) { t.UpdateChildMethod(text); });
}

void TreeViewInterface::writeFormattedElement(const char* name, const QString& value)
{
    QString text = QLatin1Char(' ') + fromEngineText(name) + QLatin1Char(':') + value;
    onTree([text = std::move(text)](OrvaneTreeView& t) { t.AddChildMethod(text, 0, false); });
}

void TreeViewInterface::writeStringUtf8Element(const char* tag, const QString& value)
{
    writeFormattedElement(tag, value);
}

void TreeViewInterface::writeHex(const char* tag, const QString& value)
{
    QString text = fromEngineText(tag) + QLatin1String(": ") + value;
    onTree([text = std::move(text)](OrvaneTreeView& t) { t.AddChildMethod(text, 0, false); });
}

void TreeViewInterface::writeHexDump(const char* tag, const QString& value)
{
    writeHex(tag, value);
}

void TreeViewInterface::endElement()
{
    onTree([](OrvaneTreeView& t) { t.EndElementMethod(); });
}

void TreeViewInterface::reset()
{
    onTree([](OrvaneTreeView& t) { t.ResetMethod(); });
}

void TreeViewInterface::expandAll()
{
    onTree([](OrvaneTreeView& t) { t.ExpandAllMethod(); });
}

} // namespace orv
