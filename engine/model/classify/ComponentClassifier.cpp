/*
 * Sorts a PMT stream entry into video, audio, subtitle, teletext and carousel kinds from its
 * stream_type and descriptors. Stream types with a fixed meaning decide alone, while private ones
 * such as 0x06 also need a descriptor or a registered format identifier. The small lookups at the
 * top return a neutral value when there is no entry or descriptor, so the tests built on them need
 * no null checks. Results are worked out anew on each call, and the kinds are not all exclusive:
 * an entry can pass more than one audio test.
 */
#include "engine/model/classify/ComponentClassifier.h"

#include "engine/model/classify/ClassifierDescriptors.h"
#include "engine/si/descriptors/dvb/AACDescriptor.h"
#include "engine/si/descriptors/dvb/DataBroadcastIdDescriptor.h"
#include "engine/si/descriptors/dvb/SubtitlingDescriptor.h"
#include "engine/si/descriptors/mpeg/RegistrationDescriptor.h"

namespace orv {

namespace {

using namespace classify;


// Stands for an absent descriptor. isCarousel compares ids directly, so asking it for 65535 would
// match a DSM-CC entry that has no id.
constexpr uint32_t kNoDataBroadcastId = 65535;
// Lies outside the three ranges aacKind tests, so a missing profile ends in its last branch, codec
// 4.
constexpr int kNoProfileAndLevel = 0xFF;

// The codec of an AAC profile_and_level, and its level within the profile (EN 300 468 Annex H).
AudioKind aacKind(int profileAndLevel, int aacType)
{
    AudioKind kind;
    if (profileAndLevel >= 0x50 && profileAndLevel <= 0x53) {
        kind.codec = 3;
        // A table because the levels skip 3: 0x52 gives index 2, level 4. The two ranges below run
        // without a gap, so there 0x5A gives 0x5A - 0x58 + 2 = 4.
        constexpr uint8_t kLevels[] = {1, 2, 4, 5};
        kind.level = kLevels[profileAndLevel - 0x50];
    } else if (profileAndLevel >= 0x58 && profileAndLevel <= 0x5B) {
        kind.codec = 5;
        kind.level = static_cast<uint8_t>(profileAndLevel - 0x58 + 2);
    } else if (profileAndLevel >= 0x60 && profileAndLevel <= 0x63) {
        kind.codec = 6;
        kind.level = static_cast<uint8_t>(profileAndLevel - 0x60 + 2);
    } else {
        kind.codec = 4;
    }
    // Types 0x03 and 0x43 share the value 2; an unlisted type, including the 0 passed for a
    // missing one, leaves channels at its default.
    switch (aacType) {
    case 0x01: kind.channels = 1; break;
    case 0x03: kind.channels = 2; break;
    case 0x05: kind.channels = 3; break;
    case 0x43: kind.channels = 2; break;
    default: break;
    }
    return kind;
}

}  // namespace

// Presence of the tag is enough here; unlike firstOf, this does not ask which kind the parser
// read.
bool ComponentClassifier::hasDescriptor(int tag) const
{
    DescriptorIterator* descriptors = descriptorsOf(entry_, tag);
    return descriptors != nullptr && descriptors->hasNext();
}

bool ComponentClassifier::hasStreamType(uint8_t type) const
{
    return entry_ != nullptr && entry_->getStreamType() == type;
}

uint32_t ComponentClassifier::formatIdentifier() const
{
    // Only the first registration descriptor counts; 0 is returned when there is none or it is not
    // read as one.
    auto* registration =
        firstOf<RegistrationDescriptor>(entry_, kTagRegistration, DescriptorKind::Registration);
    return registration != nullptr ? registration->getFormatIdentifier() : 0;
}

uint32_t ComponentClassifier::dataBroadcastId() const
{
    auto* id = firstOf<DataBroadcastIdDescriptor>(entry_, kTagDataBroadcastId, DescriptorKind::DataBroadcastId);
    return id != nullptr ? id->getDataBroadcastId() : kNoDataBroadcastId;
}

bool ComponentClassifier::isCarousel(uint16_t id) const
{
    // The stream_type test comes first, so the descriptors of an entry that is not DSM-CC are not
    // searched.
    return isDsmcc() && dataBroadcastId() == id;
}

bool ComponentClassifier::isRegisteredAc3(uint8_t type) const
{
    // Stricter than isAc3 is for type 0x81: here the registration must come with the ATSC
    // descriptor.
    return hasStreamType(type) && formatIdentifier() == kFormatAc3 && hasDescriptor(kTagAtscAc3);
}

bool ComponentClassifier::hasSubtitlingDescriptor() const
{
    return hasDescriptor(kTagSubtitling);
}

bool ComponentClassifier::hasHdSubtitles() const
{
    bool hd = false;
    classify::forEachOf<SubtitlingDescriptor>(
        descriptorsOf(entry_, kTagSubtitling), DescriptorKind::Subtitling, [&](SubtitlingDescriptor& subtitling) {
            // Without the !hd test, an entry of type 0x14 followed by one of another type would
            // end as false.
            for (; subtitling.hasEntry() && !hd; subtitling.next()) {
                const int type = subtitling.getSubtitlingType();
                hd = type == 0x14 || type == 0x24;
            }
            return !hd;
        });
    return hd;
}

bool ComponentClassifier::hasTeletextDescriptor() const
{
    return hasDescriptor(kTagTeletext);
}

bool ComponentClassifier::hasVbiDataDescriptor() const
{
    return hasDescriptor(kTagVbiData);
}

bool ComponentClassifier::isVideo() const
{
    return isMpeg4Video() || isMpegVideo() || isHevc() || isDirac();
}

bool ComponentClassifier::isMpegVideo() const
{
    return hasStreamType(0x01) || hasStreamType(0x02);
}

bool ComponentClassifier::isMpeg4Video() const
{
    return hasStreamType(0x10) || hasStreamType(0x1B);
}

bool ComponentClassifier::isHevc() const
{
    // Type 0x24 is HEVC by itself; 0x06 is private data, so the registration has to name the
    // coding.
    return hasStreamType(0x24) || (hasStreamType(0x06) && formatIdentifier() == kFormatHevc);
}

bool ComponentClassifier::isDirac() const
{
    return hasStreamType(0xD1) && formatIdentifier() == kFormatDirac;
}

bool ComponentClassifier::hasAudioCoding() const
{
    // isDtsHdRegistered is left out because isDtsRegistered already accepts its format.
    return isMpegAudio() || isAac() || isAc3() || isAc3Type83() || isEnhancedAc3() || isDts() || isDtsRegistered();
}

bool ComponentClassifier::isPrivateTypeWithLanguage() const
{
    // User-private types have no fixed meaning, so a language descriptor is taken as the sign of
    // audio.
    return entry_ != nullptr && entry_->getStreamType() >= 0x80 && hasDescriptor(kTagIso639Language);
}

bool ComponentClassifier::isAudio() const
{
    return hasAudioCoding() || isPrivateTypeWithLanguage();
}

bool ComponentClassifier::isPrivateWithLanguage() const
{
    // Keeps the audio known only by its language: type 0x90 with a language and no 0x7A descriptor
    // passes, whereas adding 0x7A makes it enhanced AC-3 and fails it here.
    return !hasAudioCoding() && isPrivateTypeWithLanguage();
}

bool ComponentClassifier::isMpegAudio() const
{
    return hasStreamType(0x03) || hasStreamType(0x04);
}

bool ComponentClassifier::isAacAdts() const
{
    return hasStreamType(0x0F);
}

bool ComponentClassifier::isAac() const
{
    return hasStreamType(0x0F) || hasStreamType(0x11);
}

AudioKind ComponentClassifier::audioKind() const
{
    if (isMpegAudio())
        return AudioKind{1, 0, 0};
    // AC-3 and DTS entries also leave here with a default kind, although isAudio accepts them.
    if (!isAac())
        return AudioKind{};
    auto* aac = firstOf<AACDescriptor>(entry_, kTagAac, DescriptorKind::AAC);
    if (aac == nullptr)
        return AudioKind{3, 0, 0};
    const int profileAndLevel = aac->getProfileAndLevel();
    const int aacType = aac->getAacType();
    // Negative readings are replaced before the mapping: profile -1 becomes 0xFF and type -1
    // becomes 0, which matches no channel case.
    return aacKind(profileAndLevel < 0 ? kNoProfileAndLevel : profileAndLevel, aacType < 0 ? 0 : aacType);
}

bool ComponentClassifier::isAc3() const
{
    // Muxers outside ATSC write stream_type 0x81 with the registration alone; the registration
    // names the coding, the ATSC descriptor adds its parameters.
    return (hasStreamType(0x06) && hasDescriptor(kTagAc3)) || (hasStreamType(0x81) && formatIdentifier() == kFormatAc3);
}

bool ComponentClassifier::isAc3Type83() const
{
    return isRegisteredAc3(0x83);
}

bool ComponentClassifier::isDts() const
{
    // Rests on the DVB descriptor, while isDtsRegistered rests on the registration; an entry may
    // satisfy either or both.
    return hasStreamType(0x06) && hasDescriptor(kTagDts);
}

bool ComponentClassifier::isDtsRegistered() const
{
    if (!hasStreamType(0x06))
        return false;
    const uint32_t format = formatIdentifier();
    return format == kFormatDts1 || format == kFormatDts2 || format == kFormatDts3 || format == kFormatDtsH;
}

bool ComponentClassifier::isDtsHdRegistered() const
{
    return hasStreamType(0x06) && formatIdentifier() == kFormatDtsH;
}

bool ComponentClassifier::isEnhancedAc3() const
{
    // The 0x7A descriptor decides whatever the stream_type, so an entry of type 0x06 with both
    // 0x6A and 0x7A passes isAc3 as well. Type 0x87 needs no descriptor, while 0x84 and 0x81 need
    // their registration.
    return hasDescriptor(kTagEnhancedAc3) || isRegisteredAc3(0x84) || hasStreamType(0x87) ||
           (hasStreamType(0x81) && formatIdentifier() == kFormatEac3);
}

bool ComponentClassifier::isDsmcc() const
{
    return entry_ != nullptr && entry_->getStreamType() >= 0x0A && entry_->getStreamType() <= 0x0D;
}

bool ComponentClassifier::isSsuCarousel() const
{
    return isCarousel(kSystemSoftwareUpdate);
}

bool ComponentClassifier::isOadCarousel() const
{
    return isCarousel(kOverAirDownload);
}

bool ComponentClassifier::isMetadataCarousel() const
{
    // Recognised by its descriptor, not by a data broadcast id, so it can hold together with one
    // of the id-based kinds.
    return isDsmcc() && hasDescriptor(kTagMetadata);
}

bool ComponentClassifier::isObjectCarouselKind() const
{
    if (!isDsmcc())
        return false;
    // Read once and compared with four ids, which saves a descriptor search for each; software
    // update and download carousels are not among them.
    const uint32_t id = dataBroadcastId();
    return id == kMheg5 || id == kMhp || id == kHbbTv || id == kGuidePlus;
}

bool ComponentClassifier::isMheg5Carousel() const
{
    return isCarousel(kMheg5);
}

bool ComponentClassifier::isMhpCarousel() const
{
    return isCarousel(kMhp);
}

bool ComponentClassifier::isGuidePlusCarousel() const
{
    return isCarousel(kGuidePlus);
}

bool ComponentClassifier::isHbbTvCarousel() const
{
    return isCarousel(kHbbTv);
}

bool ComponentClassifier::hasRelatedContentDescriptor() const
{
    return hasDescriptor(kTagRelatedContent);
}

bool ComponentClassifier::hasApplicationSignalling() const
{
    return hasDescriptor(kTagApplicationSignalling);
}

}  // namespace orv
