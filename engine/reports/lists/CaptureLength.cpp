#include "engine/reports/lists/CaptureLength.h"

#include "engine/model/timing/PcrAnalyser.h"
#include "engine/model/timing/TableRepetitionMonitor.h"

namespace orv {

CaptureLength::CaptureLength(PcrAnalyser* pcrAnalyser, TableRepetitionMonitor* monitor)
{
    if (pcrAnalyser == nullptr || monitor == nullptr)
        return;
    byteRate_ = pcrAnalyser->getStreamByteRate();
    bytesScanned_ = monitor->getStreamBytesScanned();
}

std::optional<uint64_t> CaptureLength::totalMs() const
{
    if (byteRate_ == 0)
        return std::nullopt;
    return static_cast<uint64_t>((unsigned __int128)bytesScanned_ * 1000 / byteRate_);
}

std::string captureSeconds(uint64_t ms)
{
    const uint64_t tenths = ms / 100;
    return tenths % 10 == 0 ? std::to_string(tenths / 10)
                            : std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

} // namespace orv
