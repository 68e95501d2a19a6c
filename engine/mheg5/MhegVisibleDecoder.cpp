/*
 * Turns the BER elements of visibles, token groups and list groups into the record of an item,
 * printing attributes in the order they are met. Each class decoder puts a fresh record into the
 * item, lets a shared helper read the leading attributes, then carries on with the same cursor
 * through a switch on the tag. Bitmap, text and slider walk to the end of the element and pass
 * over tags nobody takes; line art and the two groups stop at the first such tag. The boolean that
 * the attribute helpers return therefore steers the walk: true means the element was consumed.
 */
#include "engine/mheg5/MhegVisibleDecoder.h"

#include "engine/mheg5/MhegActionDecoder.h"
#include "engine/mheg5/MhegGroupDecoder.h"
#include "engine/mheg5/MhegItemDecoder.h"
#include "engine/mheg5/MhegNames.h"
#include "engine/mheg5/MhegTags.h"

namespace orv::mheg5 {

namespace {

// The field is written first and printed from there, so the output shows what the record holds. A
// repeated attribute overwrites the earlier value but is printed again.
void decodeInteger(MhegOutput& out, const char* name, const BerHeader& element, int32_t& field) {
    field = decodeBerInteger(element);
    out.value(name, field);
}

void decodeFlag(MhegOutput& out, const char* name, const BerHeader& element, bool& field) {
    field = decodeBerBoolean(element);
    out.flag(name, field);
}

// An enumerated INTEGER printed by its name.
void decodeNamed(MhegOutput& out, const char* name, const BerHeader& element, std::span<const MhegValueName> names,
                 int32_t& field) {
    // The number itself is kept, whatever it is; the name table serves only the printed text.
    field = decodeBerInteger(element);
    out.text(name, mhegValueName(names, field));
}

// Both numbers are printed even when the element holds fewer: content with the single INTEGER 720
// gives 720 and 0.
void decodePairAttribute(MhegOutput& out, const char* name, const char* firstName, const char* secondName,
                         const BerHeader& element, MhegPair& pair) {
    pair = decodePair(element);
    const auto printed = out.open(name);
    out.value(firstName, pair.first);
    out.value(secondName, pair.second);
}

// Every element of the content is a movement: a list of INTEGERs.
void decodeMovementTable(MhegOutput& out, const BerHeader& element, std::vector<std::vector<int32_t>>& table) {
    // The handle keeps the printed element open for as long as it lives, so the movements below
    // are nested in it.
    const auto printed = out.open("movement-table");
    BerCursor movements(element);
    BerHeader movementElement;
    while (movements.next(movementElement)) {
        std::vector<int32_t> movement;
        {
            // The inner block ends the printed movement before the next one is opened; without it
            // the list would have to be closed by hand. A movement with the steps 3, 0, 5 becomes
            // the entry {3, 0, 5}, and one without steps is still kept as an empty entry, so later
            // movements keep their index.
            const auto movementPrinted = out.open("movement");
            BerCursor steps(movementElement);
            BerHeader step;
            while (steps.next(step)) {
                const int32_t value = decodeBerInteger(step);
                out.value("integer", value);
                appendEntry(movement, int32_t{value});
            }
        }
        appendEntry(table, std::move(movement));
    }
}

// Every SEQUENCE of the content is a token group item: a visible and, when there, its action slots.
void decodeTokenGroupItems(MhegOutput& out, const BerHeader& element, std::vector<MhegTokenGroupItem>& items) {
    const auto printed = out.open("token-group-items");
    BerCursor cursor(element);
    BerHeader itemElement;
    while (cursor.next(itemElement)) {
        // Elements with another tag are passed over without a trace in the output or the list.
        if (itemElement.tag != tag::kSequence) continue;
        MhegTokenGroupItem item;
        {
            const auto itemPrinted = out.open("token-group-item");
            BerCursor parts(itemElement);
            BerHeader part;
            // The parts are told apart by position, not by tag: the first is the visible, the
            // second the action slots. If the first is missing or is no object reference, the
            // visible stays cleared and is printed as internal object 0.
            if (parts.next(part)) decodeObjectReference(part, item.visible);
            printObjectReference(out, "a-visible", item.visible);
            // Printed inside the item, after its visible, so this has to run before the block
            // closes. An item with one part keeps an empty slot list.
            if (parts.next(part)) decodeActionSlots(out, part, item.actionSlots);
        }
        appendEntry(items, std::move(item));
    }
}

// movement-table (70), token-group-items (71), no-token-action-slots (72).
bool decodeTokenGroupAttribute(MhegOutput& out, const BerHeader& element, MhegTokenGroup& group) {
    // False must come back with nothing printed or stored, because the list group then offers the
    // same element to its own attributes.
    switch (element.tag) {
        case tag::kMovementTable:
            decodeMovementTable(out, element, group.movementTable);
            return true;
        case tag::kTokenGroupItems:
            decodeTokenGroupItems(out, element, group.items);
            return true;
        case tag::kNoTokenActionSlots: {
            // Two levels are printed here: this one names the attribute, and decodeActionSlots
            // opens its own "action-slots" within it.
            const auto printed = out.open("no-token-action-slots");
            decodeActionSlots(out, element, group.noTokenActionSlots);
            return true;
        }
        default:
            return false;
    }
}

// The list group's own attributes: positions (73, kept, not printed), wrap-around (74),
// multiple-selection (75).
bool decodeListGroupAttribute(MhegOutput& out, const BerHeader& element, MhegListGroup& group) {
    switch (element.tag) {
        case tag::kPositions: {
            // Positions are appended in the order of the content, each read as a pair; one that
            // holds only the INTEGER 40 is kept as 40, 0.
            BerCursor cursor(element);
            BerHeader position;
            while (cursor.next(position)) appendEntry(group.positions, decodePair(position));
            return true;
        }
        case tag::kWrapAround:
            decodeFlag(out, "wrap-around", element, group.wrapAround);
            return true;
        case tag::kMultipleSelection:
            decodeFlag(out, "multiple-selection", element, group.multipleSelection);
            return true;
        default:
            return false;
    }
}

}  // namespace

// The tags of a visible are tried first and everything else goes to the ingredient. Line art hands
// the result to takeWhile, where false ends the item; bitmap, text and slider ignore it and go on
// with the next element.
bool decodeVisibleAttribute(MhegOutput& out, const BerHeader& element, MhegIngredient& ingredient,
                            MhegVisible& visible) {
    switch (element.tag) {
        case tag::kOriginalBoxSize:
            decodePairAttribute(out, "original-box-size", "x-length", "y-length", element, visible.boxSize);
            return true;
        case tag::kOriginalPosition:
            decodePairAttribute(out, "original-position", "x-position", "y-position", element, visible.position);
            return true;
        case tag::kOriginalPaletteRef: {
            // The tag holds the reference (a CHOICE) as its inner element.
            BerHeader reference;
            // Cleared first, so that a tag without an inner element leaves internal object 0 and
            // not a reference from an earlier palette attribute. The result is printed in either
            // case.
            visible.paletteRef = MhegObjectReference{};
            if (readInnerElement(element, reference)) decodeObjectReference(reference, visible.paletteRef);
            printObjectReference(out, "original-palette-ref", visible.paletteRef);
            return true;
        }
        default:
            return decodeIngredientAttribute(out, element, ingredient);
    }
}

void decodeBitmap(MhegOutput& out, const BerHeader& element, MhegItem& item) {
    // The record now holds a bitmap with default values, and the reference points into the item;
    // putting another record into the item would leave it dangling.
    MhegBitmap& bitmap = item.record.emplace<MhegBitmap>();
    BerCursor cursor(element);
    // Reads from the same cursor as the loop, so it has to come first: the loop would otherwise
    // meet the leading elements as plain attributes.
    decodeRootAttributes(out, cursor, item.ingredient.identifier);
    BerHeader attribute;
    while (cursor.next(attribute)) {
        if (attribute.tag == tag::kTiling) {
            decodeFlag(out, "tiling", attribute, bitmap.tiling);
        } else if (attribute.tag == tag::kOriginalTransparency) {
            // Kept in the record only; unlike tiling it gets no line in the output.
            bitmap.transparency = decodeBerInteger(attribute);
        } else {
            decodeVisibleAttribute(out, attribute, item.ingredient, bitmap.visible);
        }
    }
}

// Rectangles and dynamic line art share this record, and nothing here depends on which of the two
// the item is.
void decodeLineArt(MhegOutput& out, const BerHeader& element, MhegItem& item) {
    MhegLineArt& lineArt = item.record.emplace<MhegLineArt>();
    BerCursor cursor(element);
    decodeRootAttributes(out, cursor, item.ingredient.identifier);
    // A sequential level: the first element that is no attribute of a line art ends the item.
    cursor.takeWhile([&](const BerHeader& attribute) {
        switch (attribute.tag) {
            case tag::kBorderedBoundingBox:
                decodeFlag(out, "bordered-bounding-box", attribute, lineArt.borderedBoundingBox);
                return true;
            case tag::kOriginalLineWidth:
                decodeInteger(out, "original-line-width", attribute, lineArt.lineWidth);
                return true;
            case tag::kOriginalLineStyle:
                decodeNamed(out, "original-line-style", attribute, kLineStyleNames, lineArt.lineStyle);
                return true;
            case tag::kOriginalRefLineColour:
                decodeColourAttribute(out, "original-ref-line-colour", attribute, lineArt.lineColour);
                return true;
            case tag::kOriginalRefFillColour:
                decodeColourAttribute(out, "original-ref-fill-colour", attribute, lineArt.fillColour);
                return true;
            default:
                // The shared attributes may be mixed with those above in any order. A tag unknown
                // here too gives false, which stops the walk, where a bitmap would skip the
                // element and read on.
                return decodeVisibleAttribute(out, attribute, item.ingredient, lineArt.visible);
        }
    });
}

void decodeText(MhegOutput& out, const BerHeader& element, MhegItem& item) {
    MhegText& text = item.record.emplace<MhegText>();
    BerCursor cursor(element);
    decodeRootAttributes(out, cursor, item.ingredient.identifier);
    BerHeader attribute;
    while (cursor.next(attribute)) {
        switch (attribute.tag) {
            case tag::kCharacterSet:
                // The has-flags of a text record that the attribute was present, so a character
                // set given as 0 can be told from one that was not given. They are set before
                // decoding and do not depend on the value.
                text.hasCharacterSet = true;
                decodeInteger(out, "character-set", attribute, text.characterSet);
                break;
            case tag::kBackgroundColour:
                text.hasBackgroundColour = true;
                decodeColourAttribute(out, "background-colour", attribute, text.backgroundColour);
                break;
            case tag::kTextColour:
                text.hasTextColour = true;
                decodeColourAttribute(out, "text-colour", attribute, text.textColour);
                break;
            case tag::kFontAttributes:
                text.hasFontAttributes = true;
                text.fontAttributes = copyMhegString(attribute);
                out.hex("font-attributes", text.fontAttributes);
                break;
            case tag::kOriginalFont:
                // Only the presence of the font is recorded; its value is neither kept nor
                // printed.
                text.hasOriginalFont = true;
                break;
            case tag::kHorizontalJustification:
                decodeNamed(out, "horizontal-justification", attribute, kJustificationNames,
                            text.horizontalJustification);
                break;
            case tag::kVerticalJustification:
                decodeNamed(out, "vertical-justification", attribute, kJustificationNames, text.verticalJustification);
                break;
            case tag::kLineOrientation:
            // These two are recognised but leave nothing in the record or the output.
            case tag::kStartCorner:
                break;
            case tag::kTextWrapping:
                decodeFlag(out, "text-wrapping", attribute, text.textWrapping);
                break;
            default:
                decodeVisibleAttribute(out, attribute, item.ingredient, text.visible);
                break;
        }
    }
}

// Each attribute fills its own field and none is compared with another while decoding, so they may
// come in any order. One that is absent keeps the default of the record.
void decodeSlider(MhegOutput& out, const BerHeader& element, MhegItem& item) {
    MhegSlider& slider = item.record.emplace<MhegSlider>();
    BerCursor cursor(element);
    decodeRootAttributes(out, cursor, item.ingredient.identifier);
    BerHeader attribute;
    while (cursor.next(attribute)) {
        switch (attribute.tag) {
            case tag::kSliderRefColour:
                decodeColourAttribute(out, "slider-ref-colour", attribute, slider.sliderRefColour);
                break;
            case tag::kOrientation:
                decodeNamed(out, "orientation", attribute, kOrientationNames, slider.orientation);
                break;
            case tag::kMaxValue:
                decodeInteger(out, "max-value", attribute, slider.maxValue);
                break;
            case tag::kMinValue:
                decodeInteger(out, "min-value", attribute, slider.minValue);
                break;
            case tag::kInitialValue:
                decodeInteger(out, "initial-value", attribute, slider.initialValue);
                break;
            case tag::kInitialPortion:
                decodeInteger(out, "initial-portion", attribute, slider.initialPortion);
                break;
            case tag::kStepSize:
                decodeInteger(out, "step-size", attribute, slider.stepSize);
                break;
            case tag::kSliderStyle:
                decodeNamed(out, "slider-style", attribute, kSliderStyleNames, slider.sliderStyle);
                break;
            default:
                decodeVisibleAttribute(out, attribute, item.ingredient, slider.visible);
                break;
        }
    }
}

void decodeTokenGroup(MhegOutput& out, const BerHeader& element, MhegItem& item) {
    MhegTokenGroup& group = item.record.emplace<MhegTokenGroup>();
    BerCursor cursor(element);
    // Takes the ingredient attributes from the cursor before the group's own. The attributes of a
    // visible, such as the box size, are not tried for a group.
    decodeIngredientAttributes(out, cursor, item.ingredient);
    cursor.takeWhile([&](const BerHeader& attribute) { return decodeTokenGroupAttribute(out, attribute, group); });
}

void decodeListGroup(MhegOutput& out, const BerHeader& element, MhegItem& item) {
    MhegListGroup& group = item.record.emplace<MhegListGroup>();
    BerCursor cursor(element);
    decodeIngredientAttributes(out, cursor, item.ingredient);
    cursor.takeWhile([&](const BerHeader& attribute) {
        // The first helper that takes the element ends the test, so it is decoded once. For
        // wrap-around (74) the token group helper gives false without printing and the list group
        // helper takes it; both kinds may thus be interleaved.
        return decodeTokenGroupAttribute(out, attribute, group.tokenGroup) ||
               decodeListGroupAttribute(out, attribute, group);
    });
}

void decodeActionSlots(MhegOutput& out, const BerHeader& element, MhegActionSlots& slots) {
    const auto printed = out.open("action-slots");
    BerCursor cursor(element);
    BerHeader slot;
    while (cursor.next(slot)) {
        // Entries keep their order but not their place among the slots: NULL, SEQUENCE, NULL,
        // SEQUENCE gives two entries, at 0 and 1.
        if (slot.tag != tag::kSequence) continue;
        MhegActionList actions;
        decodeActions(out, slot, actions);
        appendEntry(slots, std::move(actions));
    }
}

}  // namespace orv::mheg5
