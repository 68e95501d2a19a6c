#pragma once

#include <memory>

#include "engine/model/store/StoreCollectors.h"

namespace orv {

// The image icon collector of the SI table store: one RctRecord per RCT stored (a new version of
// an RCT gives a further record), at most kMaxRctRecords per input, taken at the end of the input.
// RCTs are added on "Searcher", taken and reset on "ScanRunner"; the two never overlap.
inline constexpr std::size_t kMaxRctRecords = 1023;

std::unique_ptr<ImageIconCollector> newImageIconCollector();

}  // namespace orv
