#include "engine/si/descriptors/DescriptorParser.h"

namespace orv {

// Accessors of the user-private descriptors (tags 0x80 to 0xFE). Each kind of this family that has an
// accessor class gets one case here.
std::unique_ptr<DescriptorAccessor> newPrivateDescriptorAccessor(DescriptorKind kind, const DescriptorContext* context)
{
    (void)context;
    switch (kind) {
    default:
        return nullptr;
    }
}

}  // namespace orv
