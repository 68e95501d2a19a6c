#pragma once

#include "engine/core/streams/StreamHandlerFactory.h"

namespace orv {

class SubtitleBudget;
class TableRepetitionMonitor;

// The engine's stream handler classes, one constructor per kind, for its StreamHandlerFactory. The
// audio handlers count their PTS errors in the repetition monitor too, when there is one; the
// subtitle handlers share the subtitle budget, when there is one (the engine resets it as each scan
// starts), else each has its own.
StreamHandlerMakers engineStreamHandlerMakers(TableRepetitionMonitor* repetitionMonitor = nullptr,
                                              SubtitleBudget* subtitleBudget = nullptr);

}  // namespace orv
