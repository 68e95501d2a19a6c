/*
 * Turns a descriptor kind into a newly allocated accessor of the matching class, so that callers
 * can work through the base class alone. One switch picks the class, constructs it with the
 * caller's context and returns it as a unique_ptr to DescriptorAccessor, which hands ownership to
 * the caller. No descriptor is parsed here: the function gets only the kind and the context, and
 * an accessor has to be aimed at a descriptor before its getters have anything to read. A kind
 * without a case gives null, so the result must be tested before use.
 */
#include "engine/si/descriptors/DescriptorParser.h"

#include "engine/si/descriptors/mpeg/VideoStreamDescriptor.h"
#include "engine/si/descriptors/mpeg/AudioStreamDescriptor.h"
#include "engine/si/descriptors/mpeg/HierarchyDescriptor.h"
#include "engine/si/descriptors/mpeg/RegistrationDescriptor.h"
#include "engine/si/descriptors/mpeg/DataStreamAlignmentDescriptor.h"
#include "engine/si/descriptors/mpeg/TargetBackgroundGridDescriptor.h"
#include "engine/si/descriptors/mpeg/VideoWindowDescriptor.h"
#include "engine/si/descriptors/mpeg/CADescriptor.h"
#include "engine/si/descriptors/mpeg/ISO639LanguageDescriptor.h"
#include "engine/si/descriptors/mpeg/SystemClockDescriptor.h"
#include "engine/si/descriptors/mpeg/MultiplexBufferUtilisationDescriptor.h"
#include "engine/si/descriptors/mpeg/CopyRightDescriptor.h"
#include "engine/si/descriptors/mpeg/MaximumBitRateDescriptor.h"
#include "engine/si/descriptors/mpeg/PrivateDataIndicatorDescriptor.h"
#include "engine/si/descriptors/mpeg/SmoothingBufferDescriptor.h"
#include "engine/si/descriptors/mpeg/STDDescriptor.h"
#include "engine/si/descriptors/mpeg/IBPDescriptor.h"
#include "engine/si/descriptors/mpeg/CarouselIdDescriptor.h"
#include "engine/si/descriptors/mpeg/AssociationTagDescriptor.h"
#include "engine/si/descriptors/mpeg/DeferredAssociationTagsDescriptor.h"
#include "engine/si/descriptors/mpeg/MPEG4VideoDescriptor.h"
#include "engine/si/descriptors/mpeg/MPEG4AudioDescriptor.h"
#include "engine/si/descriptors/mpeg/MetaDataPointerDescriptor.h"
#include "engine/si/descriptors/mpeg/MetaDataDescriptor.h"
#include "engine/si/descriptors/mpeg/AVCVideoDescriptor.h"
#include "engine/si/descriptors/mpeg/AVCTimingHRDDescriptor.h"

namespace orv {

// Accessors of the ISO/IEC 13818-1 and 13818-6 descriptors.
std::unique_ptr<DescriptorAccessor> newMpegDescriptorAccessor(DescriptorKind kind, const DescriptorContext* context)
{
    // Selection is by DescriptorKind, not by the raw tag byte, so the tag has to be mapped to a
    // kind beforehand. A new accessor class needs its header included above and a case here;
    // without the case its kind falls through to the null result.
    switch (kind) {
    // Every match builds a fresh object and keeps no reference to it, so two calls with the same
    // kind give separate accessors that can be aimed at different descriptors.
    case DescriptorKind::VideoStream:
        return std::make_unique<VideoStreamDescriptor>(context);
    case DescriptorKind::AudioStream:
        return std::make_unique<AudioStreamDescriptor>(context);
    case DescriptorKind::Hierarchy:
        return std::make_unique<HierarchyDescriptor>(context);
    case DescriptorKind::Registration:
        return std::make_unique<RegistrationDescriptor>(context);
    case DescriptorKind::DataStreamAlignment:
        return std::make_unique<DataStreamAlignmentDescriptor>(context);
    case DescriptorKind::TargetBackgroundGrid:
        return std::make_unique<TargetBackgroundGridDescriptor>(context);
    case DescriptorKind::VideoWindow:
        return std::make_unique<VideoWindowDescriptor>(context);
    case DescriptorKind::CA:
        return std::make_unique<CADescriptor>(context);
    case DescriptorKind::ISO639Language:
        return std::make_unique<ISO639LanguageDescriptor>(context);
    case DescriptorKind::SystemClock:
        return std::make_unique<SystemClockDescriptor>(context);
    case DescriptorKind::MultiplexBufferUtilisation:
        return std::make_unique<MultiplexBufferUtilisationDescriptor>(context);
    case DescriptorKind::CopyRight:
        return std::make_unique<CopyRightDescriptor>(context);
    case DescriptorKind::MaximumBitRate:
        return std::make_unique<MaximumBitRateDescriptor>(context);
    // One class covers tags 0x0F and 0x5F, because their 32-bit field sits at the same place; the
    // specifier has no case of its own here.
    case DescriptorKind::PrivateDataIndicator:
        return std::make_unique<PrivateDataIndicatorDescriptor>(context);
    case DescriptorKind::SmoothingBuffer:
        return std::make_unique<SmoothingBufferDescriptor>(context);
    case DescriptorKind::STD:
        return std::make_unique<STDDescriptor>(context);
    case DescriptorKind::IBP:
        return std::make_unique<IBPDescriptor>(context);
    case DescriptorKind::CarouselId:
        return std::make_unique<CarouselIdDescriptor>(context);
    case DescriptorKind::AssociationTag:
        return std::make_unique<AssociationTagDescriptor>(context);
    case DescriptorKind::DeferredAssociationTags:
        return std::make_unique<DeferredAssociationTagsDescriptor>(context);
    case DescriptorKind::MPEG4Video:
        return std::make_unique<MPEG4VideoDescriptor>(context);
    case DescriptorKind::MPEG4Audio:
        return std::make_unique<MPEG4AudioDescriptor>(context);
    // This accessor and the MetaData one below fill their layout in onAim, so until they are aimed
    // their getters return the layout's defaults.
    case DescriptorKind::MetaDataPointer:
        return std::make_unique<MetaDataPointerDescriptor>(context);
    case DescriptorKind::MetaData:
        return std::make_unique<MetaDataDescriptor>(context);
    case DescriptorKind::AVCVideo:
        return std::make_unique<AVCVideoDescriptor>(context);
    case DescriptorKind::AVCTimingHRD:
        return std::make_unique<AVCTimingHRDDescriptor>(context);
    // Kinds outside this group, such as Guidance or FreesatPrivateD0, end here and give null
    // rather than a generic accessor.
    default:
        return nullptr;
    }
}

}  // namespace orv
