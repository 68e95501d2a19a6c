#pragma once
// The items of a group: each item one element whose tag names its class. This file holds the
// items level, the ingredient attributes every item has, and the programs, variables, links and
// streams; the visibles and the token and list groups are in MhegVisibleDecoder.

#include <vector>

#include "engine/mheg5/BerReader.h"
#include "engine/mheg5/MhegModel.h"
#include "engine/mheg5/MhegOutput.h"

namespace orv::mheg5 {

// The items attribute (tag 8): prints "items" with every item of a class it decodes, each under
// its class's element, and appends them to items. Items of other classes are skipped silently.
void decodeGroupItem(MhegOutput& out, const BerHeader& element, std::vector<MhegItem>& items);

// The root level and then the ingredient level (tags 56 to 59) from the cursor's position; the
// cursor stops at the first element of neither.
void decodeIngredientAttributes(MhegOutput& out, BerCursor& cursor, MhegIngredient& ingredient);
// One ingredient attribute (initially-active, content-hook, original-content, shared), printed;
// false, with nothing printed, for any other element.
bool decodeIngredientAttribute(MhegOutput& out, const BerHeader& element, MhegIngredient& ingredient);

// The class decoders: each fills item (whose class is set) from the item's element.
void decodeProgram(MhegOutput& out, const BerHeader& element, MhegItem& item);
void decodeVariable(MhegOutput& out, const BerHeader& element, MhegItem& item);
void decodeLink(MhegOutput& out, const BerHeader& element, MhegItem& item);
void decodeStream(MhegOutput& out, const BerHeader& element, MhegItem& item);

}  // namespace orv::mheg5
