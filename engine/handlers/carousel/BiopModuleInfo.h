#pragma once

// The BIOP ModuleInfo of an object-carousel module (TR 101 202): time-outs, the taps on which the
// module is delivered and the user info descriptors (where a compressed_module_descriptor says that
// the module is zlib-compressed).

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/handlers/carousel/DsmccDescriptors.h"
#include "engine/handlers/carousel/DsmccTap.h"

namespace orv {

class BiopModuleInfo {
public:
    static constexpr uint32_t kMinimumBytes = 14;

    // None below 14 bytes.
    static std::optional<BiopModuleInfo> parse(dsmcc::ByteSpan bytes);

    uint32_t getModuleTimeOut() const { return moduleTimeOut_; }
    uint32_t getBlockTimeOut() const { return blockTimeOut_; }
    uint32_t getMinBlockTime() const { return minBlockTime_; }
    uint8_t getTapsCount() const { return tapsCount_; }
    // The taps whose 7 fixed bytes fit, at most taps_count; a tap that does not fit ends them.
    const std::vector<DsmccTap>& getTaps() const { return taps_; }
    // The user info right after the taps that were read, cut to the bytes that remain.
    const DsmccDescriptorLoop& getUserInfoDescriptors() const { return userInfo_; }

private:
    uint32_t moduleTimeOut_ = 0;
    uint32_t blockTimeOut_ = 0;
    uint32_t minBlockTime_ = 0;
    uint8_t tapsCount_ = 0;
    std::vector<DsmccTap> taps_;
    DsmccDescriptorLoop userInfo_;
};

}  // namespace orv
