#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// 0x06 data_stream_alignment_descriptor (ISO/IEC 13818-1).
class DataStreamAlignmentDescriptor : public DescriptorAccessor {
public:
    explicit DataStreamAlignmentDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::DataStreamAlignment, context) {}

    // alignment_type, only when L is exactly 3; otherwise -1.
    int getAlignmentType() const;
};

}  // namespace orv
