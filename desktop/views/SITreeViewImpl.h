#pragma once

#include <memory>

#include "orvane/Views.h"

namespace orv {

class TreeViewInterface;

// The SI tree view: every document it makes writes into the one tree control.
class SITreeViewImpl final : public SITreeView {
public:
    explicit SITreeViewImpl(TreeViewInterface& tree);
    ~SITreeViewImpl() override = default;

    // A new document, after giving the tree its name; null for a null name.
    TreeDoc* createDocument(const char* name) override;
    // Does nothing; the view stays valid.
    int32_t release() override;

private:
    TreeViewInterface& tree_;
};

std::unique_ptr<SITreeViewImpl> newSITreeView(TreeViewInterface& tree);

} // namespace orv
