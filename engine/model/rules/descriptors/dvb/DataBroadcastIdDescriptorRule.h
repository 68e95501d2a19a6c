#pragma once

#include "engine/model/rules/descriptors/DescriptorRuleFrame.h"
#include "engine/si/descriptors/dvb/DataBroadcastIdDescriptor.h"

namespace orv {

// data_broadcast_id_descriptor (0x66): an allocated data_broadcast_id (0xFFFF when the
// descriptor is too short for it); for MHEG-5 (0x0106) every application type of the selector is
// one the UK profile defines; at least the two bytes of the id.
class DataBroadcastIdDescriptorRule
    : public DescriptorRuleFrame<DataBroadcastIdDescriptorRule, DataBroadcastIdDescriptor> {
public:
    using DescriptorRuleFrame::DescriptorRuleFrame;

    static constexpr uint8_t kNeeds = kNeedsStore;
    enum Row : size_t { kReservedId, kApplicationType, kLength };
    static constexpr std::array<RuleFormat, 3> kFormats{{
        {kDescriptorErrorId, 0, "%s data_broadcast_id(0x%04X) DVB reserved"},
        {kDescriptorErrorId, 0, "%s MHEG-5 application type (0x%04X) reserved"},
        {kDescriptorErrorId, 0, "%s data broadcast id descriptor length(%d) illegal"},
    }};

    void run(ViolationLog& log);
};

}  // namespace orv
