#pragma once

#include <array>
#include <optional>
#include <string_view>

class QWidget;

namespace orv {

class OrvaneListView;

// The 34 result lists of the desktop program, by slot: the key the engine asks
// for and the name of the list control that shows it. "EITLIST" and "GOPLENGTH"
// are never asked for; their lists stay empty.
struct ListSlot {
    std::string_view key;
    std::string_view controlName;
};

inline constexpr int kListSlotCount = 34;

inline constexpr std::array<ListSlot, kListSlotCount> kListSlots = {{
    {"VIOLATIONS", "listViewViolations"},          // 0
    {"PIDLIST", "listViewPID"},                    // 1
    {"SECTIONLIST", "listViewSection"},            // 2
    {"REPETITION", "listViewRep"},                 // 3
    {"PCR", "listViewPcr"},                        // 4
    {"PROGLIST", "listViewProgram"},               // 5
    {"SUBTITLES", "listViewSubtitle"},             // 6
    {"TELETEXT", "listViewTeletext"},              // 7
    {"EMMECM", "listViewCas"},                     // 8
    {"METADATA", "listViewMetadata"},              // 9
    {"SOFTWAREUPDATE", "listViewSSU"},             // 10
    {"MHEG5", "listViewMheg"},                     // 11
    {"EITLIST", "listViewEit"},                    // 12
    {"GOPLENGTH", "listViewGop"},                  // 13
    {"VBI", "listViewVbi"},                        // 14
    {"AUDIOLIST", "listViewAudio"},                // 15
    {"GUIDEPLUSLIST", "listViewGuidePlus"},        // 16
    {"HBBTVLIST", "listViewHbbTv"},                // 17
    {"DYNAMICCHANGES", "listViewDynamicChanges"},  // 18
    {"STREAMSTATS", "listViewStream"},             // 19
    {"MULTIPLEXES", "listViewMultiplexes"},        // 20
    {"TARGETREGIONS", "listViewTargetRegions"},    // 21
    {"NETWORKCHANGES", "listViewNetworkChangeMessage"}, // 22
    {"SERVICESACTUALTS", "listViewActualTs"},      // 23
    {"SERVICESOTHERTS", "listViewOtherTs"},        // 24
    {"SERVICESLINKAGE", "listViewLinkages"},       // 25
    {"SERVICESSIMULCAST", "listViewSimulcasts"},   // 26
    {"EITPFLIST", "listViewEITpf"},                // 27
    {"EITSCHLIST", "listViewEITSchedule"},         // 28
    {"CRIDS", "listViewCRIDsProg"},                // 29
    {"SERIESCRID", "listViewCRIDsSeries"},         // 30
    {"RECOMMENDCRID", "listViewCRIDsRecommend"},   // 31
    {"EVENTLINKAGE", "listViewEventLinkages"},     // 32
    {"BOUQUETS", "listViewBoquet"},                // 33
}};

// The order in which a requested name is tried against the keys (slot numbers);
// the first key that begins the name wins.
inline constexpr std::array<int, kListSlotCount> kListKeyMatchOrder = {
    0,  1,  2,  3,  4,  5,  6,  7,  14, 8,  9,  11, 10, 12, 13, 15, 16,
    17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 29, 30, 31, 32, 27, 28, 33,
};

// Slots of the PID list and the program list, the only lists that show the padlock.
inline constexpr int kPidListSlot = 1;
inline constexpr int kProgramListSlot = 5;
// Slot of the PCR list, whose rows open histograms.
inline constexpr int kPcrListSlot = 4;

// The slot whose key begins name, in matching order; none for a null name or a
// name no key begins.
std::optional<int> listSlotForName(const char* name);

// Whether the list control of the slot has the list image list (the padlock).
constexpr bool listSlotHasPadlock(int slot)
{
    return slot == kPidListSlot || slot == kProgramListSlot;
}

// A new list control for the slot, named after its control name, with the
// padlock when the slot has it.
OrvaneListView* newListControl(int slot, QWidget* parent = nullptr);

} // namespace orv
