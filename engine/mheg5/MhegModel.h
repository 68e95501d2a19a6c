#pragma once
// The object model that the MHEG-5 decoder keeps of one application or scene while it prints it:
// one group record with its items and action lists, every item and action a record of its class
// or tag, every decoded string copied. Lists keep the order of the file. Every record owns what
// it holds through standard containers, so dropping a record frees all below it; the model lives
// only during one decode.

#include <cstdint>
#include <new>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "engine/mheg5/MhegValues.h"

namespace orv::mheg5 {

// --- Actions ---

using MhegObjectReferenceList = std::vector<MhegObjectReference>;
using MhegParameterList = std::vector<MhegParameter>;

// One parameter of an elementary action, as its position in the action gives its type. The
// int32_t alternative is send-event's event type.
using MhegActionArgument =
    std::variant<MhegGenericObjectReference, MhegGenericInteger, MhegGenericOctetString, MhegObjectReference,
                 int32_t, MhegNewVariableValue, MhegNewColour, MhegNewContent, MhegEmulatedEventData,
                 MhegNewTimer, MhegObjectReferenceList, MhegParameterList>;

// One elementary action: its tag and the parameters that were there, in the order of the file.
struct MhegAction {
    int32_t tag = 0;
    std::vector<MhegActionArgument> arguments;
};

using MhegActionList = std::vector<MhegAction>;
// The action slots of a token or list group: one action list per slot that is not NULL.
using MhegActionSlots = std::vector<MhegActionList>;

// --- Group items ---

// The attributes every item has.
struct MhegIngredient {
    MhegObjectReference identifier;
    bool initiallyActive = true;
    std::optional<int32_t> contentHook;
    std::optional<MhegContent> originalContent;
    bool shared = false;
};

struct MhegProgram {
    MhegOctetString name;
    bool initiallyAvailable = false;
};

struct MhegVariable {
    MhegValue originalValue;
};

struct MhegLinkCondition {
    MhegObjectReference eventSource;
    int32_t eventType = 0;
    std::optional<MhegEventData> eventData;
};

struct MhegLink {
    MhegLinkCondition condition;
    MhegActionList effect;
};

// The multiplex is not kept.
struct MhegStream {
    int32_t storage = 0;
    int32_t looping = 0;
};

// The attributes every visible has.
struct MhegVisible {
    MhegPair boxSize;   // x-length, y-length
    MhegPair position;  // x-position, y-position
    MhegObjectReference paletteRef;
};

struct MhegBitmap {
    MhegVisible visible;
    bool tiling = false;
    int32_t transparency = 0;
};

// A rectangle or a dynamic line art.
struct MhegLineArt {
    MhegVisible visible;
    bool borderedBoundingBox = false;
    int32_t lineWidth = 0;
    int32_t lineStyle = 0;
    MhegColour lineColour;
    MhegColour fillColour;
};

struct MhegText {
    MhegVisible visible;
    int32_t characterSet = 0;
    MhegColour backgroundColour;
    MhegColour textColour;
    MhegOctetString fontAttributes;
    int32_t horizontalJustification = 0;
    int32_t verticalJustification = 0;
    bool textWrapping = false;
    bool hasOriginalFont = false;
    bool hasFontAttributes = false;
    bool hasTextColour = false;
    bool hasBackgroundColour = false;
    bool hasCharacterSet = false;
};

struct MhegSlider {
    MhegVisible visible;
    int32_t orientation = 0;
    int32_t maxValue = 0;
    int32_t minValue = 0;
    int32_t initialValue = 0;
    int32_t initialPortion = 0;
    int32_t stepSize = 0;
    int32_t sliderStyle = 0;
    MhegColour sliderRefColour;
};

struct MhegTokenGroupItem {
    MhegObjectReference visible;
    MhegActionSlots actionSlots;
};

struct MhegTokenGroup {
    std::vector<std::vector<int32_t>> movementTable;
    std::vector<MhegTokenGroupItem> items;
    MhegActionSlots noTokenActionSlots;
};

struct MhegListGroup {
    MhegTokenGroup tokenGroup;
    std::vector<MhegPair> positions;
    bool wrapAround = false;
    bool multipleSelection = false;
};

enum class MhegItemClass {
    ResidentProgram,
    RemoteProgram,
    InterchangedProgram,
    BooleanVariable,
    IntegerVariable,
    OctetStringVariable,
    ObjectRefVariable,
    ContentRefVariable,
    Link,
    Stream,
    Bitmap,
    Rectangle,
    DynamicLineArt,
    Text,
    Slider,
    TokenGroup,
    ListGroup,
};

using MhegClassRecord = std::variant<MhegProgram, MhegVariable, MhegLink, MhegStream, MhegBitmap, MhegLineArt,
                                     MhegText, MhegSlider, MhegTokenGroup, MhegListGroup>;

struct MhegItem {
    MhegItemClass itemClass = MhegItemClass::ResidentProgram;
    MhegIngredient ingredient;
    MhegClassRecord record;
};

// --- The group ---

struct MhegDefaultAttributes {
    MhegColour backgroundColour;
    MhegColour textColour;
    MhegColour buttonRefColour;
    MhegColour highlightRefColour;
    MhegColour sliderRefColour;
    MhegOctetString font;  // the direct font name
    MhegOctetString fontAttributes;
    std::optional<int32_t> textContentHook;
    std::optional<int32_t> interchangedProgramContentHook;
    std::optional<int32_t> streamContentHook;
    std::optional<int32_t> bitmapContentHook;
    std::optional<int32_t> lineArtContentHook;
};

// An application or a scene.
struct MhegGroup {
    MhegObjectReference identifier;
    MhegPair standardIdentifier;
    int32_t standardVersion = 1;
    MhegOctetString objectInformation;
    bool hasOnStartUp = false;
    MhegActionList onStartUp;
    bool hasOnCloseDown = false;
    MhegActionList onCloseDown;
    int32_t originalGroupCachePriority = 127;
    std::vector<MhegItem> items;

    // Application only.
    bool hasOnSpawnCloseDown = false;
    MhegActionList onSpawnCloseDown;
    bool hasOnRestart = false;
    MhegActionList onRestart;
    MhegDefaultAttributes defaultAttributes;

    // Scene only.
    int32_t inputEventRegister = 0;
    MhegPair sceneCoordinateSystem;
    bool movingCursor = false;
};

enum class MhegObjectKind : int32_t { Application = 0, Scene = 1 };

struct MhegModel {
    MhegObjectKind kind = MhegObjectKind::Application;
    MhegGroup group;
};

// Appends entry to list; false, and the list unchanged, when memory runs out.
template <class T>
bool appendEntry(std::vector<T>& list, T&& entry) noexcept {
    try {
        list.push_back(std::move(entry));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Frees everything the group owns (items, action lists, strings) and leaves it cleared as an
// empty application or scene would start. Releasing twice is harmless.
void releaseMhegGroup(MhegGroup& group);
// Frees what only an application owns: on-spawn-close-down, on-restart, the default attributes.
void releaseApplicationFields(MhegGroup& group);
// Frees the model by its kind; the model is left as an empty application.
void releaseMhegModel(MhegModel& model);

}  // namespace orv::mheg5
