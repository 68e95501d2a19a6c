#pragma once

#include <vector>

#include "engine/model/services/ServiceEntry.h"

namespace orv {

// For each logical channel number, up to 8 distinct service_ids of the services that carry it;
// every service whose non-zero channel holds n > 1 of them gets n - 1 conflicts (1 to 7).
class LcnConflictCounter {
public:
    static constexpr size_t kMaxServiceIds = 8;
    static void run(const std::vector<ServiceEntry*>& services);
};

// The services of network kind 1 or 3 counted per (original_network_id, service_id); every
// service whose pair was counted n > 1 times gets n - 1 duplicates (at most 255), whatever its own
// kind.
class DuplicateServiceCounter {
public:
    static void run(const std::vector<ServiceEntry*>& services);
};

// Gathers the service entries of every transport stream of a network list while it is built, and
// when all are built writes the two cross-service counts into them. Neither count looks at the
// transport_stream_id: a service_id repeated in two transport streams of one original network is
// a duplicate, a channel number used in two networks a conflict. References only: the entries
// must live until finish.
class ServiceCollector {
public:
    // Empties the gathered list.
    void begin() { gathered_.clear(); }
    void addServices(const ServiceEntryList& services);
    // Counts LCN conflicts, then duplicates, over every service gathered, and empties the list.
    void finish();
    size_t countGathered() const { return gathered_.size(); }

private:
    std::vector<ServiceEntry*> gathered_;
};

}  // namespace orv
