#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orv {

// A table is missing at the end of a capture only when the stream ran the table's repetition
// period after the table became due; a capture that ended sooner has not shown that, and its row
// says what the capture held instead, as information. A capture whose length the stream does not
// give (no PCR, so no rate) is taken as long enough, as the stream health check takes it.

// EIT present/following of the actual and of other transport streams, after its first section.
inline constexpr uint64_t kEitPfActualPeriodMs = 2000;
inline constexpr uint64_t kEitPfOtherPeriodMs = 10000;
// A PMT, after the PAT named its program.
inline constexpr uint64_t kPmtPeriodMs = 500;

// Whether a stream that ran `ranMs` (none: unknown) after a table became due covered its period.
inline bool coversPeriod(std::optional<uint64_t> ranMs, uint64_t periodMs)
{
    return !ranMs || *ranMs >= periodMs;
}

// Seconds of stream as the rows write them: hundredths below a second, tenths from one on,
// trailing zeros left out ("0.05", "0.5", "1.3", "12").
std::string captureSecondsText(uint64_t ms);

}  // namespace orv
