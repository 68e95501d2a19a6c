#pragma once

// Waiting times of the section and PES filters (see runtime/Timing.h for how tests shorten them).

#include "engine/core/runtime/Timing.h"

namespace orv::timing {

// A consumer's message queue is full: the dispatch thread looks again this often (it is woken
// earlier when the filter is stopped).
inline TimingSetting filterQueueFullPoll{2};
// A consumer that took nothing from its filter (or from its queue) for this long is taken as
// stuck: the section or PES packet waiting for room is dropped and counted, and later ones are
// dropped at once until the consumer reads again, so one stuck consumer cannot hold up the
// engine for ever.
inline TimingSetting filterStallLimit{30000};

} // namespace orv::timing
