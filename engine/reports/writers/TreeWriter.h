#pragma once
// The shape of every tree writer of the SI tree report: made for one object (a table, a
// descriptor loop, a descriptor or its content), written into one or more documents, released
// by whoever made it. A writer never owns the table, iterator or accessor it was made for.

#include <cstdint>
#include <memory>

#include "orvane/TreeDoc.h"

namespace orv {

class TreeWriter {
public:
    // Writes the object's subtree into doc; does nothing and returns 0 for a null document.
    virtual int32_t write(TreeDoc* doc) = 0;
    // Frees the writer and what it owns.
    virtual void release() { delete this; }

protected:
    TreeWriter() = default;
    virtual ~TreeWriter() = default;
    TreeWriter(const TreeWriter&) = delete;
    TreeWriter& operator=(const TreeWriter&) = delete;
};

struct TreeWriterRelease {
    void operator()(TreeWriter* writer) const {
        if (writer != nullptr) writer->release();
    }
};

// A writer handed out by a factory; released when it goes out of scope.
using TreeWriterPtr = std::unique_ptr<TreeWriter, TreeWriterRelease>;

// Makes a writer of type W, or null when memory runs out (writers are made while a scan runs,
// and a missing writer only leaves its subtree out).
template <typename W, typename... Args>
TreeWriterPtr makeTreeWriter(Args&&... args) {
    return TreeWriterPtr(new (std::nothrow) W(std::forward<Args>(args)...));
}

}  // namespace orv
