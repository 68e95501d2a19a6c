#pragma once

#include <array>
#include <cstdint>

#include "engine/model/rules/tables/RuleFindings.h"

namespace orv {

class RuleLocation;
class ViolationLog;
struct PmtView;

// The checks of the PMT rule that compare a new PMT with the previous PMT of the same program:
// a new version, a change of scrambling, a scheduled service move, components that appeared,
// disappeared or moved. Every finding is a dynamic change.

struct PmtChangeRows {
    enum Row : uint8_t {
        VersionUnchanged,
        VersionChange,
        BecameFreeToView,
        BecameScrambled,
        MoveIntroduced,
        MoveRemoved,
        MoveScheduled,
        TimeExclusiveStarted,
        TimeExclusiveStopped,
        ComponentsAddition,
        ComponentsRemoval,
        VideoAdded,
        VideoRemoved,
        AudioAdded,
        AudioRemoved,
        SubtitlingAdded,
        SubtitlingRemoved,
        PidMovement,
        Count
    };
};

inline constexpr std::array<RuleFinding, PmtChangeRows::Count> kPmtChangeFindings{{
    {"PMT.VersionChange", 3, FindingList::DynamicChanges, "%s program %d update to version %d (contents unchanged)"},
    {"PMT.VersionChange", 3, FindingList::DynamicChanges, "%s program %d update to version %d"},
    {"PMT.ScramblingChange", 3, FindingList::DynamicChanges, "%s Program %d became free-to-view"},
    {"PMT.ScramblingChange", 3, FindingList::DynamicChanges, "%s Program %d became scrambled"},
    {"PMT.ServiceMove", 3, FindingList::DynamicChanges,
     "%s introduces scheduled service move to Transport 0x%04X serviceId %d"},
    {"PMT.ServiceMove", 3, FindingList::DynamicChanges,
     "%s removes previously scheduled service move to Transport 0x%04X serviceId %d"},
    {"PMT.ServiceMove", 3, FindingList::DynamicChanges, "%s has scheduled service move to Transport 0x%04X serviceId %d"},
    {"PMT.TimeExclusiveProgram", 3, FindingList::DynamicChanges, "%s Time exclusive Program %d components started in PSI"},
    {"PMT.TimeExclusiveProgram", 3, FindingList::DynamicChanges, "%s Time exclusive Program %d components stopped in PSI"},
    {"PMT.ComponentsAddition", 3, FindingList::DynamicChanges, "%s adds %d components"},
    {"PMT.ComponentsRemoval", 3, FindingList::DynamicChanges, "%s removes %d components"},
    {"PMT.VideoComponents", 3, FindingList::DynamicChanges, "%s adds %d video components"},
    {"PMT.VideoComponents", 3, FindingList::DynamicChanges, "%s removes %d video components"},
    {"PMT.AudioComponents", 3, FindingList::DynamicChanges, "%s adds %d audio components"},
    {"PMT.AudioComponents", 3, FindingList::DynamicChanges, "%s removes %d audio components"},
    {"PMT.SubtitleComponents", 3, FindingList::DynamicChanges, "%s adds %d subtitling components"},
    {"PMT.SubtitleComponents", 3, FindingList::DynamicChanges, "%s removes %d subtitling components"},
    {"PMT.PidMovement", 3, FindingList::DynamicChanges, "%s has %d program components moved or PID swapped"},
}};

// What every check is given: the new PMT, the previous one of the program (null for its first
// PMT of the input), whether the two tables compare equal, the PMT rule's location and the log.
struct PmtChangeContext {
    const PmtView& pmt;
    const PmtView* previous;
    bool equalsPrevious;
    uint8_t version;
    RuleLocation& location;
    ViolationLog* log;
};

// A new version; the PMT became scrambled or free-to-view.
void checkVersionChange(const PmtChangeContext& context);
void checkScramblingChange(const PmtChangeContext& context);
// A service move introduced, removed, or signalled in the first PMT of the program.
void checkServiceMove(const PmtChangeContext& context);
// The PCR appearing or going, else the number of streams and of each kind, else the streams
// that moved.
void checkComponentChanges(const PmtChangeContext& context);

}  // namespace orv
