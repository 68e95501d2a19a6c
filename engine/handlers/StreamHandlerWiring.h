#pragma once

#include "engine/core/streams/StreamHandlerFactory.h"

namespace orv {

class TableRepetitionMonitor;

// The engine's stream handler classes, one constructor per kind, for its StreamHandlerFactory. The
// audio handlers count their PTS errors in the repetition monitor too, when there is one.
StreamHandlerMakers engineStreamHandlerMakers(TableRepetitionMonitor* repetitionMonitor = nullptr);

}  // namespace orv
