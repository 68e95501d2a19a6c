/*
 * Walks the rating entries and checks each one's rating and country code independently, so one
 * entry can give two reports.
 */
#include "engine/model/rules/descriptors/dvb/ParentalRatingDescriptorRule.h"

namespace orv {

namespace {

constexpr uint8_t kFirstPrivateRating = 0x10;

}  // namespace

void ParentalRatingDescriptorRule::run(ViolationLog& log)
{
    restart();
    for (; descriptor().hasEntry(); descriptor().next()) {
        const uint8_t rating = descriptor().getRating();
        if (rating == 0)
            report<kUndefined>(log, descriptorText(), 0);
        // With no registry the scope is not looked at: rating 0x10 is reported only with a
        // registry and an omitted specifier.
        if (rating >= kFirstPrivateRating && registry() != nullptr && scope() == SpecifierScope::Omitted)
            report<kPrivateUnscoped>(log, descriptorText(), rating);
        char country[3] = {};
        if (!isCountry(descriptor().getCountry(country), country))
            report<kCountry>(log, descriptorText());
    }
}

}  // namespace orv
