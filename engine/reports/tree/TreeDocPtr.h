#pragma once

// Ownership and element scopes for the writers of tree documents: a document owned by its writer
// is released (finished and put in place) with it, and an element with children is closed when
// its scope ends, so every startElement has its endElement on every path.

#include <memory>

#include "orvane/TreeDoc.h"

namespace orv {

struct TreeDocRelease {
    void operator()(TreeDoc* doc) const
    {
        if (doc != nullptr)
            doc->release();
    }
};
using TreeDocPtr = std::unique_ptr<TreeDoc, TreeDocRelease>;

// A document that can be given up before it is complete: nothing of it is put in place.
class DroppableTreeDoc : public TreeDoc {
public:
    // Frees the document without finishing it; the pointer is invalid afterwards.
    virtual void drop() = 0;
};

// Gives a document up: dropped when it can be, else (a view's tree) finished as it stands.
inline void dropDocument(TreeDocPtr doc)
{
    if (auto* droppable = dynamic_cast<DroppableTreeDoc*>(doc.get())) {
        doc.release();
        droppable->drop();
    }
}

// An element with children, closed when the scope ends.
class TreeElement {
public:
    TreeElement(TreeDoc& doc, const char* tag) : doc_(doc) { doc_.startElement(0, 0, tag); }
    ~TreeElement() { doc_.endElement(); }
    TreeElement(const TreeElement&) = delete;
    TreeElement& operator=(const TreeElement&) = delete;

private:
    TreeDoc& doc_;
};

}  // namespace orv
