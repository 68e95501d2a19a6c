#pragma once

// The key the engine gives each row of the PCR list ("PCR") through SIListViewItem::setUniqueKey.
// A row that has a PCR interval histogram has the key of its chart in "PCRHIST":
// program_number x 65536 + PCR PID. A row without one says why in its key, so that a caller can
// say why from the row itself, whatever its texts: a PID is below 0x2000, so bits 13 to 15 of a
// chart's key are 0, and those of a row without a chart hold the reason (PcrRowReason); bits 0 to
// 12 hold the row's PID (0 for a row of no one PID), and bits 16 to 31 the PCRs its PID carried
// when it carried too few for a chart.

#include <cstdint>

namespace orv {

// Why a row of the PCR list has no histogram.
enum class PcrRowReason : uint32_t {
    Histogram = 0,      // none: the row's chart has the row's key
    NoPcrs = 1,         // its PID carried no PCR ("PCRs not sent", "No Timing Source Found")
    TooFewPcrs = 2,     // 1 to 5 PCRs, too few for a chart (pcrRowPcrCount says how many)
    CannotBeTimed = 3,  // no step from one of its PCRs to the next is a clock's: no interval to chart
    ComparesClocks = 4, // it compares the clocks of the PCR PIDs it names ("PCR clocks disagree")
    SharedAbove = 5,    // programs sharing the PCR PID of the rows above, counted in one row
};

inline constexpr uint32_t kPcrRowReasonShift = 13;
inline constexpr uint32_t kPcrRowPidMask = 0x1FFF;

// The key of a row and of its chart.
constexpr uint32_t pcrRowKey(uint16_t programNumber, uint16_t pid)
{
    return uint32_t(programNumber) * 65536u + (pid & kPcrRowPidMask);
}

// The key of a row without a chart: why, its PID, and for TooFewPcrs how many PCRs it carried.
constexpr uint32_t pcrRowKey(PcrRowReason reason, uint16_t pid, uint16_t pcrCount = 0)
{
    return uint32_t(pcrCount) << 16 | uint32_t(reason) << kPcrRowReasonShift | (pid & kPcrRowPidMask);
}

// Why the row of that key has no chart (Histogram: it has one, under that key). A value past the
// reasons above comes from no engine of this interface.
constexpr PcrRowReason pcrRowReason(uint32_t key)
{
    return PcrRowReason(key >> kPcrRowReasonShift & 7u);
}

// The PCRs the PID of a TooFewPcrs row carried.
constexpr uint16_t pcrRowPcrCount(uint32_t key)
{
    return uint16_t(key >> 16);
}

}  // namespace orv
