#pragma once
// The shape every descriptor content writer shares: a tree writer made for one descriptor that
// writes the children of its "Content" element through one function of its kind. It holds the
// descriptor's typed accessor (the parser's, not owned: the writer walks its loops), the
// private_data_specifier in force where the descriptor stood, and, for the kinds whose elements
// show registry names, a DvbNames of its own. Making one allocates the writer and, where named,
// that DvbNames: nothing that grows with the stream.

#include <cstdint>
#include <memory>

#include "engine/reports/writers/TreeWriter.h"
#include "engine/si/descriptors/DescriptorAccessor.h"
#include "engine/si/names/DvbNames.h"

namespace orv {

// What a content function gets besides the document and the accessor.
struct ContentScope {
    DvbNames* names = nullptr;          // never null for a writer made with names
    uint32_t privateDataSpecifier = 0;  // in force where the descriptor stood (0 when none)
};

template <class Accessor>
class ContentWriter final : public TreeWriter {
public:
    using WriteContent = void (*)(TreeDoc& doc, Accessor& descriptor, const ContentScope& scope);

    ContentWriter(Accessor& descriptor, WriteContent writeContent, std::unique_ptr<DvbNames> names,
                  bool needsNames, uint32_t privateDataSpecifier)
        : descriptor_(descriptor), writeContent_(writeContent), names_(std::move(names)),
          needsNames_(needsNames), privateDataSpecifier_(privateDataSpecifier) {}

    // Always 1; nothing is written into a null document, nor by a named writer without names.
    int32_t write(TreeDoc* doc) override {
        if (doc == nullptr || (needsNames_ && !names_)) return 1;
        writeContent_(*doc, descriptor_, ContentScope{names_.get(), privateDataSpecifier_});
        return 1;
    }

private:
    Accessor& descriptor_;
    WriteContent writeContent_;
    std::unique_ptr<DvbNames> names_;
    bool needsNames_;
    uint32_t privateDataSpecifier_;
};

// The content writer of a kind whose elements show no registry names. The descriptor must be of
// Accessor's kind: the content writer table is keyed by the kind the parser gave it.
template <class Accessor>
TreeWriterPtr makeContentWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier,
                                typename ContentWriter<Accessor>::WriteContent writeContent) {
    return makeTreeWriter<ContentWriter<Accessor>>(static_cast<Accessor&>(descriptor), writeContent, nullptr,
                                                   false, privateDataSpecifier);
}

// The same for a kind that names values through a DvbNames of its own.
template <class Accessor>
TreeWriterPtr makeNamedContentWriter(DescriptorAccessor& descriptor, uint32_t privateDataSpecifier,
                                     typename ContentWriter<Accessor>::WriteContent writeContent) {
    std::unique_ptr<DvbNames> names(new (std::nothrow) DvbNames());
    return makeTreeWriter<ContentWriter<Accessor>>(static_cast<Accessor&>(descriptor), writeContent,
                                                   std::move(names), true, privateDataSpecifier);
}

}  // namespace orv
