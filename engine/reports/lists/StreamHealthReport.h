#pragma once

// The transport stream health check ("STREAMSTATS"): a one-column text report of the scan (stream,
// bit rate, duration, packet size) and one line per measurement of the DVB measurement guidelines
// (ETSI TR 101 290) in their three priorities, then the MPEG-2 conformance counts. A measurement
// that is not 0 is written in its long text and flagged, and raises its finding in the violation
// list, some followed by one finding per PID.

#include <memory>

#include "engine/model/ReportPorts.h"
#include "orvane/Views.h"

namespace orv {

class PcrAnalyser;
class PidStatistics;
class StreamClock;
class TableRepetitionMonitor;
class ViolationSink;

// Sources borrowed, any of them null: without the view or the monitor nothing is written. The
// clock gives the bit rate and the duration, and how long a table that never came was looked for.
std::unique_ptr<ListReport> newStreamHealthReport(SIListView* view, ViolationSink* sink, PcrAnalyser* pcrAnalyser,
                                                  TableRepetitionMonitor* monitor, PidStatistics* pidStatistics,
                                                  const StreamClock* clock);

} // namespace orv
