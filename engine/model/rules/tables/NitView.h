#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/model/rules/tables/ContentManagementSignalling.h"

namespace orv {

class NitTable;

// What the NIT checks read of one NIT, copied out of the table once: the table hands out one
// entry object and one accessor per descriptor kind at a time, while the checks compare entries,
// descriptors and two NITs with each other in every order. Built from the loops in loop order.

// One entry of a logical_channel_descriptor (0x83).
struct LcnAssignment {
    uint16_t serviceId = 0;
    uint16_t logicalChannelNumber = 0;  // the low 10 bits
};

// One entry of a service_list_descriptor (0x41).
struct ListedService {
    uint16_t serviceId = 0;
    uint8_t serviceType = 0;
};

// One linkage_descriptor (0x4A), reduced to what the references are checked with.
struct LinkageReference {
    uint8_t linkageType = 0;
    uint16_t originalNetworkId = 0;
    uint16_t transportStreamId = 0;
    uint16_t serviceId = 0;
};

// One change of a network_change_notify_descriptor (extension 0x07).
struct NetworkChange {
    uint8_t messageId = 0;
    bool invariantTsPresent = false;
    bool invariantTsReadable = false;  // the two invariant ids lie inside the descriptor
    uint16_t invariantOriginalNetworkId = 0;
    uint16_t invariantTransportStreamId = 0;
};

// One transport stream entry of the NIT.
struct NitEntryView {
    uint16_t transportStreamId = 0;
    uint16_t originalNetworkId = 0;
    // Per satellite_delivery_system_descriptor (0x43): its BCD frequency and symbol_rate read as
    // decimal numbers.
    struct Satellite {
        uint32_t frequency = 0;
        uint32_t symbolRate = 0;
    };
    std::vector<Satellite> satellites;
    bool hasCable = false;        // 0x44
    bool hasTerrestrial = false;  // 0x5A, or the T2 extension descriptor 0x04
    std::vector<std::vector<ListedService>> serviceLists;   // per service_list_descriptor
    std::vector<std::vector<LcnAssignment>> lcnDescriptors; // per logical_channel_descriptor
    // The service_ids of the service_attribute_descriptors (0x86 under 0x0000233A).
    bool hasServiceAttributes = false;
    std::vector<uint16_t> attributedServices;
    std::vector<LinkageReference> linkages;
    ContentManagementSignalling contentManagement;

    // (original_network_id << 16) | transport_stream_id.
    uint32_t key() const { return (uint32_t{originalNetworkId} << 16) | transportStreamId; }
    bool hasDeliverySystem() const { return !satellites.empty() || hasCable || hasTerrestrial; }
    size_t lcnCount() const;
    // Calls visit(assignment) for every LCN entry of the entry, descriptors in order.
    template <class Visit>
    void forEachLcn(Visit&& visit) const
    {
        for (const std::vector<LcnAssignment>& descriptor : lcnDescriptors)
            for (const LcnAssignment& assignment : descriptor)
                visit(assignment);
    }
};

struct NitView {
    uint16_t networkId = 0;
    std::vector<LinkageReference> firstLoopLinkages;
    std::vector<NetworkChange> networkChanges;  // every cell and change, in order
    std::vector<uint8_t> messageIds;            // of every message_descriptor (extension 0x08)
    ContentManagementSignalling contentManagement;
    std::vector<NitEntryView> entries;

    // The first entry with that transport_stream_id whose original_network_id matches; an
    // original_network_id of 0 matches any (the NIT's own look-up). Null when none.
    const NitEntryView* findTransportStream(uint16_t originalNetworkId, uint16_t transportStreamId) const;
    // The first entry with exactly that (original_network_id, transport_stream_id); null when none.
    const NitEntryView* findByKey(uint32_t key) const;

    // Makes the look-ups above answer for the entries as they stand.
    void index();

private:
    std::unordered_map<uint32_t, size_t> byKey_;
    std::unordered_map<uint16_t, size_t> byTransportStream_;
};

// Reads the NIT's loops; the table's iterators are left wherever the reading ends.
NitView readNitView(NitTable& nit);

}  // namespace orv
