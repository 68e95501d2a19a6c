#include "engine/si/descriptors/DescriptorParser.h"
#include "engine/si/descriptors/dvb/DataBroadcastIdDescriptor.h"
#include "engine/si/descriptors/dvb/StreamIdentifierDescriptor.h"

namespace orv {

// Accessors of the EN 300 468 descriptors (tags 0x40 to 0x7E). Each kind of this family that has
// an accessor class gets one case here.
std::unique_ptr<DescriptorAccessor> newDvbDescriptorAccessor(DescriptorKind kind, const DescriptorContext* context)
{
    switch (kind) {
    case DescriptorKind::StreamIdentifier:
        return std::make_unique<StreamIdentifierDescriptor>(context);
    case DescriptorKind::DataBroadcastId:
        return std::make_unique<DataBroadcastIdDescriptor>(context);
    default:
        return nullptr;
    }
}

}  // namespace orv
