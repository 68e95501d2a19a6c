#pragma once

// Stream clocks for tests: one that runs at a steady rate, and one fed PCR by PCR.

#include <cstdint>

#include "engine/core/common/StreamClock.h"

namespace orv::test {

// A clock at a steady rate of bytesPerSecond (a multiple of 25) from position 0, routed to
// routedBytes: two PCRs of PID 0x1FFE 40 ms apart time it. A clock never given PCRs has no time.
inline void runClock(StreamClock& clock, uint64_t bytesPerSecond, uint64_t routedBytes = 0)
{
    clock.reset();
    clock.onPcr(0, 0x1FFE, 0, false);
    clock.onPcr(bytesPerSecond / 25, 0x1FFE, 40 * StreamClock::kTicksPerMs, false);
    clock.setPosition(routedBytes);
}

}  // namespace orv::test
