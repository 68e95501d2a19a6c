#pragma once

#include "engine/si/descriptors/DescriptorAccessor.h"
#include "engine/si/descriptors/dvb/DvbFieldReads.h"
#include "engine/si/descriptors/dvb/SsuOuiLoop.h"

namespace orv {

// The event linkage of a linkage_descriptor of linkage_type 0x0D: target_event_id,
// target_listed, event_simulcast.
class EventLinkage : public NestedView {
public:
    uint16_t getTargetEventId() const { return static_cast<uint16_t>(at(0, 0, 16)); }
    bool getTargetListed() const { return at(2, 0, 1) != 0; }
    bool getEventSimulcast() const { return at(2, 1, 1) != 0; }

    void aim(std::span<const uint8_t> bytes) { aimView(bytes); }
};

// 0x4A linkage_descriptor (EN 300 468).
class LinkageDescriptor : public DescriptorAccessor {
public:
    explicit LinkageDescriptor(const DescriptorContext* context = nullptr)
        : DescriptorAccessor(DescriptorKind::Linkage, context) {}

    // L >= 9 for these four.
    uint16_t getTransportStreamId() const { return static_cast<uint16_t>(field(9, 16, 16)); }
    uint16_t getOriginalNetworkId() const { return static_cast<uint16_t>(field(9, 32, 16)); }
    uint16_t getServiceId() const { return static_cast<uint16_t>(field(9, 48, 16)); }
    uint8_t getLinkageType() const { return static_cast<uint8_t>(field(9, 64, 8)); }
    // The bytes after linkage_type (L - 9 of them); null and 0 unless L > 9.
    const uint8_t* getPrivateData(uint16_t& length) const { return bytesFrom(9, length); }
    // For linkage_type 0x0D with at least three bytes after linkage_type; else null. Valid until
    // the next call.
    EventLinkage* getEventLinkage();
    // For linkage_type 0x09 with at least three bytes after linkage_type; else null. Valid until
    // the next call.
    SsuLinkageLoop* getSystemSoftwareUpdate();

private:
    // The bytes after linkage_type when the type is `type` and at least three are there.
    bool privateBytesOfType(uint8_t type, std::span<const uint8_t>& run) const;

    EventLinkage eventLinkage_;
    SsuLinkageLoop ssu_;
};

}  // namespace orv
