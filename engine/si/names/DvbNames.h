#pragma once

#include "engine/si/names/DescriptorNameRegistry.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace orv {

// Display texts of the coded values of the SI: registry identifiers (EN 300 468, ETSI
// TS 101 162, ISO/IEC 13818-1, MHP, TV-Anytime) and descriptor names. Every text is a
// constant UTF-8 string that the caller never frees, except the texts of the three bit-flag
// operations (ac3ComponentTypeName, adaptationFieldDataName, ancillaryDataName), which are
// built in one buffer of this object and stay valid only until its next bit-flag call.
// Each user makes its own DvbNames; the object is not shared between threads.
class DvbNames {
public:
    const char* audioTypeName(std::uint8_t audioType) const;
    const char* privateDataSpecifierName(std::uint32_t privateDataSpecifier) const;
    const char* caSystemName(std::uint16_t caSystemId) const;
    const char* dataBroadcastIdName(std::uint16_t dataBroadcastId) const;
    const char* applicationProfileName(std::uint16_t applicationProfile) const;
    const char* streamTypeName(std::uint8_t streamType) const;

    // The generic descriptor name; an empty descriptor (no bytes) gives the empty text.
    const char* descriptorName(std::uint32_t formatIdentifier, std::uint32_t privateDataSpecifier,
                               std::uint8_t tag, std::uint8_t extensionTag) const;
    const char* descriptorName(std::uint32_t formatIdentifier, std::uint32_t privateDataSpecifier,
                               std::span<const std::uint8_t> descriptorBytes) const;
    // The name of a descriptor inside an AIT; the first argument is not used.
    const char* aitDescriptorName(std::uint32_t unused, std::uint8_t tag) const;
    const char* aitDescriptorName(std::uint32_t unused,
                                  std::span<const std::uint8_t> descriptorBytes) const;

    const char* serviceTypeName(std::uint8_t serviceType) const;
    const char* freeCaModeName(std::uint8_t freeCaMode) const;
    const char* runningStatusName(std::uint8_t runningStatus) const;
    const char* componentName(std::uint8_t streamContent, std::uint8_t componentType) const;
    const char* guidanceTypeName(std::uint8_t guidanceType, std::uint8_t guidanceMode) const;
    const char* linkageTypeName(std::uint8_t linkageType) const;
    const char* deliverySystemName(std::uint8_t deliverySystem) const;
    const char* remoteAccessName(std::uint8_t controlRemoteAccessOverInternet) const;
    const char* changeTypeName(std::uint8_t changeType) const;
    const char* receiverCategoryName(std::uint8_t receiverCategory) const;
    const char* cridTypeName(std::uint8_t cridType) const;
    const char* linkTypeName(std::uint8_t linkType) const;
    const char* identifierTypeName(std::uint8_t identifierType) const;
    const char* howRelatedSchemeName(std::uint8_t howRelatedClassificationSchemeId) const;
    const char* iconFlagName(std::uint8_t defaultIconFlag, std::int8_t iconId) const;
    const char* termIdName(std::int8_t howRelatedClassificationSchemeId, std::uint16_t termId) const;
    const char* iconTransportModeName(std::uint8_t iconTransportMode) const;
    const char* frameRateName(std::uint8_t frameRateCode) const;
    const char* mixTypeName(std::uint8_t mixType) const;
    const char* editorialClassificationName(std::uint16_t editorialClassification) const;
    const char* mpeg4AudioProfileName(std::uint8_t profileAndLevel) const;
    const char* updateTypeName(std::uint8_t updateType) const;
    const char* bandwidthName(std::uint8_t bandwidth) const;
    const char* priorityName(std::uint8_t priority) const;
    const char* timeSlicingName(std::uint8_t timeSlicing) const;
    const char* constellationName(std::uint8_t constellation) const;
    const char* codeRateName(std::uint8_t codeRate) const;
    const char* guardIntervalName(std::uint8_t guardInterval) const;
    const char* transmissionModeName(std::uint8_t transmissionMode) const;
    const char* teletextTypeName(std::uint8_t teletextType) const;
    const char* contentGenreName(std::uint8_t contentNibbleLevel1) const;
    const char* metadataFormatName(std::uint8_t metadataFormat) const;
    const char* deliveredName(std::uint8_t flag) const;
    const char* transportLocationName(std::uint8_t transportLocation) const;
    const char* dataServiceName(std::uint8_t dataServiceId) const;
    const char* formatIdentifierName(std::uint32_t formatIdentifier) const;
    const char* cableModulationName(std::uint8_t modulation) const;
    const char* ac3ComponentTypeName(std::uint8_t componentType);
    const char* applicationTypeName(std::uint16_t applicationType) const;
    const char* organisationName(std::uint32_t organisationId) const;
    const char* applicationControlCodeName(std::uint8_t applicationControlCode) const;
    const char* originalNetworkName(std::uint16_t originalNetworkId) const;
    const char* adaptationFieldDataName(std::uint8_t adaptationFieldDataIdentifier);
    const char* ancillaryDataName(std::uint8_t ancillaryDataIdentifier);
    const char* carouselTypeIdName(std::uint16_t carouselTypeId) const;
    const char* privateTableKindName(std::uint8_t kind) const;

    const DescriptorNameRegistry& descriptorNameRegistry() const { return registry_; }

    // Size of the bit-flag text buffer, terminator included.
    static constexpr std::size_t kFlagTextCapacity = 256;

private:
    void clearFlagText();
    void appendFlagText(const char* text);

    DescriptorNameRegistry registry_;
    std::array<char, kFlagTextCapacity> flagText_{};
    std::size_t flagTextLength_ = 0;
};

std::unique_ptr<DvbNames> newDvbNames();

} // namespace orv
