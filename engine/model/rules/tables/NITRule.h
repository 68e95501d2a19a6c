/*
 * Ties each finding about a network information table to a rule name, a message and, for changes
 * against an earlier table, a separate finding list. The values of the enum index the array of
 * formats, so a check names a row and the format is picked at compile time. The two lists
 * therefore have to be kept in step. The rule class takes its constructors from its base and
 * supplies only the check.
 */
#pragma once

#include <array>

#include "engine/model/rules/RuleFormat.h"
#include "engine/model/rules/tables/TableRule.h"

namespace orv {

class NitTable;

// The struct gives the rows a prefix, while the plain enum inside still converts to the size_t
// that the reporting templates take as their argument.
struct NitRows {
    enum Row : uint8_t {
        // checkSubTableDelivery picks one of these first two rows and passes the same arguments
        // for either, so their messages must keep the same placeholders.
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
        // Several rows share the rule name "NIT.NetworkId", so the name alone does not tell which
        // check wrote a finding.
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
        // Has to stay last, since its value is the number of rows before it and sets the size of
        // kNitFormats.
        Count
    };
};

// The position decides which format belongs to which row: DeliveryOmitted has the value 3 and so
// takes the fourth. A format has to be inserted at the same place as its row, or the later
// messages move to the wrong checks. One format too many does not compile, but two in the wrong
// order do.
inline constexpr std::array<RuleFormat, NitRows::Count> kNitFormats{{
    {"NIT.SubTableError", 0, "%s only %d sections of %d delivered before next version sent"},
    {"NIT.SubTableError", 0, "%s only %d sections of %d delivered before next sub-table sent"},
    {"NIT.DeliverySystemInvalid", 0, "%s has invalid Satellite Delivery System descriptor"},
    {"NIT.DescriptorOmitted", 0, "%s Transport 0x%04X omits delivery system descriptor"},
    {"NIT.NetworkId", 0,
     "%s Transport 0x%04X has %s Delivery System Descriptor on %s network id (0x%04X)"},
    {"NIT.NoMultiplexes", 3, "NIT transport stream loop is empty"},
    {"NIT.TransportStreamClash", 0, "%s has Transport (0x%04X) assignment used multiple times"},
    {"NIT.OrigNetworkId", 0, "%s Original Network ID (0x%04X) is DVB reserved"},
    {"NIT.NetworkId", 0, "%s has DVB reserved Original Network ID (0x%04X) %d multiplexes"},
    {"NIT.CurrentTransportMissing", 0, "%s does not list PAT transport stream Id 0x%04X "},
    {"%s.LinkageRefError", 0,
     "%s has %s Linkage to non-existent Transport stream (0x%04X/0x%04X)"},
    {"%s.LinkageRefError", 0,
     "%s has %s Linkage to non-existent (hidden) SI service (0x%04X/0x%04X/%d)"},
    {"%s.LinkageRefError", 0, "%s has %s Linkage to PMT component not present in program %d"},
    {"%s.DescriptorError", 0,
     "%s change message ID (%d) invariant TS (0x%04X/0x%04X) not found in NIT"},
    {"%s.DescriptorError", 0,
     "%s has Network Change Notify descriptor with no associated message ID(%d)"},
    {"%s.DescriptorError", 0,
     "%s has change message ID (%d) not associated with any Network Notify descriptor"},
    {"NIT.LinkageRefError", 0,
     "%s omits linkage to SSU download available on PMT program %d PID (0x%04X)"},
    {"NIT.NetworkId", 0, "%s has reserved network id (0x%04X)"},
    {"NIT.NetworkId", 3, "%s has temporary test network id (0x%04X)"},
    {"NIT.NetworkId", 0,
     "%s Transport 0x%04X originated by a %s operator on a %s network id (0x%04X)"},
    {"NIT.NetworkId", 0,
     "%s has illegal terrestrial network Id not matching Countries Of Colour (%s)"},
    {"NIT.NetworkId", 0, "%s illegal as network id (0x%04X) conflicts with another DVB network"},
    {"NIT.NameChange", 3, "%s changes network Name to %s", FindingList::DynamicChanges},
    {"NIT.ContentManagement", 3, "%s adds Content Management Signalling", FindingList::DynamicChanges},
    {"NIT.ContentManagement", 3, "%s removes Content Management Signalling", FindingList::DynamicChanges},
    {"NIT.ContentManagement", 3, "%s ContentManagement state changed", FindingList::DynamicChanges},
    {"NIT.DescriptorError", 0, "%s inappropriate location"},
    {"NIT.DescriptorError", 0, "%s inappropriate location"},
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
    // The result is 0 in every case and says nothing about the findings.
    int32_t check(ViolationLog* log) override;
};

}  // namespace orv
