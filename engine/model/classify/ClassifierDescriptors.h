#pragma once

// Reading the descriptors of one PMT stream entry the way the classifier, the describer and the
// audio-description probe do: through the entry's one descriptor iterator, one walk at a time.

#include <utility>

#include "engine/si/descriptors/DescriptorKind.h"
#include "engine/si/descriptors/DescriptorLoop.h"
#include "engine/si/descriptors/DescriptorWalk.h"
#include "engine/si/tables/PmtTable.h"

namespace orv::classify {

// The descriptor tags the classifier, the describer and the model builders look for.
inline constexpr int kTagRegistration = 0x05;  // registration_descriptor
inline constexpr int kTagCa = 0x09;  // CA_descriptor
inline constexpr int kTagIso639Language = 0x0A;  // ISO_639_language_descriptor
inline constexpr int kTagCarouselId = 0x13;  // carousel_identifier_descriptor
inline constexpr int kTagAssociationTag = 0x14;  // association_tag_descriptor
inline constexpr int kTagMetadata = 0x26;  // metadata_descriptor
inline constexpr int kTagVbiData = 0x45;  // VBI_data_descriptor
inline constexpr int kTagStreamIdentifier = 0x52;  // stream_identifier_descriptor
inline constexpr int kTagTeletext = 0x56;  // teletext_descriptor
inline constexpr int kTagSubtitling = 0x59;  // subtitling_descriptor
inline constexpr int kTagDataBroadcastId = 0x66;  // data_broadcast_id_descriptor
inline constexpr int kTagAc3 = 0x6A;  // AC-3_descriptor
inline constexpr int kTagApplicationSignalling = 0x6F;  // application_signalling_descriptor
inline constexpr int kTagRelatedContent = 0x74;  // related_content_descriptor
inline constexpr int kTagEnhancedAc3 = 0x7A;  // enhanced_AC-3_descriptor
inline constexpr int kTagDts = 0x7B;  // DTS_descriptor
inline constexpr int kTagAac = 0x7C;  // AAC_descriptor
inline constexpr int kTagExtension = 0x7F;  // extension_descriptor
inline constexpr int kTagAtscAc3 = 0x81;  // ATSC AC-3 audio descriptor (user-private)
inline constexpr int kTagLogicalChannel = 0x83;  // logical_channel_descriptor (user-private)
inline constexpr int kTagFreesatPrivate = 0xD1;  // Freesat private descriptor (user-private)

// The entry's descriptors with this tag (and, for 0x7F, extension tag); null when it has none.
inline DescriptorIterator* descriptorsOf(PmtStream* entry, int tag, int extensionTag = 0)
{
    return entry != nullptr ? entry->getDescriptorsByTag(tag, extensionTag) : nullptr;
}

// Calls visit(accessor) for each descriptor of the walk that its parser reads as `kind`, in loop
// order, until visit returns false. The accessor is valid until the next descriptor of its kind is
// parsed; visit must not start another walk of the same entry.
template <class Accessor, class Visit>
void forEachOf(DescriptorIterator* descriptors, DescriptorKind kind, Visit&& visit)
{
    forEachDescriptor<Accessor>(descriptors, kind, std::forward<Visit>(visit));
}

// The first descriptor with this tag when its parser reads it as `kind`; null otherwise. Only the
// first descriptor of the tag is looked at: a second one is never taken in its place.
template <class Accessor>
Accessor* firstOf(PmtStream* entry, int tag, DescriptorKind kind, int extensionTag = 0)
{
    DescriptorIterator* descriptors = descriptorsOf(entry, tag, extensionTag);
    if (descriptors == nullptr || !descriptors->hasNext())
        return nullptr;
    DescriptorAccessor* accessor = descriptors->next();
    return accessor != nullptr && accessor->getKind() == kind ? static_cast<Accessor*>(accessor) : nullptr;
}

}  // namespace orv::classify
