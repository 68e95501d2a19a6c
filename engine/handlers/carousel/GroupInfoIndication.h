#pragma once

// The GroupInfoIndication in the private data of a system software update DSI (EN 301 192, TS 102
// 006): the groups of the data carousel with their compatibility and group info, then private data.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/handlers/carousel/CompatibilityDescriptor.h"
#include "engine/handlers/carousel/DsmccDescriptors.h"

namespace orv {

struct GroupRecord {
    uint32_t groupId = 0;
    uint32_t groupSize = 0;
    // The group's compatibilityDescriptor, when it parses.
    std::optional<CompatibilityDescriptor> compatibility;
    // The group info bytes (a descriptor loop whose length is the low 12 bits of GroupInfoLength).
    DsmccDescriptorLoop groupInfo;
};

class GroupInfoIndication {
public:
    // None below 2 bytes.
    static std::optional<GroupInfoIndication> parse(dsmcc::ByteSpan bytes);

    uint16_t getNumberOfGroups() const { return numberOfGroups_; }
    // The groups whose fixed 10 bytes fit, at most NumberOfGroups, each read at its own position.
    const std::vector<GroupRecord>& getGroups() const { return groups_; }
    // The private data after the groups, when its length field and bytes fit; else empty.
    dsmcc::ByteSpan getPrivateData() const { return privateData_; }

private:
    uint16_t numberOfGroups_ = 0;
    std::vector<GroupRecord> groups_;
    dsmcc::ByteSpan privateData_{};
};

}  // namespace orv
