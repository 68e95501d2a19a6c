#include "engine/mheg5/MhegItemDecoder.h"

namespace orv::mheg5 {

// The item classes are not decoded yet: only the wrapper element is printed.
void decodeGroupItem(MhegOutput& out, const BerHeader&, std::vector<MhegItem>&) {
    const auto printed = out.open("items");
}

}  // namespace orv::mheg5
