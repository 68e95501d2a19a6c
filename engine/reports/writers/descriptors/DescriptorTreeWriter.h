#pragma once
// One descriptor inside the "Descriptor" element its loop opened: "Tag" with the registered
// name, "Length", "Content" with the decoded content (or the bytes), and "RawBytes" when raw
// descriptors are shown. Descriptors of an AIT are named and decoded in the AIT's own tag space.

#include <memory>

#include "engine/reports/writers/TreeWriter.h"
#include "engine/si/names/DvbNames.h"

namespace orv {

class DescriptorAccessor;
class SITreeWriterFactory;

class DescriptorTreeWriter final : public TreeWriter {
public:
    DescriptorTreeWriter(const SITreeWriterFactory& factory, bool inAit, bool showRaw,
                         uint32_t formatIdentifier, uint32_t privateDataSpecifier,
                         DescriptorAccessor& descriptor, std::unique_ptr<DvbNames> names)
        : factory_(factory), inAit_(inAit), showRaw_(showRaw), formatIdentifier_(formatIdentifier),
          privateDataSpecifier_(privateDataSpecifier), descriptor_(descriptor), names_(std::move(names)) {}

    int32_t write(TreeDoc* doc) override;

private:
    const SITreeWriterFactory& factory_;
    bool inAit_;
    bool showRaw_;
    uint32_t formatIdentifier_;
    uint32_t privateDataSpecifier_;
    DescriptorAccessor& descriptor_;
    std::unique_ptr<DvbNames> names_;
};

}  // namespace orv
