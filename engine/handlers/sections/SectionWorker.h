#pragma once

// The section filter and worker thread of a section dumper (see FilterWorker).

#include "engine/handlers/common/FilterWorker.h"

namespace orv {

using SectionWorker = FilterWorker<SectionFilterKind>;

}  // namespace orv
