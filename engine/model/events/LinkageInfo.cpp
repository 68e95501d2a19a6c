/*
 * Turns the linkage descriptors of one loop into LinkageInfo records appended to the caller's
 * vector.
 */
#include "engine/model/events/LinkageInfo.h"

#include "engine/si/descriptors/DescriptorWalk.h"
#include "engine/si/descriptors/dvb/LinkageDescriptor.h"

namespace orv {

void collectLinkages(DescriptorIterator* descriptors, std::vector<LinkageInfo>& linkages, size_t maxLinkages,
                     bool withEventFields)
{
    forEachDescriptor<LinkageDescriptor>(descriptors, DescriptorKind::Linkage, [&](LinkageDescriptor& linkage) {
        // The limit counts what the vector already holds, so several loops appended to one vector
        // share it.
        if (linkages.size() >= maxLinkages)
            return false;
        const uint8_t type = linkage.getLinkageType();
        // Stays null for other linkage types, without withEventFields, or when getEventLinkage
        // gives none; the record is then still added, with the constructor's defaults of 0 for the
        // event fields.
        EventLinkage* event = nullptr;
        if (withEventFields && type == LinkageInfo::kEventLinkage)
            event = linkage.getEventLinkage();
        if (event != nullptr)
            linkages.emplace_back(type, linkage.getOriginalNetworkId(), linkage.getTransportStreamId(),
                                  linkage.getServiceId(), event->getTargetEventId(), event->getTargetListed(),
                                  event->getEventSimulcast());
        else
            linkages.emplace_back(type, linkage.getOriginalNetworkId(), linkage.getTransportStreamId(),
                                  linkage.getServiceId());
        return true;
    });
}

}  // namespace orv
