/*
 * Reads the fixed time-outs, then the taps, whose lengths decide where the user info starts.
 */
#include "engine/handlers/carousel/BiopModuleInfo.h"

namespace orv {

using namespace dsmcc;

std::optional<BiopModuleInfo> BiopModuleInfo::parse(ByteSpan bytes)
{
    if (bytes.size() < kMinimumBytes)
        return std::nullopt;
    BiopModuleInfo info;
    info.moduleTimeOut_ = u32At(bytes, 0);
    info.blockTimeOut_ = u32At(bytes, 4);
    info.minBlockTime_ = u32At(bytes, 8);
    info.tapsCount_ = u8At(bytes, 12);
    uint64_t position = 13;
    for (uint8_t i = 0; i < info.tapsCount_; ++i) {
        const std::optional<DsmccTap> tap = readTap(tailFrom(bytes, position), false);
        // The position stays at the unreadable tap, and its first byte is then taken as the user
        // info length. getTapsCount keeps the claimed count, which may exceed the taps held.
        if (!tap)
            break;
        info.taps_.push_back(*tap);
        position += tap->length();
    }
    if (fitsAt(bytes, position, 1))
        info.userInfo_ = DsmccDescriptorLoop(clampedAt(bytes, position + 1, u8At(bytes, position)));
    return info;
}

}  // namespace orv
