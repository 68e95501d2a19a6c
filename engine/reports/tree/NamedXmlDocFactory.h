#pragma once
// The engine's own tree view: opens the SI tree document of an input, "<SI folder>/<input
// file name>.xml", as an XmlTreeDoc.

#include <memory>

#include "orvane/Views.h"

namespace orv {

class OutputFolders;

class NamedXmlDocFactory final : public SITreeView {
public:
    explicit NamedXmlDocFactory(const OutputFolders& folders) : folders_(folders) {}
    ~NamedXmlDocFactory() override = default;

    // The document of the named input, or null: no name, a path too long for the engine's
    // 511-character paths (said on the console; a cut path would name another file), or a file
    // that cannot be created (a missing SI folder, for one).
    TreeDoc* createDocument(const char* name) override;
    // The factory lives as long as its owner; 0.
    int32_t release() override { return 0; }

private:
    const OutputFolders& folders_;
};

// Null without folders.
std::unique_ptr<NamedXmlDocFactory> newNamedXmlDocFactory(const OutputFolders* folders);

}  // namespace orv
