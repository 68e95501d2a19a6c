#pragma once

// The PES filter and worker thread of a stream handler: a filter on one PID whose consumer is the
// worker, which hands every completed PES packet to the handler's callback, in stream order.
// Delivery waits rather than drops (the filters' back-pressure), so a callback slower than the
// input (decoding, a slow disk) holds the input back and still sees every packet. stop() stops the
// filter first and lets the worker hand on what the filter still holds before it ends, so what a
// handler writes depends only on the input, never on thread timing.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "engine/core/filters/PesFilterGroup.h"

namespace orv {

class FilterFacility;
class MessageQueue;
class PesHeader;

class PesWorker {
public:
    // The filter's buffer: one PES packet of the largest size fits whole.
    static constexpr size_t kPesBuffer = 65535;

    using Callback = std::function<void(const PesHeader& packet)>;

    // Without a facility start always fails.
    explicit PesWorker(FilterFacility* facility);
    ~PesWorker();  // stops first
    PesWorker(const PesWorker&) = delete;
    PesWorker& operator=(const PesWorker&) = delete;

    // Called on the worker thread for every PES packet of the PID (any stream_id); set before
    // start. The packet's bytes stay valid until the callback returns.
    void setCallback(Callback callback) { callback_ = std::move(callback); }
    // Opens a filter on the PID and starts the worker: 0, or -1 when already started, without a
    // facility, or when the filter cannot be made or started (nothing runs then). With a PCR PID
    // every packet carries the PCR base last seen on that PID when the packet completed (0 before
    // the first).
    int start(uint16_t pid, std::optional<uint16_t> pcrPid);
    // Stops the filter, lets the worker hand on what it holds, joins it and releases the filter:
    // 0, or -1 when nothing was started.
    int stop();
    bool running() const { return thread_.joinable(); }

private:
    void run();
    // Hands on every packet the filter holds (worker thread).
    void drain();

    FilterFacility* facility_;
    std::unique_ptr<PesFilterGroup> group_;
    std::unique_ptr<MessageQueue> queue_;
    PesFilterPtr filter_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    Callback callback_;
};

}  // namespace orv
