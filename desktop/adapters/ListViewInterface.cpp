/*
 * Turns calls for one list into work that the dispatcher carries out on the list control. Headings
 * and clearing go through onList as closures, rows through the dispatcher's hand.
 */
#include "desktop/adapters/ListViewInterface.h"

#include "desktop/controls/UiDispatcher.h"
#include "desktop/text/EngineText.h"

namespace orv {

ListViewInterface::ListViewInterface(OrvaneListView& list, UiDispatcher& dispatcher, int number)
    : list_(&list), dispatcher_(dispatcher), number_(number)
{
}

template <typename Work>
void ListViewInterface::onList(Work work)
{
    if (dispatcher_.shuttingDown()) {
        return;
    }
    dispatcher_.run([list = list_, work = std::move(work)] {
        // Tested when the work runs, not when it is queued: the control may have been destroyed in
        // between.
        if (list) {
            work(*list);
        }
    });
}

void ListViewInterface::addColumn(const char* heading)
{
    // The heading is converted before the work is queued, so the caller's pointer is not read
    // later.
    onList([text = fromEngineText(heading)](OrvaneListView& l) { l.AddColumnMethod(text); });
}

void ListViewInterface::clearContents()
{
    onList([](OrvaneListView& l) { l.ResetListMethod(); });
}

void ListViewInterface::addItem(const QString& rowText, uint32_t priority, int32_t icon, uint32_t key)
{
    // Rows that come one after another go into the list with one insertion.
    dispatcher_.hand(this, list_, &OrvaneListView::AddItemsMethod, OrvaneListView::Item{rowText, priority, icon, key});
}

} // namespace orv
