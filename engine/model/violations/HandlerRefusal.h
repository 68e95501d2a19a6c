#pragma once

// What a stream handler says when it found no filter on its PID: the refusal in a list row's words
// ("all 255 section filters in use, none for PID 0x1A10", "PID 0x0300 carries sections"), and once
// the same as a warning of its rule, "<kind> PID 0x1A10 <not done>: <why>". A refusal that names no
// limit of the filters (the handler had no PID, the engine shuts down) says nothing. Said by the
// handler's start, or by its owner when the PID would refuse the handler before it is made.

#include <cstdint>
#include <string>

#include "engine/core/filters/FilterRefusal.h"
#include "engine/core/streams/StreamHandlers.h"

namespace orv {

class ViolationSink;

// The row's words of why ("" for None and for a refusal that names no limit), reported to sink
// (may be null) in the words of the handler's filter use when not empty.
std::string sayFilterRefusal(ViolationSink* sink, const HandlerFilterUse& use, uint16_t pid, FilterRefusal why);

}  // namespace orv
