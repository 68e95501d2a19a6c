/*
 * Turns coded SI values into display texts. The const naming methods keep no state: they look the
 * value up in a constant table, or pass descriptors on to one of the registry's two namers. The
 * three non-const naming methods compose their text from several pieces in flagText_, each
 * starting with clearFlagText() and then calling appendFlagText() piece by piece. They share that
 * one buffer, so a caller that needs two such texts at once must copy the first before asking for
 * the second.
 */
#include "engine/si/names/DvbNames.h"

#include "engine/si/names/NameTable.h"
#include "engine/si/names/tables/BitFlagTexts.h"
#include "engine/si/names/tables/CaSystemNames.h"
#include "engine/si/names/tables/ComponentNames.h"
#include "engine/si/names/tables/DataBroadcastIdNames.h"
#include "engine/si/names/tables/FormatIdentifierNames.h"
#include "engine/si/names/tables/IdentifierNames.h"
#include "engine/si/names/tables/Mpeg4AudioProfileNames.h"
#include "engine/si/names/tables/OrganisationNames.h"
#include "engine/si/names/tables/OriginalNetworkNames.h"
#include "engine/si/names/tables/PrivateDataSpecifierNames.h"
#include "engine/si/names/tables/RctTermNames.h"

#include <algorithm>
#include <cstring>

