#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// 0x66 data_broadcast_id_descriptor (EN 300 468).
class DataBroadcastIdDescriptor : public DescriptorAccessor {
public:
    static constexpr uint16_t kAbsent = 65535;

    explicit DataBroadcastIdDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::DataBroadcastId, context) {}

    // data_broadcast_id; 65535 when L < 4.
    uint16_t getDataBroadcastId() const;
    // id_selector_byte run from byte 4; null and 0 when L < 5.
    const uint8_t* getIdSelector(uint16_t& length) const;
};

}  // namespace orv
