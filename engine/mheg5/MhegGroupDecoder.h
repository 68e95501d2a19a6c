#pragma once
// Applications and scenes: the root attributes (the object identifier), the group attributes,
// and the attributes of the application (with its default attributes) or of the scene. Each
// level prints what it decodes and keeps it in the group record.

#include "engine/mheg5/BerReader.h"
#include "engine/mheg5/MhegModel.h"
#include "engine/mheg5/MhegOutput.h"

namespace orv::mheg5 {

// The tag-0 element of the file: fills model as an application and prints it under "application".
void decodeApplication(MhegOutput& out, const BerHeader& element, MhegModel& model);
// The tag-1 element: fills model as a scene and prints it under "scene".
void decodeScene(MhegOutput& out, const BerHeader& element, MhegModel& model);

// The root level and the group level (tags 2 to 8), from the cursor's position; the cursor stops
// at the first element of neither.
void decodeGroupAttributes(MhegOutput& out, BerCursor& cursor, MhegGroup& group);

// The root level, shared with every group item: when the content is not empty its first element
// is the object identifier, printed under "rootClass". It is taken (the cursor moves past it)
// only when it is an object reference (tag 16 or 2); otherwise the identifier prints as the
// internal reference 0 and the element is left for the next level. True when it was taken.
bool decodeRootAttributes(MhegOutput& out, BerCursor& cursor, MhegObjectReference& identifier);

// An attribute holding an action list (on-start-up and the like): sets present, opens name,
// appends the element's actions to list and prints them, closes.
void decodeActionListAttribute(MhegOutput& out, const char* name, const BerHeader& element, bool& present,
                               MhegActionList& list);

}  // namespace orv::mheg5
