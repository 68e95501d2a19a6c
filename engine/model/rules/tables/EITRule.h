#pragma once

#include <array>

#include "engine/model/rules/RuleFormat.h"
#include "engine/model/rules/tables/TableRule.h"

namespace orv {

class EitTable;
class RuleLocation;
class ViolationLog;

struct EitRows {
    enum Row : uint8_t {
        CaIdentifierWithoutCa,
        FollowingRunning,
        FollowingMissing,
        PresentMissing,
        FreeCaAgainstSdt,
        StreamTagReused,
        FollowingNotYetSeen,
        PresentNotYetSeen,
        FollowingNotSeenLengthUnknown,
        PresentNotSeenLengthUnknown,
        Count
    };
};

inline constexpr std::array<RuleFormat, EitRows::Count> kEitFormats{{
    {"%s.freeCA", 3, "%s free_CA=0 but CA Identifier Descriptor (0x%02X) present\n"},
    {"%s.RunningError", 0, "%s (following) is invalid as running or pausing state (%d)\n"},
    {"EITpf.Error", 0, "%s EITpf error as following section does not exist"},
    {"EITpf.Error", 0, "%s EITpf error as present section does not exist"},
    {"%s.freeCA", 0, "%s freeCA=%d but SDT service not scrambled (freeCA=%d)\n"},
    {"%s.DescriptorError", 0, "%s stream tag(%d) reused %d times"},
    {"EITpf.ShortCapture", 1, "%s EITpf following section not seen for the %s s of the capture after the present section"},
    {"EITpf.ShortCapture", 1, "%s EITpf present section not seen for the %s s of the capture after the following section"},
    {"EITpf.NotSeen", 1, "%s EITpf following section not seen after the present section (length unknown)"},
    {"EITpf.NotSeen", 1, "%s EITpf present section not seen after the following section (length unknown)"},
}};

// The rule of one EIT (present/following or schedule, actual or other): the descriptor loop rule
// over every event's descriptors, with the service, the event, the event's version and whether
// the table is actual on the location (which then holds the last event; the table's own version
// is there from the start, so a table without events is named by it too); then free_CA_mode
// against the CA identifier descriptor and against the SDT service, the running status of the
// following event, whether both present/following sections came (a missing one is also counted
// by the table repetition monitor, unless the input or the version ended before it was due: that
// row only says how long it ran; or the stream has no clock to tell: that row says so), and
// component tags used twice within an event.
class EITRule : public TableRule<EitTable> {
public:
    using TableRule::TableRule;
    int32_t check(ViolationLog* log) override;
};

// Per event (its event_id set on the location first): every component_tag that more than one
// component descriptor of the event carries, in ascending order, with its count.
void checkStreamTagReuse(EitTable& eit, RuleLocation& location, ViolationLog* log);

}  // namespace orv
