/*
 * Types a descriptor as STD and offers its single flag, read through the base class each time it
 * is asked for.
 */
#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"

namespace orv {

// 0x11 STD_descriptor (ISO/IEC 13818-1).
class STDDescriptor : public DescriptorAccessor {
public:
    explicit STDDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::STD, context) {}

    bool getLeakValidFlag() const;
};

}  // namespace orv
