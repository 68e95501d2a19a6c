#include "engine/model/rules/descriptors/dvb/CableDeliverySystemDescriptorRule.h"

namespace orv {

namespace {

// In units of 100 Hz: 7 MHz and 1000 MHz.
constexpr uint32_t kLowestFrequency = 70000;
constexpr uint32_t kHighestFrequency = 10000000;

}  // namespace

void CableDeliverySystemDescriptorRule::run(ViolationLog& log)
{
    // The eight BCD digits of the frequency as the accessor reads them, in units of 100 Hz
    // (03 46 00 00 is 346.0000 MHz).
    const uint32_t frequency = descriptor().getFrequency();
    if (frequency < kLowestFrequency || frequency > kHighestFrequency)
        report<kFrequency>(log, loopText(), frequency);
    const uint8_t fecOuter = descriptor().getFecOuter();
    if (fecOuter >= 3)
        report<kFecOuter>(log, descriptorText(), fecOuter);
    const uint8_t modulation = descriptor().getModulation();
    if (modulation >= 6)
        report<kModulation>(log, descriptorText(), modulation);
    const uint8_t fecInner = descriptor().getFecInner();
    if (fecInner == 0 || (fecInner >= 10 && fecInner <= 14))
        report<kFecInner>(log, descriptorText(), fecInner);
    if (length() != 11)
        report<kLength>(log, descriptorText(), length());
}

}  // namespace orv
