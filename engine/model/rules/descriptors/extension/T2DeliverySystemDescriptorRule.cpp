/*
 * Sorts descriptors by length before reading any field: under 4 bytes gives the length row alone,
 * exactly 4 gives nothing, and longer ones have four fields tested independently.
 */
#include "engine/model/rules/descriptors/extension/T2DeliverySystemDescriptorRule.h"

namespace orv {

void T2DeliverySystemDescriptorRule::run(ViolationLog& log)
{
    if (length() < 4) {
        report<kLength>(log, descriptorText(), length());
        return;
    }
    // Only plp_id and T2_system_id: nothing more to check.
    if (length() == 4)
        return;
    // A length of 5 also gets here; fields it does not reach read 0, which passes all four tests.
    const uint8_t sisoMiso = descriptor().getSisoMiso();
    if (sisoMiso >= 2)
        report<kSisoMiso>(log, descriptorText(), sisoMiso);
    const uint8_t bandwidth = descriptor().getBandwidth();
    if (bandwidth >= 6)
        report<kBandwidth>(log, descriptorText(), bandwidth);
    const uint8_t guardInterval = descriptor().getGuardInterval();
    // Only 7 is reported; 6 passes here, unlike in the bandwidth test.
    if (guardInterval == 7)
        report<kGuardInterval>(log, descriptorText(), guardInterval);
    const uint8_t transmissionMode = descriptor().getTransmissionMode();
    if (transmissionMode >= 6)
        report<kTransmissionMode>(log, descriptorText(), transmissionMode);
}

}  // namespace orv
