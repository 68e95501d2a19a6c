/*
 * Names the tag numbers that the decoders compare with the tag of a BER element header. A number
 * has a meaning only at its place in the nesting, because the sections below overlap: 4 is both an
 * octet string and the object information of a group. The caller must therefore know which level
 * it is reading before it picks a constant. Two constants with the same number cannot be case
 * labels of one switch.
 */
#pragma once
// Tag numbers of the MHEG-5 ASN.1 encoding (ISO/IEC 13522-5) that the decoder switches on. The
// class bits of an identifier are ignored, so a universal and a context tag of the same number
// are the same tag here.

#include <cstdint>

namespace orv::mheg5::tag {

// Universal types.
inline constexpr uint16_t kBoolean = 1;
inline constexpr uint16_t kInteger = 2;
inline constexpr uint16_t kOctetString = 4;
inline constexpr uint16_t kNull = 5;
// Marks the composite forms of several values: an external object reference, a new timer and
// referenced content. It has the same number as kIntegerVariable, which is an item class and so is
// met at another level.
inline constexpr uint16_t kSequence = 16;

// The interchanged object.
inline constexpr uint16_t kApplication = 0;
// The application and scene tags, 0 and 1, equal the values of MhegObjectKind in MhegModel.h, so a
// change to either set has to keep the other in mind.
inline constexpr uint16_t kScene = 1;

// Group attributes.
inline constexpr uint16_t kStandardIdentifier = 2;
inline constexpr uint16_t kStandardVersion = 3;
inline constexpr uint16_t kObjectInformation = 4;
inline constexpr uint16_t kOnStartUp = 5;
inline constexpr uint16_t kOnCloseDown = 6;
inline constexpr uint16_t kOriginalGroupCachePriority = 7;
inline constexpr uint16_t kItems = 8;

// Group item classes.
inline constexpr uint16_t kResidentProgram = 9;
inline constexpr uint16_t kRemoteProgram = 10;
inline constexpr uint16_t kInterchangedProgram = 11;
inline constexpr uint16_t kBooleanVariable = 15;
inline constexpr uint16_t kIntegerVariable = 16;
inline constexpr uint16_t kOctetStringVariable = 17;
inline constexpr uint16_t kObjectRefVariable = 18;
inline constexpr uint16_t kContentRefVariable = 19;
inline constexpr uint16_t kLink = 20;
inline constexpr uint16_t kStream = 21;
inline constexpr uint16_t kBitmap = 22;
inline constexpr uint16_t kDynamicLineArt = 24;
inline constexpr uint16_t kRectangle = 25;
inline constexpr uint16_t kText = 29;
// Numbers above 30 do not fit the five tag bits of a BER identifier byte, so from here on a tag
// takes further bytes of seven bits each. Tag 236 is 1 * 128 + 108 and follows the first byte as
// 0x81 0x6C.
inline constexpr uint16_t kSlider = 32;
inline constexpr uint16_t kTokenGroup = 33;
inline constexpr uint16_t kListGroup = 34;

// Application attributes.
inline constexpr uint16_t kOnSpawnCloseDown = 35;
inline constexpr uint16_t kOnRestart = 36;
inline constexpr uint16_t kDefaultAttributes = 37;

// Default attributes (38 to 43 are also attributes of a text).
inline constexpr uint16_t kCharacterSet = 38;
inline constexpr uint16_t kBackgroundColour = 39;
inline constexpr uint16_t kTextContentHook = 40;
inline constexpr uint16_t kTextColour = 41;
inline constexpr uint16_t kFont = 42;
inline constexpr uint16_t kFontAttributes = 43;
inline constexpr uint16_t kInterchangedProgramContentHook = 44;
inline constexpr uint16_t kStreamContentHook = 45;
inline constexpr uint16_t kBitmapContentHook = 46;
inline constexpr uint16_t kLineArtContentHook = 47;
inline constexpr uint16_t kButtonRefColour = 48;
inline constexpr uint16_t kHighlightRefColour = 49;
inline constexpr uint16_t kSliderRefColour = 50;

// Scene attributes.
inline constexpr uint16_t kInputEventRegister = 51;
inline constexpr uint16_t kSceneCoordinateSystem = 52;
inline constexpr uint16_t kAspectRatio = 53;
inline constexpr uint16_t kMovingCursor = 54;
inline constexpr uint16_t kNextScenes = 55;

// Ingredient attributes.
inline constexpr uint16_t kInitiallyActive = 56;
inline constexpr uint16_t kContentHook = 57;
inline constexpr uint16_t kOriginalContent = 58;
inline constexpr uint16_t kShared = 59;

// Link, program, variable.
inline constexpr uint16_t kLinkCondition = 62;
inline constexpr uint16_t kLinkEffect = 63;
inline constexpr uint16_t kName = 64;
inline constexpr uint16_t kInitiallyAvailable = 65;
inline constexpr uint16_t kProgramConnectionTag = 66;
inline constexpr uint16_t kOriginalValue = 67;
inline constexpr uint16_t kObjectReferenceValue = 68;
// Holds the bytes of the reference directly, while kObjectReferenceValue wraps one more element.
// decodeOriginalValue depends on this difference.
inline constexpr uint16_t kContentReference = 69;

// Token and list groups.
inline constexpr uint16_t kMovementTable = 70;
inline constexpr uint16_t kTokenGroupItems = 71;
inline constexpr uint16_t kNoTokenActionSlots = 72;
inline constexpr uint16_t kPositions = 73;
inline constexpr uint16_t kWrapAround = 74;
inline constexpr uint16_t kMultipleSelection = 75;

// Visibles.
inline constexpr uint16_t kOriginalBoxSize = 76;
inline constexpr uint16_t kOriginalPosition = 77;
inline constexpr uint16_t kOriginalPaletteRef = 78;
inline constexpr uint16_t kTiling = 79;
inline constexpr uint16_t kOriginalTransparency = 80;
inline constexpr uint16_t kBorderedBoundingBox = 81;
inline constexpr uint16_t kOriginalLineWidth = 82;
inline constexpr uint16_t kOriginalLineStyle = 83;
inline constexpr uint16_t kOriginalRefLineColour = 84;
inline constexpr uint16_t kOriginalRefFillColour = 85;
inline constexpr uint16_t kOriginalFont = 86;
inline constexpr uint16_t kHorizontalJustification = 87;
inline constexpr uint16_t kVerticalJustification = 88;
inline constexpr uint16_t kLineOrientation = 89;
inline constexpr uint16_t kStartCorner = 90;
inline constexpr uint16_t kTextWrapping = 91;

// Stream.
inline constexpr uint16_t kMultiplex = 92;
inline constexpr uint16_t kStorage = 93;
inline constexpr uint16_t kLooping = 94;

// Slider.
inline constexpr uint16_t kOrientation = 102;
inline constexpr uint16_t kMaxValue = 103;
inline constexpr uint16_t kMinValue = 104;
inline constexpr uint16_t kInitialValue = 105;
inline constexpr uint16_t kInitialPortion = 106;
inline constexpr uint16_t kStepSize = 107;
inline constexpr uint16_t kSliderStyle = 108;

// Elementary actions and their parameter alternatives.
inline constexpr uint16_t kFirstAction = 115;
// The last number of the action range, which is inclusive at both ends: 115 to 224 gives 110
// possible tags. The parameter alternatives begin right after it at 225, so widening the range
// would make an action and a parameter look alike.
inline constexpr uint16_t kLastAction = 224;
inline constexpr uint16_t kNewGenericBoolean = 225;
inline constexpr uint16_t kNewGenericInteger = 226;
inline constexpr uint16_t kNewGenericOctetString = 227;
inline constexpr uint16_t kNewGenericObjectReference = 228;
// The five alternatives 225 to 229 are explicit wrappers: the tag tells the type, and the element
// inside is either the direct value or an indirect reference.
inline constexpr uint16_t kNewGenericContentReference = 229;
inline constexpr uint16_t kNewColourIndex = 230;
// Wraps an octet string, while kNewColourIndex wraps an integer; decodeNewColour picks the decoder
// from these two tags alone.
inline constexpr uint16_t kNewAbsoluteColour = 231;
// Stands in place of a direct value in every generic type, so it must differ from each tag a
// direct value can have.
inline constexpr uint16_t kIndirectReference = 236;

}  // namespace orv::mheg5::tag
