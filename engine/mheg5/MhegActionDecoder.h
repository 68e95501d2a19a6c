#pragma once
// Elementary actions: an action list is a sequence of elements whose tags (115 to 224) name the
// actions; each action's parameters are its content's elements, read by position.

#include "engine/mheg5/BerReader.h"
#include "engine/mheg5/MhegModel.h"
#include "engine/mheg5/MhegOutput.h"

namespace orv::mheg5 {

// The actions of the element's content, printed and appended to list.
void decodeActions(MhegOutput& out, const BerHeader& element, MhegActionList& list);

}  // namespace orv::mheg5
