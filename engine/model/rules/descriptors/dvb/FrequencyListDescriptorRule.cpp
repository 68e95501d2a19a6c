/*
 * Walks the list twice, first testing each entry, then copying the frequencies into a member array
 * to look for repeats.
 */
#include "engine/model/rules/descriptors/dvb/FrequencyListDescriptorRule.h"

#include <algorithm>

#include "engine/model/rules/descriptors/dvb/TerrestrialBands.h"

namespace orv {

void FrequencyListDescriptorRule::run(ViolationLog& log)
{
    const int codingType = descriptor().getCodingType();
    restart();
    for (; descriptor().hasEntry(); descriptor().next()) {
        // Inside the loop, so coding type 0 gives one row per entry, and none for an empty list.
        if (codingType == 0)
            report<kCodingType>(log, descriptorText(), 0);
        const uint32_t frequency = descriptor().getCentreFrequency();
        if (!isTerrestrialBandFrequency(frequency))
            report<kFrequency>(log, descriptorText(), static_cast<int32_t>(frequency));
    }
    if (hasDuplicate())
        report<kDuplicate>(log, loopText());
}

bool FrequencyListDescriptorRule::hasDuplicate()
{
    // The count is a member and keeps its value between calls, so it starts again here.
    count_ = 0;
    restart();
    for (; descriptor().hasEntry() && count_ < kMaxFrequencies; descriptor().next())
        frequencies_[count_++] = descriptor().getCentreFrequency();
    const auto* first = frequencies_.begin();
    const auto* last = frequencies_.begin() + count_;
    return std::any_of(first, last, [first, last](uint32_t frequency) {
        // Each frequency counts itself once, so a repeat means at least 2. Zeros may repeat.
        return frequency != 0 && std::count(first, last, frequency) > 1;
    });
}

}  // namespace orv
