#pragma once
// The elementary actions of ISO/IEC 13522-5 that the decoder prints: for each tag the element
// that opens the action and, after the target (always a generic object reference printed under
// "target"), the types and names of its parameters in the order of the action's content.
// The tags of the other actions of 115 to 224 are listed apart: they are skipped silently.
// set-label (200) is neither: it prints as an unknown element.

#include <array>
#include <cstdint>

namespace orv::mheg5 {

enum class MhegParameterKind : uint8_t {
    None,                    // no further parameter
    GenericObjectReference,  // GOR
    GenericInteger,          // GI
    GenericOctetString,      // GOS
    ObjectReference,         // OR
    Parameters,              // call and fork: the SEQUENCE OF parameters
    ObjectReferenceList,     // read-persistent and store-persistent: the SEQUENCE OF object references
    EventType,               // send-event: an INTEGER printed by its event type name
    EmulatedEventData,       // send-event
    NewTimer,                // set-timer
    NewVariableValue,        // set-variable, test-variable
    NewColour,               // set-fill-colour, set-line-colour
    NewContent,              // set-data
    NotDecoded,              // read past, not decoded
};

struct MhegParameterSpec {
    MhegParameterKind kind = MhegParameterKind::None;
    const char* name = nullptr;
};

struct MhegActionSpec {
    uint16_t tag;
    const char* element;
    std::array<MhegParameterSpec, 6> parameters;  // after the target
};

namespace action_table {

using K = MhegParameterKind;

inline constexpr MhegActionSpec kMhegActions[] = {
    {115, "activate", {}},
    {116, "add", {{{K::GenericInteger, "value"}}}},
    {117, "add-item", {{{K::GenericInteger, "item-index"}, {K::GenericObjectReference, "visible-reference"}}}},
    {118, "append", {{{K::GenericOctetString, "append-value"}}}},
    {119, "bring-to-front", {}},
    {120, "call", {{{K::ObjectReference, "call-succeeded"}, {K::Parameters, "parameters"}}}},
    {121, "call-action-slot", {{{K::GenericInteger, "index"}}}},
    {122, "clear", {}},
    {123, "clone", {{{K::ObjectReference, "clone-ref-var"}}}},
    {125, "deactivate", {}},
    {126, "del-item", {{{K::GenericObjectReference, "visible-reference"}}}},
    {128, "deselect-item", {{{K::GenericInteger, "item-index"}}}},
    {129, "divide", {{{K::GenericInteger, "value"}}}},
    {130, "draw-arc",
     {{{K::GenericInteger, "x"}, {K::GenericInteger, "y"}, {K::GenericInteger, "ellipse-width"},
       {K::GenericInteger, "ellipse-height"}, {K::GenericInteger, "start-angle"}, {K::GenericInteger, "arc-angle"}}}},
    {133, "draw-polygon", {}},  // the point list is not read
    {137, "fork", {{{K::ObjectReference, "fork-succeeded"}, {K::Parameters, "parameters"}}}},
    {138, "get-availability-status", {{{K::ObjectReference, "availability-status-var"}}}},
    {139, "get-box-size", {{{K::ObjectReference, " x-box-size-var"}, {K::ObjectReference, " y-box-size-var"}}}},
    {140, "get-cell-item", {{{K::GenericInteger, "cell-index"}, {K::ObjectReference, "item-ref-var"}}}},
    {142, "get-engine-support", {{{K::GenericOctetString, "feature"}, {K::ObjectReference, "answer"}}}},
    {145, "get-first-item", {{{K::ObjectReference, "first-item-var"}}}},
    {148, "get-item-status", {{{K::GenericInteger, "item-index"}, {K::ObjectReference, "item-status-var"}}}},
    {154, "get-list-item", {{{K::GenericInteger, "item-index"}, {K::ObjectReference, "item-ref-var"}}}},
    {155, "get-list-size", {{{K::ObjectReference, "size-var"}}}},
    {158, "get-position", {{{K::ObjectReference, "x-position-var"}, {K::ObjectReference, "y-position-var"}}}},
    {159, "get-running-status", {{{K::ObjectReference, "running-status-var"}}}},
    {162, "get-text-content", {{{K::ObjectReference, "text-content-var"}}}},
    {163, "get-text-data", {{{K::ObjectReference, "text-data-var"}}}},
    {164, "get-token-position", {{{K::ObjectReference, "token-position-var"}}}},
    {166, "launch", {}},
    {167, "lock-screen", {}},
    {168, "modulo", {{{K::GenericInteger, "value"}}}},
    {169, "move", {{{K::GenericInteger, "movement-identifier"}}}},
    {170, "move-to", {{{K::GenericInteger, "index"}}}},
    {171, "multiply", {{{K::GenericInteger, "value"}}}},
    {173, "preload", {}},
    {174, "put-before", {{{K::GenericObjectReference, "reference-visible"}}}},
    {175, "put-behind", {{{K::GenericObjectReference, "reference-visible"}}}},
    {176, "quit", {}},
    {177, "read-persistent",
     {{{K::ObjectReference, "read-succeeded"}, {K::ObjectReferenceList, "out-variables"},
       {K::GenericOctetString, "in-file-name"}}}},
    {178, "run", {}},
    {179, "scale-bitmap", {{{K::GenericInteger, "x-scale"}, {K::GenericInteger, "y-scale"}}}},
    {180, "scale-video", {{{K::GenericInteger, "x-scale"}, {K::GenericInteger, "y-scale"}}}},
    {181, "scroll-items", {{{K::GenericInteger, "items-to-scroll"}}}},
    {183, "select-item", {{{K::GenericInteger, "item-index"}}}},
    {184, "send-event",
     {{{K::GenericObjectReference, "emulated-event-source"}, {K::EventType, "emulated-event-type"},
       {K::EmulatedEventData, "emulated-event-data"}}}},
    {185, "send-to-back", {}},
    {186, "set-box-size", {{{K::GenericInteger, "x-new-box-size"}, {K::GenericInteger, "y-new-box-size"}}}},
    {193, "set-data", {{{K::NewContent, "new-content"}}}},
    {195, "set-fill-colour", {{{K::NewColour, "new-fill-colour"}}}},
    {196, "set-first-item", {{{K::GenericInteger, "new-first-item"}}}},
    {201, "set-line-colour", {{{K::NewColour, "new-line-colour"}}}},
    {203, "set-line-width", {{{K::GenericInteger, "new-line-width"}}}},
    {207, "set-position", {{{K::GenericInteger, "new-x-position"}, {K::GenericInteger, "new-y-position"}}}},
    {208, "set-slider-value", {{{K::GenericInteger, "new-slider-value"}}}},
    {210, "set-timer", {{{K::GenericInteger, "timer-id"}, {K::NewTimer, "new-timer"}}}},
    {211, "set-transparency", {{{K::GenericInteger, "new-transparency"}}}},
    {212, "set-variable", {{{K::NewVariableValue, "new-variable-value"}}}},
    {214, "spawn", {}},
    {215, "step", {{{K::GenericInteger, "nb-of-steps"}}}},
    {216, "stop", {}},
    {217, "store-persistent",
     {{{K::ObjectReference, "store-succeeded"}, {K::ObjectReferenceList, "in-variables"},
       {K::GenericOctetString, "out-file-name"}}}},
    {218, "subtract", {{{K::GenericInteger, "value"}}}},
    {219, "test-variable", {{{K::GenericInteger, "operator"}, {K::NewVariableValue, "comparison-value"}}}},
    {221, "toggle-item", {{{K::GenericInteger, "item-index"}}}},
    {222, "transition-to", {{{K::NotDecoded, nullptr}, {K::NotDecoded, nullptr}}}},
    {223, "unload", {}},
    {224, "unlock-screen", {}},
};

}  // namespace action_table

using action_table::kMhegActions;

// The actions of 115 to 224 that are neither printed nor kept.
inline constexpr uint16_t kSkippedMhegActions[] = {
    124, 127, 131, 132, 134, 135, 136, 141, 143, 144, 146, 147, 149, 150, 151, 152, 153, 156, 157, 160, 161,
    165, 172, 182, 187, 188, 189, 190, 191, 192, 194, 197, 198, 199, 202, 204, 205, 206, 209, 213, 220,
};

// The row of a printed action, or null.
const MhegActionSpec* findMhegAction(uint32_t tag);
bool isSkippedMhegAction(uint32_t tag);

}  // namespace orv::mheg5
