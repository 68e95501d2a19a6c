/*
 * Creates the accessor object that fits a private descriptor kind. The choice rests on the kind
 * alone, so the caller must already have resolved the tag and the private_data_specifier to a
 * kind. The context pointer is handed on to the new object, which the caller then owns.
 */
#include "engine/si/descriptors/DescriptorParser.h"

#include "engine/si/descriptors/private/LogicalChannelDescriptor.h"
#include "engine/si/descriptors/private/PreferredNameListDescriptor.h"
#include "engine/si/descriptors/private/PreferredNameIdentifierDescriptor.h"
#include "engine/si/descriptors/private/ServiceAttributeDescriptor.h"
#include "engine/si/descriptors/private/ShortServiceNameDescriptor.h"
#include "engine/si/descriptors/private/HDSimulcastLogicalChannelDescriptor.h"
#include "engine/si/descriptors/private/GuidanceDescriptor.h"
#include "engine/si/descriptors/private/FreesatPrivateD0Descriptor.h"
#include "engine/si/descriptors/private/FreesatPrivateD1Descriptor.h"

namespace orv {

// Accessors of the user-private descriptors (tags 0x80 to 0xFE) that the dispatch table types.
std::unique_ptr<DescriptorAccessor> newPrivateDescriptorAccessor(DescriptorKind kind, const DescriptorContext* context)
{
    switch (kind) {
    case DescriptorKind::LogicalChannel:
        return std::make_unique<LogicalChannelDescriptor>(context);
    case DescriptorKind::PreferredNameList:
        return std::make_unique<PreferredNameListDescriptor>(context);
    case DescriptorKind::PreferredNameIdentifier:
        return std::make_unique<PreferredNameIdentifierDescriptor>(context);
    case DescriptorKind::ServiceAttribute:
        return std::make_unique<ServiceAttributeDescriptor>(context);
    case DescriptorKind::ShortServiceName:
        return std::make_unique<ShortServiceNameDescriptor>(context);
    // The entries are laid out as for LogicalChannel, but the object must carry its own kind,
    // hence a separate class.
    case DescriptorKind::HDSimulcastLogicalChannel:
        return std::make_unique<HDSimulcastLogicalChannelDescriptor>(context);
    case DescriptorKind::Guidance:
        return std::make_unique<GuidanceDescriptor>(context);
    case DescriptorKind::FreesatPrivateD0:
        return std::make_unique<FreesatPrivateD0Descriptor>(context);
    case DescriptorKind::FreesatPrivateD1:
        return std::make_unique<FreesatPrivateD1Descriptor>(context);
    // Other kinds give null, so callers must test the result. A new private accessor needs a case
    // above, and this default keeps the usual compiler warning about missing cases quiet.
    default:
        return nullptr;
    }
}

}  // namespace orv
