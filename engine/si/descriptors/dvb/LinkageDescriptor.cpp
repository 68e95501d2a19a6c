/*
 * Gives typed views of the bytes after linkage_type. Both getters share one check of type and
 * length, then aim a member view at those bytes and return its address, so the caller must not
 * delete it.
 */
#include "engine/si/descriptors/dvb/LinkageDescriptor.h"

namespace orv {

namespace {
constexpr uint8_t kLinkageSystemSoftwareUpdate = 0x09;
constexpr uint8_t kLinkageEvent = 0x0D;
}  // namespace

bool LinkageDescriptor::privateBytesOfType(uint8_t type, std::span<const uint8_t>& run) const
{
    // Nine bytes through linkage_type, plus the three that EventLinkage reads.
    if (wholeLength() < 12 || getLinkageType() != type)
        return false;
    run = readerAt(9).remainingBytes();
    return true;
}

EventLinkage* LinkageDescriptor::getEventLinkage()
{
    std::span<const uint8_t> run;
    if (!privateBytesOfType(kLinkageEvent, run))
        return nullptr;
    eventLinkage_.aim(run);
    return &eventLinkage_;
}

SsuLinkageLoop* LinkageDescriptor::getSystemSoftwareUpdate()
{
    std::span<const uint8_t> run;
    if (!privateBytesOfType(kLinkageSystemSoftwareUpdate, run))
        return nullptr;
    ssu_.aim(run);
    return &ssu_;
}

}  // namespace orv
