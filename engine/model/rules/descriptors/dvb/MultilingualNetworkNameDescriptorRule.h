/*
 * Supplies the text kind and the label for the shared multilingual name check, which walks the
 * entries and does the reporting.
 */
#pragma once

#include "engine/model/rules/descriptors/dvb/MultilingualNameRuleFrame.h"
#include "engine/si/descriptors/dvb/MultilingualNetworkNameDescriptor.h"

namespace orv {

// multilingual_network_name_descriptor (0x5B).
class MultilingualNetworkNameDescriptorRule
    : public MultilingualNameRuleFrame<MultilingualNetworkNameDescriptorRule, MultilingualNetworkNameDescriptor> {
public:
    using MultilingualNameRuleFrame::MultilingualNameRuleFrame;

    static constexpr int32_t kTextKind = kTextNetworkName;
    // The three %c take the language code, so "eng" gives "network name (eng)".
    static constexpr const char* kLabel = "network name (%c%c%c)";
};

}  // namespace orv
