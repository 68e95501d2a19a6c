#include "engine/mheg5/MhegActionDecoder.h"

namespace orv::mheg5 {

// The actions are not decoded yet: the list stays empty.
void decodeActions(MhegOutput&, const BerHeader&, MhegActionList&) {}

}  // namespace orv::mheg5
