#pragma once

// Waiting times of the section and PES filters (see runtime/Timing.h for how tests shorten them).

#include "engine/core/runtime/Timing.h"

#include <atomic>
#include <chrono>
#include <cstdint>

namespace orv::timing {

// A consumer's message queue is full: the dispatch thread looks again this often (it is woken
// earlier when the filter is stopped).
inline TimingSetting filterQueueFullPoll{2};

// A consumer that took nothing from its filter (or from its queue) for this long is taken as
// stuck: the section or PES packet waiting for room is dropped and counted, and later ones are
// dropped at once until the consumer reads again, so one stuck consumer cannot hold up the engine
// for ever. Unlike the other waits it does not follow the global scale: a shortened limit would
// make a consumer that is merely slow (a sanitizer build, a busy machine) look stuck and lose
// sections. Tests that want it short set it themselves.
class FilterStallLimit {
public:
    static constexpr std::chrono::milliseconds kDefault{30000};

    std::chrono::milliseconds duration() const { return std::chrono::milliseconds(ms_.load(std::memory_order_relaxed)); }
    void set(std::chrono::milliseconds value) { ms_.store(value.count(), std::memory_order_relaxed); }
    void restore() { ms_.store(kDefault.count(), std::memory_order_relaxed); }

private:
    std::atomic<int64_t> ms_{kDefault.count()};
};
inline FilterStallLimit filterStallLimit;

} // namespace orv::timing
