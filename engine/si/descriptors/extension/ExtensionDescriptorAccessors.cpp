/*
 * Creates the accessor object that matches an extension descriptor's kind. The caller owns the
 * result through the unique_ptr, while the context is handed on as a plain pointer to the
 * accessor's constructor. No descriptor bytes are passed in, so the new object still has to be
 * aimed at a descriptor before its getters can give that descriptor's values.
 */
#include "engine/si/descriptors/DescriptorParser.h"

#include "engine/si/descriptors/extension/ImageIconDescriptor.h"
#include "engine/si/descriptors/extension/T2DeliverySystemDescriptor.h"
#include "engine/si/descriptors/extension/SupplementaryAudioDescriptor.h"
#include "engine/si/descriptors/extension/NetworkChangeNotifyDescriptor.h"
#include "engine/si/descriptors/extension/MessageDescriptor.h"
#include "engine/si/descriptors/extension/TargetRegionDescriptor.h"
#include "engine/si/descriptors/extension/TargetRegionNameDescriptor.h"
#include "engine/si/descriptors/extension/ServiceRelocatedDescriptor.h"
#include "engine/si/descriptors/extension/T2MIDescriptor.h"
#include "engine/si/descriptors/extension/URILinkageDescriptor.h"

namespace orv {

// Accessors of the extension descriptors (tag 0x7F, by descriptor_tag_extension).
std::unique_ptr<DescriptorAccessor> newExtensionDescriptorAccessor(DescriptorKind kind, const DescriptorContext* context)
{
    // The choice rests on the kind alone, so descriptor_tag_extension must already have been
    // turned into a DescriptorKind by the time of this call. A new extension accessor needs its
    // header included above and a case here.
    switch (kind) {
    case DescriptorKind::ImageIcon:
        return std::make_unique<ImageIconDescriptor>(context);
    case DescriptorKind::T2DeliverySystem:
        return std::make_unique<T2DeliverySystemDescriptor>(context);
    case DescriptorKind::SupplementaryAudio:
        return std::make_unique<SupplementaryAudioDescriptor>(context);
    case DescriptorKind::NetworkChangeNotify:
        return std::make_unique<NetworkChangeNotifyDescriptor>(context);
    case DescriptorKind::Message:
        return std::make_unique<MessageDescriptor>(context);
    case DescriptorKind::TargetRegion:
        return std::make_unique<TargetRegionDescriptor>(context);
    case DescriptorKind::TargetRegionName:
        return std::make_unique<TargetRegionNameDescriptor>(context);
    case DescriptorKind::ServiceRelocated:
        return std::make_unique<ServiceRelocatedDescriptor>(context);
    case DescriptorKind::T2MI:
        return std::make_unique<T2MIDescriptor>(context);
    case DescriptorKind::URILinkage:
        return std::make_unique<URILinkageDescriptor>(context);
    default:
        // A kind without a case gives an empty pointer, so callers must test the result before
        // using it.
        return nullptr;
    }
}

}  // namespace orv
