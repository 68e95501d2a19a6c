#pragma once

// A scan event listener that keeps nothing: the benchmarks measure the engine, not the caller.

#include "orvane/ScanEvents.h"

namespace orv::bench {

class NoScanEvents final : public OrvaneScanEventListener {
public:
    int32_t postEvent(uint8_t, uint8_t, uint8_t, uint8_t, int32_t, int32_t, const char*, int32_t, int32_t,
                      int32_t, const char*) override
    {
        return 0;
    }
    OrvaneScanEvent* waitEvent(int32_t) override { return nullptr; }
    OrvaneScanEvent* pollEvent() override { return nullptr; }
    int32_t flushEvents() override { return 0; }
    void release() override {}
};

}  // namespace orv::bench
