/*
 * Checks the subtitling descriptor's length first, then walks its entries for language and type;
 * only an empty descriptor ends the check early.
 */
#include "engine/model/rules/descriptors/dvb/SubtitlingDescriptorRule.h"

namespace orv {

namespace {

constexpr uint8_t kEntrySize = 8;
constexpr uint8_t kStreamContentSubtitles = 0x03;

}  // namespace

void SubtitlingDescriptorRule::run(ViolationLog& log)
{
    // Tested apart because 0 % 8 is 0 and would pass the length check below.
    if (length() == 0) {
        report<kEmpty>(log, descriptorText());
        return;
    }
    // A length of 20 leaves 4 bytes over and is reported, yet the entries are still walked.
    if (length() % kEntrySize != 0)
        report<kLength>(log, descriptorText(), length());
    restart();
    for (; descriptor().hasEntry(); descriptor().next()) {
        char code[3] = {};
        if (!isLanguage(descriptor().getLanguage(code), code))
            report<kLanguage>(log, descriptorText());
        const auto type = static_cast<uint8_t>(descriptor().getSubtitlingType());
        // registry() must not be null here; the class declares kNeedsRegistry.
        if (!registry()->isValidComponentType(kStreamContentSubtitles, type))
            report<kTypeReserved>(log, descriptorText(), type);
        if (registry()->isUserDefinedComponentType(kStreamContentSubtitles, type))
            reportUnscoped<kPrivateUnscoped, kPrivateIllegalSpecifier>(log, descriptorText(), type);
    }
}

}  // namespace orv
