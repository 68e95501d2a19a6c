#pragma once

#include <memory>

#include "engine/core/streams/StreamHandlerFactory.h"

namespace orv {

struct CarouselScanShare;
class OutputBudget;
class SubtitleBudget;
class TableRepetitionMonitor;

// The engine's stream handler classes, one constructor per kind, for its StreamHandlerFactory. The
// audio handlers count their PTS errors in the repetition monitor too, when there is one; the
// subtitle handlers share the subtitle budget, when there is one (the engine resets it as each scan
// starts), else each has its own. Every carousel handler the makers make shares the dispatch
// thread and memory budget of carousels (new ones when none is given). The audio handlers' logs and
// track files share the audio output budget, when there is one (reset as each scan starts), else
// write without a limit.
StreamHandlerMakers engineStreamHandlerMakers(TableRepetitionMonitor* repetitionMonitor = nullptr,
                                              SubtitleBudget* subtitleBudget = nullptr,
                                              std::shared_ptr<CarouselScanShare> carousels = nullptr,
                                              OutputBudget* audioBudget = nullptr);

}  // namespace orv
