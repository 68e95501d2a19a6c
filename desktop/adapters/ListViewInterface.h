#pragma once

#include <cstdint>

#include <QPointer>
#include <QString>

#include "desktop/controls/OrvaneListView.h"

namespace orv {

class UiDispatcher;

// The list adapter of one list slot: carries each call out on its list control on
// the user-interface thread (queued when called from an engine thread, in call
// order with every other view call). Engine texts are UTF-8.
class ListViewInterface {
public:
    ListViewInterface(OrvaneListView& list, UiDispatcher& dispatcher, int number);

    void addColumn(const char* heading);
    void clearContents();
    void addItem(const QString& rowText, uint32_t priority, int32_t icon, uint32_t key);

    // The list slot served, 0 to 33.
    int number() const { return number_; }

private:
    template <typename Work>
    void onList(Work work);

    QPointer<OrvaneListView> list_;
    UiDispatcher& dispatcher_;
    int number_;
};

} // namespace orv
