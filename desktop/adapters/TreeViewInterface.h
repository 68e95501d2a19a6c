#pragma once

#include <cstdint>

#include <QPointer>
#include <QString>

#include "desktop/controls/OrvaneTreeView.h"

namespace orv {

class UiDispatcher;

// The tree adapter: turns each tree document call into the text the SI tree
// control shows and carries it out on the user-interface thread (queued when
// called from an engine thread, in call order, the calls that come one after
// another carried out together). Engine texts are UTF-8.
class TreeViewInterface {
public:
    TreeViewInterface(OrvaneTreeView& tree, UiDispatcher& dispatcher);

    void setName(const char* name);
    // The key is not used.
    void startElement(const char* tag, int32_t iconId, uint32_t key);
    void writeComment(const char* text);
    void writeAttribute(const char* name, const char* value);
    void writeNumericAttribute(const char* name, int32_t value);
    // The texts of the leaf operations, already formed by the document.
    void writeFormattedElement(const char* name, const QString& text);
    void writeStringUtf8Element(const char* tag, const QString& text);
    void writeHex(const char* tag, const QString& text);
    void writeHexDump(const char* tag, const QString& text);
    void endElement();

    // For the main window: empties the tree before a scan and expands it at its
    // end, in order with whatever the engine wrote before.
    void reset();
    void expandAll();

private:
    void onTree(OrvaneTreeView::Call call);

    QPointer<OrvaneTreeView> tree_;
    UiDispatcher& dispatcher_;
};

} // namespace orv
