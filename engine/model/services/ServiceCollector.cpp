/*
 * Compares the gathered services with one another and writes conflict and duplicate counts into
 * them. Both counters tally the whole list before a second loop writes, since no count is final
 * until the last service is seen. Services without a conflict or duplicate are not written to and
 * keep the value they had.
 */
#include "engine/model/services/ServiceCollector.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace orv {

void LcnConflictCounter::run(const std::vector<ServiceEntry*>& services)
{
    struct Channel {
        size_t count = 0;
        std::array<uint16_t, kMaxServiceIds> serviceIds{};
    };
    std::unordered_map<uint16_t, Channel> channels;
    for (const ServiceEntry* service : services) {
        Channel& channel = channels[service->getLogicalChannel()];
        // Search only the filled slots: the zero-filled rest would pass for a known service_id 0.
        const auto known = channel.serviceIds.begin() + static_cast<std::ptrdiff_t>(channel.count);
        if (std::find(channel.serviceIds.begin(), known, service->getServiceId()) == known &&
            channel.count < kMaxServiceIds)
            channel.serviceIds[channel.count++] = service->getServiceId();
    }
    for (ServiceEntry* service : services) {
        if (service->getLogicalChannel() == 0)
            continue;
        // Service_ids 1, 1 and 2 on one channel make two distinct ids, so all three services get 1
        // conflict.
        const Channel& channel = channels[service->getLogicalChannel()];
        if (channel.count > 1)
            service->setLcnConflictCount(static_cast<uint8_t>(channel.count - 1));
    }
}

void DuplicateServiceCounter::run(const std::vector<ServiceEntry*>& services)
{
    // original_network_id -> service_id -> services of kind 1 or 3 counted.
    std::unordered_map<uint16_t, std::unordered_map<uint16_t, uint32_t>> networks;
    for (const ServiceEntry* service : services) {
        auto& group = networks[service->getOriginalNetworkId()];
        if (service->isNetworkKind1() || service->isNetworkKind3())
            ++group[service->getServiceId()];
    }
    for (ServiceEntry* service : services) {
        const auto& group = networks[service->getOriginalNetworkId()];
        auto found = group.find(service->getServiceId());
        // Capped before narrowing: 257 services counted give 256, which would become 0 in a
        // uint8_t.
        if (found != group.end() && found->second > 1)
            service->setDuplicateCount(static_cast<uint8_t>(std::min<uint32_t>(found->second - 1, 255)));
    }
}

void ServiceCollector::addServices(const ServiceEntryList& services)
{
    for (const auto& service : services)
        if (service)
            gathered_.push_back(service.get());
}

void ServiceCollector::finish()
{
    LcnConflictCounter::run(gathered_);
    DuplicateServiceCounter::run(gathered_);
    // Drops the borrowed pointers, so the entries may go once this returns.
    gathered_.clear();
}

}  // namespace orv
