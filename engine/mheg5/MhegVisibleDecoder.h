#pragma once
// Group items that are visibles (bitmap, rectangle, dynamic line art, text, slider) and the token
// and list groups with their movement tables and action slots.

#include "engine/mheg5/BerReader.h"
#include "engine/mheg5/MhegModel.h"
#include "engine/mheg5/MhegOutput.h"

namespace orv::mheg5 {

// One attribute that every visible has (box size, position, palette reference) or an ingredient
// attribute, printed; false, with nothing printed, for any other element.
bool decodeVisibleAttribute(MhegOutput& out, const BerHeader& element, MhegIngredient& ingredient,
                            MhegVisible& visible);

// The class decoders: each fills item (whose class is set) from the item's element.
void decodeBitmap(MhegOutput& out, const BerHeader& element, MhegItem& item);
// A rectangle or a dynamic line art, by the item's class.
void decodeLineArt(MhegOutput& out, const BerHeader& element, MhegItem& item);
void decodeText(MhegOutput& out, const BerHeader& element, MhegItem& item);
void decodeSlider(MhegOutput& out, const BerHeader& element, MhegItem& item);
void decodeTokenGroup(MhegOutput& out, const BerHeader& element, MhegItem& item);
void decodeListGroup(MhegOutput& out, const BerHeader& element, MhegItem& item);

// A list of action slots (the element's content): printed under "action-slots", each slot that
// is an action list (a SEQUENCE) printed and kept as one entry of slots; NULL slots are skipped.
void decodeActionSlots(MhegOutput& out, const BerHeader& element, MhegActionSlots& slots);

}  // namespace orv::mheg5
