#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace orv {

class DescriptorIterator;
class DvbRegistry;
class FTAContentManagementDescriptor;
class NitTable;
class SdtTable;
class ServiceEntry;
class TransportStreamEntry;

// What FTA_content_management_descriptors (0x7E) say of a network, a transport stream, a service
// or an event.
enum ContentManagementState : uint32_t {
    kContentManagementNotPresent = 0,  // also a descriptor whose combination has no state
    kContentManagementFreeAccessEpn = 1,
    kContentManagementFreeAccessNoEncryption = 2,
    kContentManagementManagedCopy = 3,
};

// The state of one descriptor: do_not_scramble 0 and control_remote_access_over_internet 0 give
// free access EPN, 1 and 0 free access without encryption, 0 and above 0 managed copy; 1 and above
// 0 has no state (0). A descriptor that does not carry the two fields (descriptor_length other than
// 1) has no state either.
uint32_t contentManagementStateOf(const FTAContentManagementDescriptor& descriptor);

// The state of the first descriptor of a run (0x7E descriptors of one loop); 0 when the run is
// missing, empty, or its first descriptor has no state.
class ContentManagementEvaluator {
public:
    uint32_t evaluate(DescriptorIterator* descriptors) const;
};

// The state a run of 0x7E descriptors adds up to: the last descriptor that has a state wins (0
// when none has).
uint32_t combinedContentManagementState(DescriptorIterator* descriptors);

// The service map of one transport stream's build: key (transport_stream_id << 16) | service_id.
using ServiceEntryMap = std::unordered_map<uint32_t, ServiceEntry*>;

inline uint32_t serviceKey(uint16_t transportStreamId, uint16_t serviceId)
{
    return (uint32_t{transportStreamId} << 16) | serviceId;
}

// Works out the content management state of every service of one transport stream: the NIT's
// network descriptors give the default, the transport stream's loop entry overrides it, and a
// service's own descriptors in the SDT override both (each level by its combined state).
// References only; the tables must outlive resolve.
class ServiceContentManagementResolver {
public:
    // Forgets the NIT, the SDT and the loop entry.
    void reset();
    void setSdt(SdtTable* sdt) { sdt_ = sdt; }
    void setNit(NitTable* nit) { nit_ = nit; }
    void setTransportStreamEntry(TransportStreamEntry* entry) { entry_ = entry; }
    // Writes the state of every SDT service that the map holds (ServiceEntry
    // setContentManagementState). Nothing without an SDT.
    void resolve(const ServiceEntryMap& services);

private:
    NitTable* nit_ = nullptr;
    SdtTable* sdt_ = nullptr;
    TransportStreamEntry* entry_ = nullptr;
};

// The kind of network the services of one build belong to, from the network_id class of the NIT
// (DvbRegistry): class 1 gives kind 1, class 3 kind 2, class 2 kind 3; without a NIT, or for
// class 0, an SDT whose original_network_id is a known one gives kind 1; otherwise 0 (unknown).
class NetworkKindResolver {
public:
    NetworkKindResolver();
    ~NetworkKindResolver();
    NetworkKindResolver(const NetworkKindResolver&) = delete;
    NetworkKindResolver& operator=(const NetworkKindResolver&) = delete;

    uint32_t resolve(const NitTable* nit, const SdtTable* sdt);
    uint32_t lastResult() const { return last_; }

private:
    std::unique_ptr<DvbRegistry> registry_;
    uint32_t last_ = 0;
};

// Under which private_data_specifier the logical channel descriptors of an original network are
// read: 0x233A (UK DTT) for original_network_id 0x233A, where only that specifier's descriptors
// count; 0 otherwise (every specifier the receiver profile knows).
class LcnSpecifierPolicy {
public:
    static constexpr uint32_t kUkDtt = 0x233A;
    uint32_t specifierFor(uint16_t originalNetworkId) const { return originalNetworkId == kUkDtt ? kUkDtt : 0; }
};

}  // namespace orv
