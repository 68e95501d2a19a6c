/*
 * Reduces FTA content management descriptors to one state per service, and network ids to a
 * network kind. Each descriptor maps to a state, a run of them to one state, and the service
 * resolver lays the levels over each other from network to service. Its tables are set before
 * resolve, which reads them through borrowed pointers. The network kind is worked out separately
 * and shares no state with this.
 */
#include "engine/model/services/ContentManagement.h"

#include "engine/model/services/ServiceEntry.h"
#include "engine/si/descriptors/DescriptorWalk.h"
#include "engine/si/descriptors/dvb/FTAContentManagementDescriptor.h"
#include "engine/si/registry/DvbRegistry.h"
#include "engine/si/tables/NitTable.h"
#include "engine/si/tables/SdtTable.h"

namespace orv {

namespace {

constexpr int kTagFtaContentManagement = 0x7E;

}  // namespace

uint32_t contentManagementStateOf(const FTAContentManagementDescriptor& descriptor)
{
    // descriptor_length 1: tag, length and the one byte of flags.
    if (descriptor.getWholeLength() != 3)
        return kContentManagementNotPresent;
    const bool doNotScramble = descriptor.getDoNotScramble();
    const bool remoteAccess = descriptor.getControlRemoteAccessOverInternet() != 0;
    if (!doNotScramble)
        return remoteAccess ? kContentManagementManagedCopy : kContentManagementFreeAccessEpn;
    return remoteAccess ? kContentManagementNotPresent : kContentManagementFreeAccessNoEncryption;
}

uint32_t ContentManagementEvaluator::evaluate(DescriptorIterator* descriptors) const
{
    uint32_t state = kContentManagementNotPresent;
    forEachDescriptor<FTAContentManagementDescriptor>(descriptors, DescriptorKind::FTAContentManagement,
                                                      [&](FTAContentManagementDescriptor& descriptor) {
                                                          state = contentManagementStateOf(descriptor);
                                                          // Ends the walk at the first descriptor, even when
                                                          // that one has no state.
                                                          return false;
                                                      });
    return state;
}

uint32_t combinedContentManagementState(DescriptorIterator* descriptors)
{
    uint32_t state = kContentManagementNotPresent;
    forEachDescriptor<FTAContentManagementDescriptor>(descriptors, DescriptorKind::FTAContentManagement,
                                                      [&](FTAContentManagementDescriptor& descriptor) {
                                                          // State 0 never replaces an earlier one: states 3
                                                          // then 0 give 3, while 1 then 2 give 2.
                                                          if (uint32_t own = contentManagementStateOf(descriptor))
                                                              state = own;
                                                          return true;
                                                      });
    return state;
}

// Needed before the resolver is reused: a loop entry left from the previous transport stream would
// still supply the default for the next.
void ServiceContentManagementResolver::reset()
{
    nit_ = nullptr;
    sdt_ = nullptr;
    entry_ = nullptr;
}

void ServiceContentManagementResolver::resolve(const ServiceEntryMap& services)
{
    // Each level overwrites the one before only with a non-zero state. With 1 from the NIT, 0 from
    // the entry and 3 on a service, that service gets 3 and its neighbours without a state get 1.
    uint32_t fallback = kContentManagementNotPresent;
    if (nit_ != nullptr)
        if (uint32_t state = combinedContentManagementState(nit_->getNetworkDescriptorsByTag(kTagFtaContentManagement, -1)))
            fallback = state;
    if (entry_ != nullptr)
        if (uint32_t state = combinedContentManagementState(entry_->getDescriptorsByTag(kTagFtaContentManagement, -1)))
            fallback = state;
    if (sdt_ == nullptr)
        return;
    EntryIterator<SdtService>* loop = sdt_->getServiceLoop();
    while (loop != nullptr && loop->hasNext()) {
        SdtService* service = loop->next();
        if (service == nullptr)
            continue;
        uint32_t state = fallback;
        if (uint32_t own = combinedContentManagementState(service->getDescriptorsByTag(kTagFtaContentManagement, -1)))
            state = own;
        // Services the map does not hold are skipped. Those it holds are written even when the
        // state is 0, which clears an earlier value; the map must hold no null entries.
        auto found = services.find(serviceKey(service->getTransportStreamId(), service->getServiceId()));
        if (found != services.end())
            found->second->setContentManagementState(state);
    }
}

NetworkKindResolver::NetworkKindResolver() : registry_(newDvbRegistry()) {}

// Defined here because unique_ptr needs the complete DvbRegistry type to delete it.
NetworkKindResolver::~NetworkKindResolver() = default;

uint32_t NetworkKindResolver::resolve(const NitTable* nit, const SdtTable* sdt)
{
    uint32_t kind = 0;
    if (nit != nullptr && registry_) {
        switch (registry_->networkIdClass(nit->getNetworkId())) {
        case 1: kind = 1; break;
        case 3: kind = 2; break;
        case 2: kind = 3; break;
        default: break;
        }
    }
    // The SDT is asked only while the NIT has given no kind, so it never overrides one. Without a
    // registry the result stays 0.
    if (kind == 0 && sdt != nullptr && registry_ && registry_->isKnownNetworkId(sdt->getOriginalNetworkId()))
        kind = 1;
    last_ = kind;
    return kind;
}

}  // namespace orv
