#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// 0x15 deferred_association_tags_descriptor (ISO/IEC 13818-6): association_tags_loop_length
// (byte 2), the tags, transport_stream_id, program_number, private data.
class DeferredAssociationTagsDescriptor : public DescriptorAccessor {
public:
    explicit DeferredAssociationTagsDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::DeferredAssociationTags, context) {}

    // association_tags_loop_length / 2; 0 unless L >= 7 and the loop lies inside the descriptor.
    uint16_t getAssociationTagCount() const;
    // Tag i (from 0); 0 unless it lies inside the loop and the descriptor.
    uint16_t getAssociationTag(uint16_t index) const;
    // The 16-bit fields after the loop; 0 when they do not fit.
    uint16_t getTransportStreamId() const;
    uint16_t getProgramNumber() const;
    // The bytes after program_number; null unless at least one.
    const uint8_t* getPrivateData(uint16_t& length) const;

private:
    size_t loopLength() const { return field(3, 16, 8); }
};

}  // namespace orv
