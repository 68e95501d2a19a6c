#pragma once
// The items of a group: each item one element whose tag names its class.

#include <vector>

#include "engine/mheg5/BerReader.h"
#include "engine/mheg5/MhegModel.h"
#include "engine/mheg5/MhegOutput.h"

namespace orv::mheg5 {

// The items attribute (tag 8): prints "items" with every item it decodes, appending each to items.
void decodeGroupItem(MhegOutput& out, const BerHeader& element, std::vector<MhegItem>& items);

}  // namespace orv::mheg5
