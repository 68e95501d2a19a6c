/*
 * Turns the element of an application or scene into the model's group record, printing attributes
 * as it goes; a few are kept without being printed. One cursor runs through three levels in a
 * fixed order: the object identifier, the attributes both kinds share, then those of the kind
 * itself. The first two levels stop at an element they do not know and leave the cursor there, so
 * what one level refuses the next one sees. The last level reads to the end and reports what it
 * cannot place. The record has to be emptied before the first level runs, because flags and lists
 * are only set or added to afterwards.
 */
#include "engine/mheg5/MhegGroupDecoder.h"

#include "engine/mheg5/MhegActionDecoder.h"
#include "engine/mheg5/MhegItemDecoder.h"
#include "engine/mheg5/MhegTags.h"

namespace orv::mheg5 {

namespace {

// The assignment engages the optional, so the dereference below it is valid. A hook given as 0
// therefore stays distinct from a hook that was not given.
void decodeHook(MhegOutput& out, const char* name, const BerHeader& element, std::optional<int32_t>& hook) {
    hook = decodeBerInteger(element);
    out.value(name, *hook);
}

// The default attributes of an application (a whole level; unknown tags are skipped).
void decodeDefaultAttributes(MhegOutput& out, const BerHeader& element, MhegDefaultAttributes& defaults) {
    // The hooks are cleared on entry, so a second default-attributes element drops those of the
    // first. The font and the font attributes are not cleared here and last until another value
    // replaces them.
    const auto printed = out.open("default-attributes");
    defaults.textContentHook.reset();
    defaults.interchangedProgramContentHook.reset();
    defaults.streamContentHook.reset();
    defaults.bitmapContentHook.reset();
    defaults.lineArtContentHook.reset();
    BerCursor cursor(element);
    BerHeader attribute;
    while (cursor.next(attribute)) {
        switch (attribute.tag) {
            case tag::kBackgroundColour:
                decodeColourAttribute(out, "background-colour", attribute, defaults.backgroundColour);
                break;
            case tag::kTextContentHook:
                decodeHook(out, "text-content-hook", attribute, defaults.textContentHook);
                break;
            case tag::kTextColour:
                decodeColourAttribute(out, "text-colour", attribute, defaults.textColour);
                break;
            case tag::kFont: {
                // Only a direct font name (an OCTET STRING) is kept; a font reference is not.
                BerHeader font;
                // The attribute wraps a further element whose tag tells a name from a reference,
                // so the inner header has to be read first. If it cannot be read, or is no OCTET
                // STRING, the font keeps the value it had. Nothing is printed for the font in
                // either case.
                if (readInnerElement(attribute, font) && font.tag == tag::kOctetString) {
                    defaults.font = copyMhegString(font);
                }
                break;
            }
            case tag::kFontAttributes:
                // Unlike the font, this string is the attribute's own content, with no inner
                // element to open.
                defaults.fontAttributes = copyMhegString(attribute);
                out.hex("font-attributes", defaults.fontAttributes);
                break;
            case tag::kInterchangedProgramContentHook:
                decodeHook(out, "interchanged-program-content-hook", attribute, defaults.interchangedProgramContentHook);
                break;
            case tag::kStreamContentHook:
                decodeHook(out, "stream-content-hook", attribute, defaults.streamContentHook);
                break;
            case tag::kBitmapContentHook:
                decodeHook(out, "bitmap-content-hook", attribute, defaults.bitmapContentHook);
                break;
            case tag::kLineArtContentHook:
                decodeHook(out, "line-art-content-hook", attribute, defaults.lineArtContentHook);
                break;
            case tag::kButtonRefColour:
                decodeColourAttribute(out, "button-ref-colour", attribute, defaults.buttonRefColour);
                break;
            case tag::kHighlightRefColour:
                decodeColourAttribute(out, "highlight-ref-colour", attribute, defaults.highlightRefColour);
                break;
            case tag::kSliderRefColour:
                decodeColourAttribute(out, "slider-ref-colour", attribute, defaults.sliderRefColour);
                break;
            default:  // the character set (38) among them
                break;
        }
    }
}

// A fresh group record: what an application or scene holds when it gives no attribute.
void startGroup(MhegModel& model, MhegObjectKind kind) {
    // Both releases run whichever kind is starting, so a scene cannot inherit application fields.
    // This must precede all attribute decoding, or presence flags and list entries from an earlier
    // group would survive.
    model.kind = kind;
    releaseMhegGroup(model.group);
    releaseApplicationFields(model.group);
}

}  // namespace

bool decodeRootAttributes(MhegOutput& out, BerCursor& cursor, MhegObjectReference& identifier) {
    identifier = MhegObjectReference{};
    // Empty content prints no rootClass at all, whereas content whose first element is unreadable
    // or of another kind still prints the default reference.
    if (cursor.rest().empty()) return false;
    BerHeader element;
    uint32_t total = 0;
    // The element is only peeked at, so when it is not a reference the cursor has not moved and
    // the next level meets the same element.
    const bool taken = cursor.peek(element, total) && decodeObjectReference(element, identifier);
    printObjectReference(out, "rootClass", identifier);
    if (taken) cursor.skip(total);
    return taken;
}

void decodeActionListAttribute(MhegOutput& out, const char* name, const BerHeader& element, bool& present,
                               MhegActionList& list) {
    // Presence is recorded apart from the list, so an attribute with no actions in it still
    // differs from one that was never given.
    present = true;
    const auto printed = out.open(name);
    decodeActions(out, element, list);
}

void decodeGroupAttributes(MhegOutput& out, BerCursor& cursor, MhegGroup& group) {
    // The result is not needed: an element that was not taken is still under the cursor and is
    // offered to the switch below.
    decodeRootAttributes(out, cursor, group.identifier);
    // Returning true consumes the element and false ends the level with the cursor still on it.
    // Within the level the order is free. A repeated integer or string replaces the earlier value,
    // while a repeated action list or items attribute adds to what is there.
    cursor.takeWhile([&](const BerHeader& attribute) {
        switch (attribute.tag) {
            case tag::kStandardIdentifier:
                // Kept in the record but not printed.
                group.standardIdentifier = decodePair(attribute);
                return true;
            case tag::kStandardVersion:
                group.standardVersion = decodeBerInteger(attribute);
                out.value("standard-version", group.standardVersion);
                return true;
            case tag::kObjectInformation:
                group.objectInformation = copyMhegString(attribute);
                out.dump("object-information", group.objectInformation);
                return true;
            case tag::kOnStartUp:
                decodeActionListAttribute(out, "on-start-up", attribute, group.hasOnStartUp, group.onStartUp);
                return true;
            case tag::kOnCloseDown:
                decodeActionListAttribute(out, "on-close-down", attribute, group.hasOnCloseDown, group.onCloseDown);
                return true;
            case tag::kOriginalGroupCachePriority:
                group.originalGroupCachePriority = decodeBerInteger(attribute);
                out.value("original-group-cache-priority", group.originalGroupCachePriority);
                return true;
            case tag::kItems:
                decodeGroupItem(out, attribute, group.items);
                return true;
            default:
                return false;
        }
    });
}

void decodeApplication(MhegOutput& out, const BerHeader& element, MhegModel& model) {
    startGroup(model, MhegObjectKind::Application);
    MhegGroup& group = model.group;
    const auto printed = out.open("application");
    BerCursor cursor(element);
    decodeGroupAttributes(out, cursor, group);
    BerHeader attribute;
    // Starts at the element the group level refused and never goes back to that level. With
    // on-start-up, on-restart and items in that order, the group level takes on-start-up and stops
    // at on-restart; this loop decodes on-restart and then reports items as unknown, so its items
    // are not decoded.
    while (cursor.next(attribute)) {
        switch (attribute.tag) {
            case tag::kOnSpawnCloseDown:
                decodeActionListAttribute(out, "on-spawn-close-down", attribute, group.hasOnSpawnCloseDown,
                                          group.onSpawnCloseDown);
                break;
            case tag::kOnRestart:
                decodeActionListAttribute(out, "on-restart", attribute, group.hasOnRestart, group.onRestart);
                break;
            case tag::kDefaultAttributes:
                decodeDefaultAttributes(out, attribute, group.defaultAttributes);
                break;
            default:
                out.unknown(attribute.tag);
                break;
        }
    }
}

void decodeScene(MhegOutput& out, const BerHeader& element, MhegModel& model) {
    const auto printed = out.open("scene");
    startGroup(model, MhegObjectKind::Scene);
    MhegGroup& group = model.group;
    BerCursor cursor(element);
    decodeGroupAttributes(out, cursor, group);
    BerHeader attribute;
    while (cursor.next(attribute)) {
        switch (attribute.tag) {
            // This attribute and the next two go into the record only; none of them appears in the
            // printed tree.
            case tag::kInputEventRegister:
                group.inputEventRegister = decodeBerInteger(attribute);
                break;
            case tag::kSceneCoordinateSystem:
                group.sceneCoordinateSystem = decodePair(attribute);
                break;
            case tag::kMovingCursor:
                group.movingCursor = decodeBerBoolean(attribute);
                break;
            // Named here so that they are not reported as unknown; their content is neither kept
            // nor printed.
            case tag::kAspectRatio:
            case tag::kNextScenes:
                break;
            default:
                out.unknown(attribute.tag);
                break;
        }
    }
}

}  // namespace orv::mheg5
