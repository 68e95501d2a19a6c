/*
 * Checks the profile first and the optional type after it; the frame's check() has already made
 * sure of the registry, so it is used here without a test.
 */
#include "engine/model/rules/descriptors/dvb/AACDescriptorRule.h"

namespace orv {

namespace {

constexpr uint8_t kStreamContentAac = 0x06;

}  // namespace

void AACDescriptorRule::run(ViolationLog& log)
{
    const auto profile = static_cast<uint8_t>(descriptor().getProfileAndLevel());
    if (!registry()->isValidMpeg4AudioProfile(profile))
        report<kProfile>(log, descriptorText(), profile);
    // The type is read only if a second byte exists and its flag is set.
    if (length() <= 1 || !descriptor().getAacTypeFlag())
        return;
    const auto type = static_cast<uint8_t>(descriptor().getAacType());
    if (!registry()->isValidComponentType(kStreamContentAac, type))
        report<kTypeReserved>(log, descriptorText(), type);
    // Independent of the test above, so one type can give both rows.
    if (registry()->isUserDefinedComponentType(kStreamContentAac, type))
        reportUnscoped<kTypeUnscoped, kTypeIllegalSpecifier>(log, descriptorText(), type);
}

}  // namespace orv
