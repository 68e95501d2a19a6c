/*
 * Checks the length and the coded fields of the terrestrial delivery descriptor one after another;
 * no check returns early, so one descriptor can give several reports.
 */
#include "engine/model/rules/descriptors/dvb/TerrestrialDeliverySystemDescriptorRule.h"

#include "engine/model/rules/descriptors/dvb/TerrestrialBands.h"

namespace orv {

void TerrestrialDeliverySystemDescriptorRule::run(ViolationLog& log)
{
    // A descriptor too short reads 0 in every field, so it is reported for its length and again
    // for frequency 0, while the other fields pass.
    if (length() != 11)
        report<kLength>(log, descriptorText(), length());
    const uint32_t frequency = descriptor().getCentreFrequency();
    // 47400000 (474 MHz) passes and 90000000 (900 MHz) does not. The cast fits the %d of the row,
    // so 0xFFFFFFFF prints as -1.
    if (frequency == 0 || frequency == 0xFFFFFFFF || !isTerrestrialBandFrequency(frequency))
        report<kFrequency>(log, descriptorText(), static_cast<int32_t>(frequency));
    const uint8_t bandwidth = descriptor().getBandwidth();
    if (bandwidth >= 4)
        report<kBandwidth>(log, descriptorText(), bandwidth);
    const uint8_t constellation = descriptor().getConstellation();
    if (constellation == 3)
        report<kConstellation>(log, descriptorText(), constellation);
    const uint8_t codeRateHp = descriptor().getCodeRateHpStream();
    if (codeRateHp >= 5)
        report<kCodeRateHp>(log, descriptorText(), codeRateHp);
    const uint8_t codeRateLp = descriptor().getCodeRateLpStream();
    if (codeRateLp >= 5)
        report<kCodeRateLp>(log, descriptorText(), codeRateLp);
    const uint8_t transmissionMode = descriptor().getTransmissionMode();
    if (transmissionMode == 3)
        report<kTransmissionMode>(log, descriptorText(), transmissionMode);
}

}  // namespace orv
