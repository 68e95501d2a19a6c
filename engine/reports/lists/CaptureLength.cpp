/*
 * Turns the bytes scanned and a measured byte rate, both copied at construction, into
 * milliseconds.
 */
#include "engine/reports/lists/CaptureLength.h"

#include "engine/model/rules/CaptureSpan.h"
#include "engine/model/timing/PcrAnalyser.h"
#include "engine/model/timing/TableRepetitionMonitor.h"

namespace orv {

CaptureLength::CaptureLength(PcrAnalyser* pcrAnalyser, TableRepetitionMonitor* monitor)
{
    // With either source missing both fields stay 0, and the zero rate makes msFrom return none.
    if (pcrAnalyser == nullptr || monitor == nullptr)
        return;
    byteRate_ = pcrAnalyser->getStreamByteRate();
    bytesScanned_ = monitor->getStreamBytesScanned();
}

std::optional<uint64_t> CaptureLength::msFrom(uint64_t position) const
{
    if (byteRate_ == 0)
        return std::nullopt;
    const uint64_t bytes = bytesScanned_ > position ? bytesScanned_ - position : 0;
    // Widened to 128 bits so the product cannot overflow; 650000 bytes at 500000 bytes per second
    // give 1300.
    return static_cast<uint64_t>((unsigned __int128)bytes * 1000 / byteRate_);
}

std::string captureSeconds(uint64_t ms)
{
    // A capture this short is still some hundredths long, never "0".
    if (ms > 0 && ms < 10)
        return "0.01";
    return captureSecondsText(ms, 100);
}

} // namespace orv
