#pragma once

// The desktop's views as the main window wires them: one tree control, the 34
// list controls in slot order, their adapters, the histogram store and the view
// manager handed to the engine.

#include <array>
#include <functional>
#include <memory>
#include <thread>

#include <QCoreApplication>

#include "desktop/adapters/GraphViewInterface.h"
#include "desktop/adapters/ListViewInterface.h"
#include "desktop/adapters/TreeViewInterface.h"
#include "desktop/controls/OrvaneListView.h"
#include "desktop/controls/OrvaneTreeView.h"
#include "desktop/controls/UiDispatcher.h"
#include "desktop/histogram/OrvaneHistogram.h"
#include "desktop/views/ListSlots.h"
#include "desktop/views/SIViewManagerImpl.h"

namespace orv::test {

struct ViewsFixture {
    ViewsFixture()
    {
        for (int slot = 0; slot < kListSlotCount; ++slot) {
            lists[slot].reset(newListControl(slot));
            adapters[slot] = std::make_unique<ListViewInterface>(*lists[slot], dispatcher, slot);
            adapterPointers[slot] = adapters[slot].get();
        }
        manager = newSIViewManager(treeAdapter, graph, adapterPointers);
    }

    OrvaneListView& list(int slot) { return *lists[static_cast<std::size_t>(slot)]; }
    SIListView* view(const char* key) { return manager->getListView(key); }

    // Runs work on a thread of its own, as an engine thread would, and waits for it
    // without letting the user-interface thread carry anything out.
    static void onWorker(const std::function<void()>& work)
    {
        std::thread worker(work);
        worker.join();
    }

    // Lets the user-interface thread carry out all that the engine threads handed over (in as many
    // turns as it takes).
    void settle()
    {
        do {
            QCoreApplication::sendPostedEvents();
        } while (!dispatcher.idle());
    }

    UiDispatcher dispatcher;
    OrvaneTreeView tree;
    TreeViewInterface treeAdapter{tree, dispatcher};
    OrvaneHistogram store;
    GraphViewInterface graph{store, dispatcher};
    std::array<std::unique_ptr<OrvaneListView>, kListSlotCount> lists;
    std::array<std::unique_ptr<ListViewInterface>, kListSlotCount> adapters;
    std::array<ListViewInterface*, kListSlotCount> adapterPointers{};
    std::unique_ptr<SIViewManagerImpl> manager;
};

} // namespace orv::test
