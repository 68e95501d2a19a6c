#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"

namespace orv {

// The one check of the metadata_pointer (0x25) and metadata (0x26) descriptors, each with its own
// wording of the private data rows: privately defined metadata (an application format other than
// 0x0100, or private data bytes) needs a private_data_specifier, and metadata_format must not be
// reserved (0xFF, which announces a format identifier, counts as reserved). Fields the descriptor
// is too short for read 0. Nothing is checked without the table store.
template <class Derived, class AccessorType>
class MetadataRuleFrame : public DescriptorRuleFrame<Derived, AccessorType> {
public:
    using DescriptorRuleFrame<Derived, AccessorType>::DescriptorRuleFrame;

    static constexpr uint8_t kNeeds = kNeedsStore;
    // The rows of Derived::kFormats.
    enum Row : size_t { kPrivateUnscoped, kPrivateIllegalSpecifier, kFormatReserved };

    void run(ViolationLog& log)
    {
        uint16_t privateLength = 0;
        const bool hasPrivateData = this->descriptor().getPrivateData(privateLength) != nullptr && privateLength > 0;
        if (this->descriptor().getMetadataApplicationFormat() != kApplicationFormatIso || hasPrivateData)
            this->template reportUnscoped<kPrivateUnscoped, kPrivateIllegalSpecifier>(log, this->loopText());
        const uint8_t format = this->descriptor().getMetadataFormat();
        if (format <= 0x0F || (format >= 0x12 && format <= 0x3E) || format == 0xFF)
            this->template report<kFormatReserved>(log, this->descriptorText(), format);
    }

private:
    // The one application format that the receiver profiles read without a specifier.
    static constexpr uint16_t kApplicationFormatIso = 0x0100;
};

}  // namespace orv
