#pragma once

#include <array>

#include "engine/model/rules/RuleFormat.h"
#include "engine/model/rules/tables/TableRule.h"

namespace orv {

class SdtTable;

struct SdtRows {
    enum Row : uint8_t {
        Placement,
        InactiveMultiplex,
        ServiceStopped,
        ServiceBlackScreen,
        SiAbsentProgram,
        FreeCaWithScrambledPmt,
        FreeCaWithClearPmt,
        ActualTransportId,
        OtherTransportId,
        RunningStatusReserved,
        NvodReferenceMissing,
        MultiplexNotInNetwork,
        ServiceNotListed,
        ServiceTypeDiffers,
        LcnMissing,
        NameChange,
        ProviderNameChange,
        ServiceStarted,
        ServiceRemoved,
        ContentManagementAdded,
        ContentManagementRemoved,
        ContentManagementChanged,
        Count
    };
};

inline constexpr std::array<RuleFormat, SdtRows::Count> kSdtFormats{{
    {"SDT.DescriptorError", 0, "%s inappropriate location"},
    {"SDT.InactiveMultiplex", 0, "%s (%s) multiplex (0x%04X) contains 0 services"},
    {"SDT.RunningState", 3,
     "%s Service %d (%s) running_status(%d) and PSI components not running (service stopped)"},
    {"SDT.ServiceBlackScreen", 0,
     "%s Service %d (%s) running_status(%d) but PSI components not running yet"},
    {"PAT.SIAbsentProgram", 3,
     "PAT has hidden running Program (%d) in transition state not signalled as SI service"},
    {"%s.freeCA", 0,
     "%s free_CA(0) set incorrectly in SDT as PMT components have CA_descriptor (scrambled)"},
    {"%s.freeCA", 0,
     "%s free_CA(1) set incorrectly in SDT as PMT components have no CA_descriptor"},
    {"%s.TransportID", 0, "%s SDT actual transportID (0x%04X) not matching PAT (0x%04x)"},
    {"%s.TransportID", 0, "%s SDT other transportID (0x%04X) should be different to PAT (0x%04x)"},
    {"%s.runningStatus", 0, "%s running_status (%d) DVB reserved value"},
    {"%s.NVOD", 0, "%s NVOD time shifted service (%d) reference service (%d) not found"},
    {"SDT.MultiplexNotInNetwork", 0,
     "%s Transport Stream (0x%04X) not listed NIT network-id (0x%04X) ver(%d)"},
    {"NIT.ServiceList", 0, "%s Service %d not found NIT Service List Descriptor (0x%02X)"},
    {"NIT.ServiceList", 3,
     "%s Service %d service_type (0x%02X) different to NIT Service List Descriptor (0x%02X)"},
    {"NIT.LCNAssignment", 0, "%s Service %d missing logical channel descriptor (LCN) assignment"},
    {"SDT.NameChange", 3, "%s changes service %d name to %s", FindingList::DynamicChanges},
    {"SDT.NameChange", 3, "%s changes service %d provider name to %s", FindingList::DynamicChanges},
    {"SDT.ServiceStarted", 3, "%s Service %d became active in SI", FindingList::DynamicChanges},
    {"SDT.ServiceStopped", 3, "%s removed Service %d (inactive in SI)", FindingList::DynamicChanges},
    {"SDT.ContentManagement", 3, "%s adds Content Management Signalling", FindingList::DynamicChanges},
    {"SDT.ContentManagement", 3, "%s removes Content Management Signalling", FindingList::DynamicChanges},
    {"SDT.ContentManagement", 3, "%s ContentManagement state changed", FindingList::DynamicChanges},
}};

// The rule of one SDT, actual or other: the descriptor loop rule and the placement check over
// every service's descriptors (with the service on the location); the running state of the
// services against the PAT, free_CA_mode against the PMTs, the transport_stream_id against the
// PAT, NVOD references, the SDT against the NIT's transport streams, service lists and logical
// channels, and what changed against the previous SDT stored under the transport_stream_id
// (actual and other share it), which the store still holds while this runs.
class SDTRule : public TableRule<SdtTable> {
public:
    using TableRule::TableRule;
    int32_t check(ViolationLog* log) override;
};

}  // namespace orv
