#pragma once

#include <array>

#include "engine/model/rules/tables/RuleFindings.h"
#include "engine/model/rules/tables/TableRule.h"

namespace orv {

class NitTable;

struct NitRows {
    enum Row : uint8_t {
        VersionChange,
        SubTableBeforeNextVersion,
        SubTableBeforeNextSubTable,
        SatelliteDeliveryInvalid,
        DeliveryOmitted,
        DeliveryAgainstNetworkId,
        NoMultiplexes,
        TransportStreamClash,
        OriginalNetworkIdReserved,
        OriginalNetworkIdZero,
        CurrentTransportMissing,
        LinkageToTransport,
        LinkageToService,
        LinkageToComponent,
        InvariantTransportMissing,
        ChangeWithoutMessage,
        MessageWithoutChange,
        SsuLinkageOmitted,
        NetworkIdReserved,
        NetworkIdTemporary,
        OperatorAgainstNetworkId,
        CountriesOfColour,
        NetworkIdConflict,
        NameChange,
        ContentManagementAdded,
        ContentManagementRemoved,
        ContentManagementChanged,
        FirstLoopPlacement,
        SecondLoopPlacement,
        Count
    };
};

inline constexpr std::array<RuleFinding, NitRows::Count> kNitFindings{{
    {"NIT.VersionChange", 3, FindingList::DynamicChanges, "%s 0x%04X update to version %d"},
    {"NIT.SubTableError", 0, FindingList::Violations, "%s only %d sections of %d delivered before next version sent"},
    {"NIT.SubTableError", 0, FindingList::Violations, "%s only %d sections of %d delivered before next sub-table sent"},
    {"NIT.DeliverySystemInvalid", 0, FindingList::Violations, "%s has invalid Satellite Delivery System descriptor"},
    {"NIT.DescriptorOmitted", 0, FindingList::Violations, "%s Transport 0x%04X omits delivery system descriptor"},
    {"NIT.NetworkId", 0, FindingList::Violations,
     "%s Transport 0x%04X has %s Delivery System Descriptor on %s network id (0x%04X)"},
    {"NIT.NoMultiplexes", 3, FindingList::Violations, "NIT transport stream loop is empty"},
    {"NIT.TransportStreamClash", 0, FindingList::Violations, "%s has Transport (0x%04X) assignment used multiple times"},
    {"NIT.OrigNetworkId", 0, FindingList::Violations, "%s Original Network ID (0x%04X) is DVB reserved"},
    {"NIT.NetworkId", 0, FindingList::Violations, "%s has DVB reserved Original Network ID (0x%04X) %d multiplexes"},
    {"NIT.CurrentTransportMissing", 0, FindingList::Violations, "%s does not list PAT transport stream Id 0x%04X "},
    {"%s.LinkageRefError", 0, FindingList::Violations,
     "%s has %s Linkage to non-existent Transport stream (0x%04X/0x%04X)"},
    {"%s.LinkageRefError", 0, FindingList::Violations,
     "%s has %s Linkage to non-existent (hidden) SI service (0x%04X/0x%04X/%d)"},
    {"%s.LinkageRefError", 0, FindingList::Violations, "%s has %s Linkage to PMT component not present in program %d"},
    {"%s.DescriptorError", 0, FindingList::Violations,
     "%s change message ID (%d) invariant TS (0x%04X/0x%04X) not found in NIT"},
    {"%s.DescriptorError", 0, FindingList::Violations,
     "%s has Network Change Notify descriptor with no associated message ID(%d)"},
    {"%s.DescriptorError", 0, FindingList::Violations,
     "%s has change message ID (%d) not associated with any Network Notify descriptor"},
    {"NIT.LinkageRefError", 0, FindingList::Violations,
     "%s omits linkage to SSU download available on PMT program %d PID (0x%04X)"},
    {"NIT.NetworkId", 0, FindingList::Violations, "%s has reserved network id (0x%04X)"},
    {"NIT.NetworkId", 3, FindingList::Violations, "%s has temporary test network id (0x%04X)"},
    {"NIT.NetworkId", 0, FindingList::Violations,
     "%s Transport 0x%04X originated by a %s operator on a %s network id (0x%04X)"},
    {"NIT.NetworkId", 0, FindingList::Violations,
     "%s has illegal terrestrial network Id not matching Countries Of Colour (%s)"},
    {"NIT.NetworkId", 0, FindingList::Violations, "%s illegal as network id (0x%04X) conflicts with another DVB network"},
    {"NIT.NameChange", 3, FindingList::DynamicChanges, "%s changes network Name to %s"},
    {"NIT.ContentManagement", 3, FindingList::DynamicChanges, "%s adds Content Management Signalling"},
    {"NIT.ContentManagement", 3, FindingList::DynamicChanges, "%s removes Content Management Signalling"},
    {"NIT.ContentManagement", 3, FindingList::DynamicChanges, "%s ContentManagement state changed"},
    {"NIT.DescriptorError", 0, FindingList::Violations, "%s inappropriate location"},
    {"NIT.DescriptorError", 0, FindingList::Violations, "%s inappropriate location"},
}};

// The rule of one NIT, actual or other: its delivery, its identifiers against the DVB
// allocations, its transport stream loop, delivery system, linkage, network change and placement
// descriptors, the logical channels and service lists (NITServiceChecks), and what changed
// against the previous NIT of the same network, which the store still holds while this runs.
// The descriptor loop rule runs over the network descriptors (first loop) and over every
// transport stream's descriptors (second loop).
class NITRule : public TableRule<NitTable> {
public:
    using TableRule::TableRule;
    int32_t check(ViolationLog* log) override;
};

}  // namespace orv
