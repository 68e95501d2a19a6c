/*
 * Looks the id up in the registry and, for MHEG-5 only, walks the application types in the
 * selector.
 */
#include "engine/model/rules/descriptors/dvb/DataBroadcastIdDescriptorRule.h"

namespace orv {

namespace {

constexpr uint16_t kMheg5 = 0x0106;

// The application_type_code values of the UK MHEG-5 profile.
constexpr bool isMhegApplicationType(uint16_t type) { return type == 0x0000 || type == 0x0101 || type == 0x0505; }

}  // namespace

void DataBroadcastIdDescriptorRule::run(ViolationLog& log)
{
    const uint16_t dataBroadcastId = descriptor().getDataBroadcastId();
    // An id the registry doesn't know gets its row and no look at the selector. Without a registry
    // this test is passed over, and the MHEG-5 branch can still run.
    if (registry() != nullptr && !registry()->isKnownDataBroadcastId(dataBroadcastId)) {
        report<kReservedId>(log, descriptorText(), dataBroadcastId);
    } else if (dataBroadcastId == kMheg5) {
        if (MhegBootLoop* applications = descriptor().getMhegBoot()) {
            for (; applications->hasEntry(); applications->next()) {
                const uint16_t type = applications->getApplicationTypeCode();
                if (!isMhegApplicationType(type))
                    report<kApplicationType>(log, descriptorText(), type);
            }
        }
    }
    // Stands apart from the id checks, so it adds to their rows.
    if (length() < 2)
        report<kLength>(log, descriptorText(), length());
}

}  // namespace orv
