#pragma once

// The PCR list ("PCR"): one row per PID that carried more than 5 PCRs (one per program when
// programs share the PID), with its interval range, its discontinuities and a comment on its
// timing, and for each row a PCR interval histogram drawn into "PCRHIST" under the row's key
// (program_number x 65536 + PID), so that the caller can open the histogram of a row. Declared PCR
// PIDs that carried too few PCRs follow as red "PCRs not sent" rows.

#include <cstdint>
#include <memory>

#include "engine/model/ReportPorts.h"
#include "orvane/Views.h"

namespace orv {

class PcrAnalyser;

// Views and analyser borrowed, any of them null: without the PCR view nothing at all is written,
// histograms included.
std::unique_ptr<ListReport> newPcrListReport(SIListView* pcrView, SIHistogramView* histogramView,
                                             PcrAnalyser* pcrAnalyser);

// The key of a row and its histogram.
constexpr uint32_t pcrRowKey(uint16_t programNumber, uint16_t pid)
{
    return uint32_t(programNumber) * 65536u + pid;
}

} // namespace orv
