/*
 * Supplies the shared multilingual name rule with the text kind and label for bouquet names.
 */
#pragma once

#include "engine/model/rules/descriptors/dvb/MultilingualNameRuleFrame.h"
#include "engine/si/descriptors/dvb/MultilingualBouquetNameDescriptor.h"

namespace orv {

// multilingual_bouquet_name_descriptor (0x5C).
class MultilingualBouquetNameDescriptorRule
    : public MultilingualNameRuleFrame<MultilingualBouquetNameDescriptorRule, MultilingualBouquetNameDescriptor> {
public:
    using MultilingualNameRuleFrame::MultilingualNameRuleFrame;

    static constexpr int32_t kTextKind = kTextBouquetName;
    // The three %c need three character arguments wherever this label is formatted.
    static constexpr const char* kLabel = "bouquet name (%c%c%c)";
};

}  // namespace orv
