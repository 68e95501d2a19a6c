#pragma once

#include "engine/si/descriptors/dvb/FixedEntryLoopDescriptor.h"

namespace orv {

// 0x86 service_attribute_descriptor (UK D-Book, private_data_specifier 0x233A): 3-byte entries of
// service_id, numeric_selection_flag and visible_service_flag.
class ServiceAttributeDescriptor : public FixedEntryLoopDescriptor {
public:
    explicit ServiceAttributeDescriptor(const DescriptorContext* context = nullptr)
        : FixedEntryLoopDescriptor(DescriptorKind::ServiceAttribute, context, 2, 3) {}

    uint16_t getServiceId() const { return static_cast<uint16_t>(entryField(0, 16)); }
    bool getNumericSelectionFlag() const { return entryField(22, 1) != 0; }
    bool getVisibleServiceFlag() const { return entryField(23, 1) != 0; }
    // The flags of the first entry with that service_id: 0, or -1 when none has it or L < 5.
    int lookupAttributes(uint16_t serviceId, bool& numericSelectionFlag, bool& visibleServiceFlag) const;
};

}  // namespace orv
