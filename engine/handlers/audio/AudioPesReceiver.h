#pragma once

// The PES filter and worker thread of an audio handler: a filter on one PID whose consumer is the
// worker, which hands every completed PES packet, with the PCR last seen on the program's PCR
// PID, to the handler's analysis, in stream order. Delivery waits rather than drops (the filters'
// back-pressure), so an analysis slower than the input holds the input back and still sees every
// packet; stop() lets the worker hand on what the filter still holds before it ends, so what the
// handler writes depends only on the input.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "engine/core/filters/PesFilter.h"
#include "engine/core/filters/PesFilterGroup.h"

namespace orv {

class AudioStreamInfo;
class FilterFacility;
class MessageQueue;

class AudioPesReceiver {
public:
    // The PES filter's buffer (it holds a whole PES packet of any length).
    static constexpr size_t kFilterBufferSize = 65535;

    using Callback = std::function<void(const PesHeader& packet)>;

    // Takes a filter group from the facility at once; without a facility start always fails.
    AudioPesReceiver(FilterFacility* facility, AudioStreamInfo& info);
    ~AudioPesReceiver();  // stops first
    AudioPesReceiver(const AudioPesReceiver&) = delete;
    AudioPesReceiver& operator=(const AudioPesReceiver&) = delete;

    // Called on the worker for every packet, before the packet is counted; set before start.
    void setCallback(Callback callback) { callback_ = std::move(callback); }
    // Opens the filter on pid, stamping packets with the PCR of pcrPid, and starts the worker: 0,
    // or -1 when already started, without a filter group, or when the filter cannot be made or
    // started (nothing is left running then).
    int start(uint16_t pid, uint16_t pcrPid);
    // Stops the filter, lets the worker hand on what it holds, joins it and releases the filter
    // and the queue. 0, also when nothing was started.
    int stop();
    bool running() const { return thread_.joinable(); }

private:
    void run();
    // Hands on every packet the filter holds (worker thread).
    void drain();

    FilterFacility* facility_;
    AudioStreamInfo& info_;
    std::unique_ptr<PesFilterGroup> group_;
    std::unique_ptr<MessageQueue> queue_;
    PesFilterPtr filter_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    Callback callback_;
};

}  // namespace orv
