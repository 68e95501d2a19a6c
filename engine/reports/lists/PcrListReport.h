#pragma once

// The PCR list ("PCR"): one row per PID that carried more than 5 PCRs (one per program when
// programs share the PID, for the first 64 of them, and a row that counts the others), with its
// interval range, its discontinuities and a comment on its timing, and for each row of a program
// a PCR interval histogram drawn into "PCRHIST" under the row's key
// (program_number x 65536 + PID), so that the caller can open the histogram of a row; a row
// without a histogram says why in its key (orvane/PcrRowKey.h). Declared PCR
// PIDs that carried fewer PCRs follow: with 1 to 5 PCRs a row that says how many the capture held
// (a timing source all the same); with none, a red "PCRs not sent" row once the capture went on
// for the PCR period (100 ms) after a PMT named the PID (or, in a capture the stream clock cannot
// time, only when no PID carried a PCR), else a row that says how long the capture watched it.
// Last, the PID the stream clock times the capture by when no row above is its own (no PMT names it
// and it carried 1 to 5 PCRs), and, when PCR PIDs the PMTs name have clocks that disagree with the
// one that times the capture, a red row that names those programs' clocks and the rate each gives
// the stream, and the one that times it: the list says "No Timing Source Found" only of a capture
// the clock has no time for.

#include <cstdint>
#include <memory>

#include "engine/model/ReportPorts.h"
#include "orvane/PcrRowKey.h"
#include "orvane/Views.h"

namespace orv {

class PcrAnalyser;
class StreamClock;
class TableRepetitionMonitor;

// Views, analyser, monitor and clock borrowed, any of them null: without the PCR view nothing at
// all is written, histograms included; without the clock the capture's length is unknown.
std::unique_ptr<ListReport> newPcrListReport(SIListView* pcrView, SIHistogramView* histogramView,
                                             PcrAnalyser* pcrAnalyser, TableRepetitionMonitor* monitor,
                                             const StreamClock* clock);

} // namespace orv
