#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// 0x7E FTA_content_management_descriptor (EN 300 468). Read only when L is exactly 3; any other
// length gives false and 0.
class FTAContentManagementDescriptor : public DescriptorAccessor {
public:
    explicit FTAContentManagementDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::FTAContentManagement, context) {}

    bool getUserDefined() const { return bits(16, 1) != 0; }
    bool getDoNotScramble() const { return bits(20, 1) != 0; }
    uint8_t getControlRemoteAccessOverInternet() const { return bits(21, 2); }
    bool getDoNotApplyRevocation() const { return bits(23, 1) != 0; }

private:
    uint8_t bits(size_t bitOffset, unsigned count) const
    {
        return wholeLength() == 3 ? static_cast<uint8_t>(field(3, bitOffset, count)) : 0;
    }
};

}  // namespace orv
