/*
 * Reports a format ID of 0x80 or above only while the specifier scope is Omitted; in other scopes
 * it passes.
 */
#include "engine/model/rules/descriptors/mpeg/CarouselIdDescriptorRule.h"

namespace orv {

namespace {

constexpr uint8_t kFirstPrivateFormat = 0x80;

}  // namespace

void CarouselIdDescriptorRule::run(ViolationLog& log)
{
    uint16_t formatLength = 0;
    // Only the null result matters here; the length is not used.
    if (descriptor().getFormatBytes(formatLength) == nullptr)
        return;
    if (descriptor().getFormatId() >= kFirstPrivateFormat && scope() == SpecifierScope::Omitted)
        report<kPrivateFormatUnscoped>(log, loopText());
}

}  // namespace orv
