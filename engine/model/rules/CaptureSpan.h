#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orv {

class ServiceRecord;

// A table is missing at the end of a capture only when the stream ran the table's repetition
// period after the table became due; a capture that ended sooner has not shown that, and its row
// says what the capture held instead, as information. The stream clock gives the lengths; a
// capture it cannot time (no PCR PID with two PCRs) has no known length.

// The transport level, from the start of the capture (the DVB measurement guidelines' repetition
// periods): the PAT, and the CAT of a stream that carries scrambled packets, 0.5 s; the NIT
// actual 10 s; the TDT 30 s. A PCR PID, after a PMT named it: 100 ms.
inline constexpr uint64_t kPatPeriodMs = 500;
inline constexpr uint64_t kCatPeriodMs = 500;
inline constexpr uint64_t kNitPeriodMs = 10000;
inline constexpr uint64_t kTdtPeriodMs = 30000;
inline constexpr uint64_t kPcrPeriodMs = 100;
// An EMM or ECM PID, from the start of the capture: a CA system puts the ECM of each crypto period
// on air before its key is used and repeats it all through the period (DVB SimulCrypt's ECM
// generators are given the crypto period and a repetition period; crypto periods of about 10 s are
// the common choice, ECM repetition well inside that), and EMM streams cycle their entitlements
// continuously. A capture shorter than one such period may hold no section of a CA PID the stream
// keeps supplied.
inline constexpr uint64_t kCaCyclePeriodMs = 10000;
// A PID the PSI references that carried no packet (the health check's PID_error), from the start of
// the capture. The referenced PIDs include the CA PIDs above, the sparsest streams a multiplex keeps
// supplied without a break, so a capture shorter than their cycle cannot show that any referenced
// PID is missing.
inline constexpr uint64_t kPidPeriodMs = kCaCyclePeriodMs;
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

// What a stream that ran `ranMs` (none: unknown) after a table became due showed of its period.
enum class PeriodCoverage {
    Covered,  // it ran the whole period: a table that did not come is missing
    Short,    // it ended sooner
    Unknown,  // its length is not known
};
inline PeriodCoverage periodCoverage(std::optional<uint64_t> ranMs, uint64_t periodMs)
{
    if (!ranMs)
        return PeriodCoverage::Unknown;
    return *ranMs >= periodMs ? PeriodCoverage::Covered : PeriodCoverage::Short;
}

// Whether the stream covered the period, for the checks of a table a service or program is
// promised (the EIT of an SDT entry, the PMT of a PAT entry): a capture of unknown length is taken
// as long enough for them. The stream's own measurements of the transport level (the stream
// health check, the CA PIDs) and the section a present/following table lacks claim an absence
// only where the length shows it.
inline bool coversPeriod(std::optional<uint64_t> ranMs, uint64_t periodMs)
{
    return periodCoverage(ranMs, periodMs) != PeriodCoverage::Short;
}

// The repetition period of the EIT a service's SDT entry promises: the schedule, or
// present/following of the actual or of another transport stream.
uint64_t eitPeriodMs(const ServiceRecord& service, bool schedule);

// The milliseconds the capture ran after an SDT first described the service, when that is less
// than the repetition period of the EIT its SDT entry promises (the schedule, or present/following
// of the actual or of another transport stream): that EIT was not due yet. None when the capture
// covered the period, or its length is not known.
std::optional<uint64_t> eitNotYetDueMs(const ServiceRecord& service, bool schedule);

// Seconds of stream as every row and finding writes them: hundredths below a second, tenths from
// there on, trailing zeros left out ("0.05", "0.5", "1.3", "12"); a length above 0 is never "0"
// (at least "0.01").
std::string captureSecondsText(uint64_t ms);

}  // namespace orv
