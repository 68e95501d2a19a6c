#pragma once

namespace orv {

class TableRepetitionMonitor;

// One more EIT present/following error in the repetition monitor's stream health counts; nothing
// without a monitor.
void countEitPfError(TableRepetitionMonitor* monitor);

}  // namespace orv
