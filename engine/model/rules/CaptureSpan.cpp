/*
 * Picks the EIT repetition period that applies to a service, tells whether the capture ended
 * before it, and formats lengths as seconds.
 */
#include "engine/model/rules/CaptureSpan.h"

#include "engine/model/services/ServiceRecord.h"

namespace orv {

uint64_t eitPeriodMs(const ServiceRecord& service, bool schedule)
{
    return schedule                               ? kEitSchedulePeriodMs
           : service.getSdtSignalling().actual ? kEitPfActualPeriodMs
                                                  : kEitPfOtherPeriodMs;
}

std::optional<uint64_t> eitNotYetDueMs(const ServiceRecord& service, bool schedule)
{
    const SdtSignalling& signalling = service.getSdtSignalling();
    if (coversPeriod(signalling.ranMs, eitPeriodMs(service, schedule)))
        return std::nullopt;
    // Holds a value here, since an unknown length counts as covered: 1500 ms against a period of
    // 2000 returns 1500.
    return signalling.ranMs;
}

std::string captureSecondsText(uint64_t ms)
{
    // Below a second a tenth would hide what a short capture held: 48 ms is "0.04", not "0".
    if (ms > 0 && ms < 10)
        return "0.01";
    const uint64_t unitMs = ms < 1000 ? 10 : 100;
    const uint64_t perSecond = 1000 / unitMs;
    // Cut off, not rounded: 1350 ms gives 13 % 10 = 3, so "1.3".
    const uint64_t fraction = ms / unitMs % perSecond;
    std::string text = std::to_string(ms / 1000);
    if (fraction == 0)
        return text;
    std::string digits = std::to_string(fraction);
    // Restores the leading zero of hundredths: 48 ms gives "4", padded to "04".
    digits.insert(0, (perSecond == 100 ? 2 : 1) - digits.size(), '0');
    while (digits.back() == '0')
        digits.pop_back();
    return text + "." + digits;
}

}  // namespace orv
