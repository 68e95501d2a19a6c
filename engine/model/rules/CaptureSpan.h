#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orv {

class ServiceRecord;

// A table is missing at the end of a capture only when the stream ran the table's repetition
// period after the table became due; a capture that ended sooner has not shown that, and its row
// says what the capture held instead, as information. A capture whose length the stream does not
// give (no PCR, so no rate) is taken as long enough, as the stream health check takes it.

// EIT present/following of the actual and of other transport streams, after its first section.
inline constexpr uint64_t kEitPfActualPeriodMs = 2000;
inline constexpr uint64_t kEitPfOtherPeriodMs = 10000;
// A PMT, after the PAT named its program.
inline constexpr uint64_t kPmtPeriodMs = 500;
// The EIT schedule a service's SDT entry promises, after the SDT described the service. 10 s is
// the quickest cycle the DVB SI guidelines recommend for any part of a schedule, and only for its
// first days (later days, and on terrestrial networks other transport streams, come more slowly):
// a capture shorter than that may have missed every schedule section of a service however well
// the stream keeps to its cycle.
inline constexpr uint64_t kEitSchedulePeriodMs = 10000;

// Whether a stream that ran `ranMs` (none: unknown) after a table became due covered its period.
inline bool coversPeriod(std::optional<uint64_t> ranMs, uint64_t periodMs)
{
    return !ranMs || *ranMs >= periodMs;
}

// The milliseconds the capture ran after an SDT first described the service, when that is less
// than the repetition period of the EIT its SDT entry promises (the schedule, or present/following
// of the actual or of another transport stream): that EIT was not due yet. None when the capture
// covered the period, or its length is not known.
std::optional<uint64_t> eitNotYetDueMs(const ServiceRecord& service, bool schedule);

// Seconds of stream as the rows write them: hundredths below hundredthsBelowMs (a second, unless
// said otherwise), tenths from there on, trailing zeros left out ("0.05", "0.5", "1.3", "12").
std::string captureSecondsText(uint64_t ms, uint64_t hundredthsBelowMs = 1000);

}  // namespace orv