namespace orv {
namespace {

// Joins two bytes into one lookup key, high byte first: 0x01 and 0x02 give 0x0102. Tables searched
// with it must build their keys in the same order, or no entry matches.
constexpr std::uint32_t pairKey(std::uint8_t high, std::uint8_t low)
{
    return (static_cast<std::uint32_t>(high) << 8) | low;
}

// The related-content terms are defined for HowRelatedCS:2007 only.
constexpr std::int8_t kHowRelatedCs2007 = 2;

} // namespace

const char* DvbNames::audioTypeName(std::uint8_t audioType) const
{
    return lookupName(kAudioTypeNames, audioType);
}

// Names the specifier itself; the tag names that depend on a specifier come from descriptorName().
const char* DvbNames::privateDataSpecifierName(std::uint32_t privateDataSpecifier) const
{
    return lookupName(kPrivateDataSpecifierNames, privateDataSpecifier);
}

const char* DvbNames::caSystemName(std::uint16_t caSystemId) const
{
    return lookupName(kCaSystemNames, caSystemId);
}

const char* DvbNames::dataBroadcastIdName(std::uint16_t dataBroadcastId) const
{
    return lookupName(kDataBroadcastIdNames, dataBroadcastId);
}

const char* DvbNames::applicationProfileName(std::uint16_t applicationProfile) const
{
    return lookupName(kApplicationProfileNames, applicationProfile);
}

const char* DvbNames::streamTypeName(std::uint8_t streamType) const
{
    return lookupName(kStreamTypeNames, streamType);
}

const char* DvbNames::descriptorName(std::uint32_t formatIdentifier,
                                     std::uint32_t privateDataSpecifier, std::uint8_t tag,
                                     std::uint8_t extensionTag) const
{
    // The generic namer must not be used for AIT descriptors, whose tags have other meanings;
    // aitDescriptorName() serves those.
    return registry_.getGenericNamer().name(formatIdentifier, privateDataSpecifier, tag,
                                            extensionTag);
}

const char* DvbNames::descriptorName(std::uint32_t formatIdentifier,
                                     std::uint32_t privateDataSpecifier,
                                     std::span<const std::uint8_t> descriptorBytes) const
{
    // Indexing an empty span is undefined, so this test must come before descriptorBytes[0] is
    // read.
    if (descriptorBytes.empty()) {
        return "";
    }
    // The first byte is the tag and the third the extension tag: bytes 7F 02 06 are named with tag
    // 0x7F and extension 0x06. The extension is passed for other tags too, where the namer ignores
    // it.
    return descriptorName(formatIdentifier, privateDataSpecifier, descriptorBytes[0],
                          descriptorExtensionTag(descriptorBytes));
}

const char* DvbNames::aitDescriptorName(std::uint32_t unused, std::uint8_t tag) const
{
    // The AIT namer reads the tag alone, so the 0 and the 0xFF have no effect on the name.
    return registry_.getAitNamer().name(unused, 0, tag, 0xFF);
}

const char* DvbNames::aitDescriptorName(std::uint32_t unused,
                                        std::span<const std::uint8_t> descriptorBytes) const
{
    // Guards the read of the first byte, as in the generic overload.
    if (descriptorBytes.empty()) {
        return "";
    }
    return aitDescriptorName(unused, descriptorBytes[0]);
}

const char* DvbNames::serviceTypeName(std::uint8_t serviceType) const
{
    return lookupName(kServiceTypeNames, serviceType);
}

const char* DvbNames::freeCaModeName(std::uint8_t freeCaMode) const
{
    return lookupName(kFreeCaModeNames, freeCaMode);
}

const char* DvbNames::runningStatusName(std::uint8_t runningStatus) const
{
    // The value is looked up as given, without masking, so the caller must first extract the field
    // from its packed byte.
    return lookupName(kRunningStatusNames, runningStatus);
}

const char* DvbNames::componentName(std::uint8_t streamContent, std::uint8_t componentType) const
{
    // The key comes from componentKey() rather than pairKey(), and must agree with the keys of
    // kComponentNames.
    return lookupName(kComponentNames, componentKey(streamContent, componentType));
}

const char* DvbNames::guidanceTypeName(std::uint8_t guidanceType, std::uint8_t guidanceMode) const
{
    // The mode is part of the key whatever the type is: type 1 with mode 2 is looked up as 0x0102.
    return lookupName(kGuidanceNames, pairKey(guidanceType, guidanceMode));
}

const char* DvbNames::linkageTypeName(std::uint8_t linkageType) const
{
    return lookupName(kLinkageTypeNames, linkageType);
}

const char* DvbNames::deliverySystemName(std::uint8_t deliverySystem) const
{
    return lookupName(kDeliverySystemNames, deliverySystem);
}

const char* DvbNames::remoteAccessName(std::uint8_t controlRemoteAccessOverInternet) const
{
    return lookupName(kRemoteAccessNames, controlRemoteAccessOverInternet);
}

const char* DvbNames::changeTypeName(std::uint8_t changeType) const
{
    return lookupName(kChangeTypeNames, changeType);
}

const char* DvbNames::receiverCategoryName(std::uint8_t receiverCategory) const
{
    return lookupName(kReceiverCategoryNames, receiverCategory);
}

const char* DvbNames::cridTypeName(std::uint8_t cridType) const
{
    return lookupName(kCridTypeNames, cridType);
}

const char* DvbNames::linkTypeName(std::uint8_t linkType) const
{
    return lookupName(kLinkTypeNames, linkType);
}

const char* DvbNames::identifierTypeName(std::uint8_t identifierType) const
{
    return lookupName(kIdentifierTypeNames, identifierType);
}

const char* DvbNames::howRelatedSchemeName(std::uint8_t howRelatedClassificationSchemeId) const
{
    return lookupName(kHowRelatedSchemeNames, howRelatedClassificationSchemeId);
}

const char* DvbNames::iconFlagName(std::uint8_t defaultIconFlag, std::int8_t iconId) const
{
    // The cast keeps the bit pattern of a negative icon id, so flag 1 with id -1 gives the key
    // 0x01FF.
    return lookupName(kIconFlagNames, pairKey(defaultIconFlag, static_cast<std::uint8_t>(iconId)));
}

const char* DvbNames::termIdName(std::int8_t howRelatedClassificationSchemeId,
                                 std::uint16_t termId) const
{
    // A term id means something only within its scheme, so under any other scheme, negative ids
    // included, the table's fallback text is returned without a search.
    if (howRelatedClassificationSchemeId != kHowRelatedCs2007) {
        return kRctTermNames.fallback;
    }
    return lookupName(kRctTermNames, termId);
}

const char* DvbNames::iconTransportModeName(std::uint8_t iconTransportMode) const
{
    return lookupName(kIconTransportModeNames, iconTransportMode);
}

const char* DvbNames::frameRateName(std::uint8_t frameRateCode) const
{
    return lookupName(kFrameRateNames, frameRateCode);
}

const char* DvbNames::mixTypeName(std::uint8_t mixType) const
{
    return lookupName(kMixTypeNames, mixType);
}

const char* DvbNames::editorialClassificationName(std::uint16_t editorialClassification) const
{
    return lookupName(kEditorialClassificationNames, editorialClassification);
}

const char* DvbNames::mpeg4AudioProfileName(std::uint8_t profileAndLevel) const
{
    return lookupName(kMpeg4AudioProfileNames, profileAndLevel);
}

const char* DvbNames::updateTypeName(std::uint8_t updateType) const
{
    return lookupName(kUpdateTypeNames, updateType);
}

const char* DvbNames::bandwidthName(std::uint8_t bandwidth) const
{
    return lookupName(kBandwidthNames, bandwidth);
}

const char* DvbNames::priorityName(std::uint8_t priority) const
{
    return lookupName(kPriorityNames, priority);
}

const char* DvbNames::timeSlicingName(std::uint8_t timeSlicing) const
{
    return lookupName(kTimeSlicingNames, timeSlicing);
}

const char* DvbNames::constellationName(std::uint8_t constellation) const
{
    return lookupName(kConstellationNames, constellation);
}

const char* DvbNames::codeRateName(std::uint8_t codeRate) const
{
    return lookupName(kCodeRateNames, codeRate);
}

const char* DvbNames::guardIntervalName(std::uint8_t guardInterval) const
{
    return lookupName(kGuardIntervalNames, guardInterval);
}

const char* DvbNames::transmissionModeName(std::uint8_t transmissionMode) const
{
    return lookupName(kTransmissionModeNames, transmissionMode);
}

const char* DvbNames::teletextTypeName(std::uint8_t teletextType) const
{
    return lookupName(kTeletextTypeNames, teletextType);
}

const char* DvbNames::contentGenreName(std::uint8_t contentNibbleLevel1) const
{
    // No shift is done here: the caller passes the nibble itself, 5 for a content byte of 0x53.
    return lookupName(kContentGenreNames, contentNibbleLevel1);
}

const char* DvbNames::metadataFormatName(std::uint8_t metadataFormat) const
{
    return lookupName(kMetadataFormatNames, metadataFormat);
}

const char* DvbNames::deliveredName(std::uint8_t flag) const
{
    return lookupName(kDeliveredNames, flag);
}

const char* DvbNames::transportLocationName(std::uint8_t transportLocation) const
{
    return lookupName(kTransportLocationNames, transportLocation);
}

const char* DvbNames::dataServiceName(std::uint8_t dataServiceId) const
{
    return lookupName(kDataServiceNames, dataServiceId);
}

const char* DvbNames::formatIdentifierName(std::uint32_t formatIdentifier) const
{
    // Names the identifier alone; its influence on descriptor names is handled by the generic
    // namer.
    return lookupName(kFormatIdentifierNames, formatIdentifier);
}

const char* DvbNames::cableModulationName(std::uint8_t modulation) const
{
    return lookupName(kCableModulationNames, modulation);
}

// Splits the byte into four fields and joins one text for each, in the order codec, service
// completeness, service type, channels. For example, 0xC2 is enhanced, full service, service type
// 0 and channel code 2.
const char* DvbNames::ac3ComponentTypeName(std::uint8_t componentType)
{
    const bool enhanced = (componentType & 0x80) != 0;
    const bool fullService = (componentType & 0x40) != 0;
    // The masks limit both values to 0 to 7, so the text tables they index need eight entries
    // each.
    const unsigned serviceType = (componentType >> 3) & 0x07;
    const unsigned channels = componentType & 0x07;

    clearFlagText();
    appendFlagText(kAc3CodecTexts[enhanced ? 1 : 0]);
    appendFlagText(kAc3FullServiceTexts[fullService ? 1 : 0]);
    // Service type 7 is karaoke in a full service and a voiceover in an associated one.
    appendFlagText(serviceType == 7 && fullService ? kAc3KaraokeText
                                                   : kAc3ServiceTypeTexts[serviceType]);
    appendFlagText(kAc3ChannelTexts[channels]);
    // This points into the object's own buffer, so the text also ends with the object's life.
    return flagText_.data();
}

const char* DvbNames::applicationTypeName(std::uint16_t applicationType) const
{
    return lookupName(kApplicationTypeNames, applicationType);
}

const char* DvbNames::organisationName(std::uint32_t organisationId) const
{
    return lookupName(kOrganisationNames, organisationId);
}

const char* DvbNames::applicationControlCodeName(std::uint8_t applicationControlCode) const
{
    return lookupName(kApplicationControlCodeNames, applicationControlCode);
}

const char* DvbNames::originalNetworkName(std::uint16_t originalNetworkId) const
{
    return lookupName(kOriginalNetworkNames, originalNetworkId);
}

// Joins the texts of all set flags in table order, whatever the order of their bits.
const char* DvbNames::adaptationFieldDataName(std::uint8_t adaptationFieldDataIdentifier)
{
    clearFlagText();
    for (const BitFlagText& flag : kAdaptationFieldDataFlags) {
        if ((adaptationFieldDataIdentifier & flag.mask) != 0) {
            appendFlagText(flag.text);
        }
    }
    // The length is still 0 when no flag added text, which gives a text of its own instead of an
    // empty one.
    if (flagTextLength_ == 0) {
        appendFlagText(kAdaptationFieldDataNoneText);
    }
    return flagText_.data();
}

// Works like adaptationFieldDataName(), except that a value matching no mask gives the empty text.
const char* DvbNames::ancillaryDataName(std::uint8_t ancillaryDataIdentifier)
{
    clearFlagText();
    for (const BitFlagText& flag : kAncillaryDataFlags) {
        if ((ancillaryDataIdentifier & flag.mask) != 0) {
            appendFlagText(flag.text);
        }
    }
    return flagText_.data();
}

const char* DvbNames::carouselTypeIdName(std::uint16_t carouselTypeId) const
{
    return lookupName(kCarouselTypeIdNames, carouselTypeId);
}

const char* DvbNames::privateTableKindName(std::uint8_t kind) const
{
    return lookupName(kPrivateTableKindNames, kind);
}

// Must run before the first append of each text, or the new pieces would follow the previous
// result. Resetting the length and the first byte is enough, as the old bytes behind the
// terminator are never read as text.
void DvbNames::clearFlagText()
{
    flagTextLength_ = 0;
    flagText_[0] = '\0';
}

// Appends as much of the text as the buffer holds; the buffer stays terminated.
void DvbNames::appendFlagText(const char* text)
{
    // One byte is kept back for the terminator: with 250 of 256 bytes used, 5 remain. The length
    // never exceeds 255, so the unsigned subtraction cannot wrap, and a full buffer simply takes
    // nothing more.
    const std::size_t room = flagText_.size() - 1 - flagTextLength_;
    const std::size_t length = std::min(std::strlen(text), room);
    std::memcpy(flagText_.data() + flagTextLength_, text, length);
    flagTextLength_ += length;
    // memcpy copied no terminator, so it is written here, after the length has moved on.
    flagText_[flagTextLength_] = '\0';
}

// The caller owns the object. Each one has its own registry and flag buffer, so bit-flag calls on
// one leave the texts of another intact.
std::unique_ptr<DvbNames> newDvbNames()
{
    return std::make_unique<DvbNames>();
}

} // namespace orv
