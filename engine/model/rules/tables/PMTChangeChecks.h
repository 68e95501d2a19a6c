#pragma once

#include <array>
#include <cstdint>

#include "engine/model/rules/RuleFormat.h"

namespace orv {

class RuleLocation;
class ViolationLog;
struct PmtView;

// The checks of the PMT rule that compare a new PMT with the previous PMT of the same program:
// a new version, a change of scrambling, a scheduled service move, components that appeared,
// disappeared or moved. Every finding is a dynamic change.

struct PmtChangeRows {
    enum Row : uint8_t {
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

inline constexpr std::array<RuleFormat, PmtChangeRows::Count> kPmtChangeFormats{{
    {"PMT.ScramblingChange", 3, "%s Program %d became free-to-view", FindingList::DynamicChanges},
    {"PMT.ScramblingChange", 3, "%s Program %d became scrambled", FindingList::DynamicChanges},
    {"PMT.ServiceMove", 3,
     "%s introduces scheduled service move to Transport 0x%04X serviceId %d", FindingList::DynamicChanges},
    {"PMT.ServiceMove", 3,
     "%s removes previously scheduled service move to Transport 0x%04X serviceId %d", FindingList::DynamicChanges},
    {"PMT.ServiceMove", 3, "%s has scheduled service move to Transport 0x%04X serviceId %d", FindingList::DynamicChanges},
    {"PMT.TimeExclusiveProgram", 3, "%s Time exclusive Program %d components started in PSI", FindingList::DynamicChanges},
    {"PMT.TimeExclusiveProgram", 3, "%s Time exclusive Program %d components stopped in PSI", FindingList::DynamicChanges},
    {"PMT.ComponentsAddition", 3, "%s adds %d components", FindingList::DynamicChanges},
    {"PMT.ComponentsRemoval", 3, "%s removes %d components", FindingList::DynamicChanges},
    {"PMT.VideoComponents", 3, "%s adds %d video components", FindingList::DynamicChanges},
    {"PMT.VideoComponents", 3, "%s removes %d video components", FindingList::DynamicChanges},
    {"PMT.AudioComponents", 3, "%s adds %d audio components", FindingList::DynamicChanges},
    {"PMT.AudioComponents", 3, "%s removes %d audio components", FindingList::DynamicChanges},
    {"PMT.SubtitleComponents", 3, "%s adds %d subtitling components", FindingList::DynamicChanges},
    {"PMT.SubtitleComponents", 3, "%s removes %d subtitling components", FindingList::DynamicChanges},
    {"PMT.PidMovement", 3, "%s has %d program components moved or PID swapped", FindingList::DynamicChanges},
}};

// What every check is given: the new PMT, the previous one of the program (null for its first
// PMT of the input, and for its first after it left the PAT and came back), whether the two
// tables compare equal (equals) and are the same table (sameContent), the version_number of each,
// the PMT rule's location and the log.
struct PmtChangeContext {
    const PmtView& pmt;
    const PmtView* previous;
    bool equalsPrevious;
    bool sameContentAsPrevious;
    uint8_t version;
    uint8_t previousVersion;
    RuleLocation& location;
    ViolationLog* log;
};

// A new version (the previous PMT had another version_number), or other content under the same
// one (VersionChange.h); the PMT became scrambled or free-to-view.
void checkVersionChange(const PmtChangeContext& context);
void checkScramblingChange(const PmtChangeContext& context);
// A service move introduced, removed, or signalled in the first PMT of the program.
void checkServiceMove(const PmtChangeContext& context);
// The PCR appearing or going, else the number of streams and of each kind, else the streams
// that moved.
void checkComponentChanges(const PmtChangeContext& context);

}  // namespace orv
