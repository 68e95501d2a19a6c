#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace orv {

// The queue on which the scan driver waits for the scan runner: type 0 the scan started, type 1 the
// scan ended. One per scan; at most 64 events pending.
class ScanEventQueue {
public:
    static constexpr int32_t kStarted = 0;
    static constexpr int32_t kEnded = 1;
    static constexpr int kCapacity = 64;

    struct Event {
        int32_t type = 0;
        int32_t a = 0;
        int32_t b = 0;
        int32_t c = 0;
        int32_t getType() const { return type; }
        int32_t getA() const { return a; }
        int32_t getB() const { return b; }
    };

    // 0, or -1 when 64 events are pending (the event is dropped). Wakes a waiting reader.
    int post(int32_t a, int32_t b, int32_t c, int32_t type);
    // The oldest event, waiting while none is pending until a post or a clear (the timeout is not
    // used); null when woken by a clear. The event stays valid until the next take.
    const Event* waitNext(int32_t timeoutMs);
    // The same without waiting.
    const Event* pollNext();
    // Drops every pending event and wakes a waiting reader; 0.
    int clear();

private:
    const Event* takeLocked();

    std::mutex mutex_;
    std::condition_variable posted_;
    std::array<Event, kCapacity> ring_{};
    int readIndex_ = 0;
    int pending_ = 0;
    uint64_t clears_ = 0;
    Event event_;
};

// The frequencies a scan tunes: the UHF band is planned, but only its first frequency, under which
// the scan driver registers the input, is listed.
class ScanPlan {
public:
    static constexpr int32_t kBandwidthMHz = 8;
    static constexpr int32_t kFirstFrequencyKHz = 474000;
    static constexpr int32_t kLastFrequencyKHz = 858000;

    int32_t getFrequency(int index) const { return index >= 0 && index < count_ ? kFirstFrequencyKHz : 0; }
    int32_t getCount() const { return count_; }

private:
    int32_t count_ = 1;
};

}  // namespace orv
