#pragma once

#include "engine/si/names/DescriptorNamer.h"

#include <memory>

namespace orv {

// Holds the two descriptor namers: the generic one and the one for descriptors inside an
// AIT. Each DvbNames owns one.
class DescriptorNameRegistry {
public:
    const DescriptorNamer& getGenericNamer() const { return generic_; }
    const DescriptorNamer& getAitNamer() const { return ait_; }

private:
    GenericDescriptorNamer generic_;
    AitDescriptorNamer ait_;
};

std::unique_ptr<DescriptorNameRegistry> newDescriptorNameRegistry();

} // namespace orv
