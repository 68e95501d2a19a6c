#include "engine/si/descriptors/DescriptorParser.h"

namespace orv {

// Accessors of the extension descriptors (tag 0x7F). Each kind of this family that has an
// accessor class gets one case here.
std::unique_ptr<DescriptorAccessor> newExtensionDescriptorAccessor(DescriptorKind kind, const DescriptorContext* context)
{
    (void)context;
    switch (kind) {
    default:
        return nullptr;
    }
}

}  // namespace orv
