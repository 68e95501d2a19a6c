#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orv {

class DescriptorIterator;

// The model's copy of one linkage_descriptor (0x4A): of a network (NIT first loop), a bouquet
// (BAT first loop), a service (SDT service loop) or an EIT event. Only an event linkage
// (linkage_type 0x0D) of an event carries target_event_id, target_listed and event_simulcast;
// every other linkage has them 0.
class LinkageInfo {
public:
    static constexpr uint8_t kEventLinkage = 0x0D;

    LinkageInfo(uint8_t linkageType, uint16_t originalNetworkId, uint16_t transportStreamId, uint16_t serviceId,
                uint16_t targetEventId = 0, bool targetListed = false, bool eventSimulcast = false)
        : originalNetworkId_(originalNetworkId),
          transportStreamId_(transportStreamId),
          serviceId_(serviceId),
          targetEventId_(targetEventId),
          linkageType_(linkageType),
          targetListed_(targetListed),
          eventSimulcast_(eventSimulcast)
    {
    }

    uint8_t getLinkageType() const { return linkageType_; }
    uint16_t getOriginalNetworkId() const { return originalNetworkId_; }
    uint16_t getTransportStreamId() const { return transportStreamId_; }
    uint16_t getServiceId() const { return serviceId_; }
    uint16_t getTargetEventId() const { return targetEventId_; }
    bool isTargetListed() const { return targetListed_; }
    bool isEventSimulcast() const { return eventSimulcast_; }

private:
    uint16_t originalNetworkId_;
    uint16_t transportStreamId_;
    uint16_t serviceId_;
    uint16_t targetEventId_;
    uint8_t linkageType_;
    bool targetListed_;
    bool eventSimulcast_;
};

// A service's linkage, as the service entries keep it: the same record, its event fields 0.
using LinkageRecord = LinkageInfo;

// Linkages a network, a bouquet or a service keeps (the first ones of its loop), and an event.
inline constexpr size_t kMaxLinkages = 63;
inline constexpr size_t kMaxEventLinkages = 127;

// Appends one LinkageInfo per linkage_descriptor of `descriptors` (an iterator over tag 0x4A), in
// loop order, while `linkages` holds fewer than `maxLinkages`; the rest are dropped. With
// withEventFields, an event linkage (0x0D) that carries its three fields has them copied.
void collectLinkages(DescriptorIterator* descriptors, std::vector<LinkageInfo>& linkages, size_t maxLinkages,
                     bool withEventFields);

}  // namespace orv
