#pragma once
// The content of a descriptor that has no decoded form: its payload (the bytes after the tag
// and length bytes) as "Bytes", cut as the hex formatting cuts.

#include "engine/reports/writers/TreeWriter.h"

namespace orv {

class DescriptorAccessor;

class BytesTreeWriter final : public TreeWriter {
public:
    explicit BytesTreeWriter(const DescriptorAccessor& descriptor) : descriptor_(descriptor) {}
    int32_t write(TreeDoc* doc) override;

private:
    const DescriptorAccessor& descriptor_;
};

TreeWriterPtr newBytesTreeWriter(const DescriptorAccessor* descriptor);

}  // namespace orv
