#pragma once

// The ServiceGatewayInfo in the private data of an object carousel's DSI (TR 101 202): the IOR of
// the service gateway (the carousel's root directory), download taps, service contexts and user
// info. The ServiceGatewayResolver reads it for each new DSI: the object tree learns which object
// is the root, the PIDs of the gateway's taps are asked for, and the sink records it.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/handlers/carousel/BiopIor.h"

namespace orv {

class CarouselObjectTree;
class CarouselOutputSink;
class TapRequester;

class ServiceGatewayInfo {
public:
    static constexpr uint32_t kMinimumBytes = 14;

    // 0, or -1 when the bytes are not a ServiceGatewayInfo: fewer than 14, or a user info that
    // does not fit.
    int parse(dsmcc::ByteSpan bytes);

    const BiopIor& getIor() const { return ior_; }
    // downloadTaps_count entries, each from its 17-byte slot when the slot lies inside the data.
    std::vector<std::optional<DsmccTap>> getDownloadTaps() const;
    // The service contexts (all of them, as bytes); empty when there are none or they do not fit.
    dsmcc::ByteSpan getServiceContextList() const { return serviceContexts_; }
    dsmcc::ByteSpan getUserInfo() const { return userInfo_; }
    uint32_t getLength() const { return uint32_t(bytes_.size()); }

private:
    dsmcc::ByteSpan bytes_{};
    BiopIor ior_;
    uint8_t downloadTapsCount_ = 0;
    uint64_t downloadTapsStart_ = 0;
    dsmcc::ByteSpan serviceContexts_{};
    dsmcc::ByteSpan userInfo_{};
};

class ServiceGatewayResolver {
public:
    ServiceGatewayResolver(bool isOad, CarouselObjectTree* tree, TapRequester* requester, CarouselOutputSink* sink)
        : isOad_(isOad), tree_(tree), requester_(requester), sink_(sink)
    {
    }

    // The DSI's private data: 0 when it is a ServiceGatewayInfo (kept for process), else -1.
    int parse(dsmcc::ByteSpan privateData);
    // With the IOR's first profile: its ObjectLocation names the root, every tap of its
    // ConnBinder is asked for, and the sink records the ServiceGatewayInfo.
    void process();

private:
    bool isOad_;
    CarouselObjectTree* tree_;
    TapRequester* requester_;
    CarouselOutputSink* sink_;
    ServiceGatewayInfo info_;
    bool parsed_ = false;
};

}  // namespace orv
