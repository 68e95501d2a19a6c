#pragma once

// The engine's input path for the benchmarks: the file source reads the file on its thread into the
// packet ring, which cuts it into packets for the demultiplexer; the end of the input is reported
// once the demultiplexer has routed every packet.

#include "engine/core/scan/FileSource.h"
#include "engine/core/scan/PacketRingBuffer.h"

#include <condition_variable>
#include <mutex>
#include <string>

namespace orv::bench {

class RingInput {
public:
    explicit RingInput(const std::string& path) : path_(path), ring_(nullptr), source_(&ring_, nullptr) {}
    ~RingInput() { join(); }
    PacketSource* source() { return &ring_; }
    bool open()
    {
        source_.setProgressCallback([this](int32_t code, int32_t) {
            if (code != FileSource::kInputEnded)
                return;
            std::lock_guard lock(mutex_);
            ended_ = true;
            endedChanged_.notify_all();
        });
        return source_.open(path_.c_str()) == 0 && source_.start() == 0;
    }
    void waitUntilDrained()
    {
        std::unique_lock lock(mutex_);
        endedChanged_.wait(lock, [this] { return ended_; });
    }
    void join() { source_.close(); }

private:
    std::string path_;
    PacketRingBuffer ring_;
    FileSource source_;
    std::mutex mutex_;
    std::condition_variable endedChanged_;
    bool ended_ = false;
};

}  // namespace orv::bench
