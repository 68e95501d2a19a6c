#pragma once

// The engine's own stream handlers, for a test that holds some of their threads until a point of
// the scan: the test gives the makers of the kinds it holds its own (HeldHandlers::makers), whose
// handlers wait on release() in their threads, and raises it where they are to go on. The end of
// every input raises it too, before the carousels' thread catches up with the input, so that no
// handler is held past the input.

#include <chrono>
#include <memory>

#include <gtest/gtest.h>

#include "engine/app/Engine.h"
#include "engine/handlers/StreamHandlerWiring.h"
#include "engine/handlers/carousel/CarouselScanShare.h"
#include "support/Signal.h"

namespace orv::test {

class HeldHandlers {
public:
    HeldHandlers() : makers_(engineStreamHandlerMakers(nullptr, nullptr, share_))
    {
        makers_.inputEnded = [this, catchUp = makers_.inputEnded] {
            release_.raise();
            catchUp();
        };
    }
    HeldHandlers(const HeldHandlers&) = delete;
    HeldHandlers& operator=(const HeldHandlers&) = delete;

    StreamHandlerMakers& makers() { return makers_; }
    // What the carousels of the scan share (a carousel maker makes its handlers with it).
    const std::shared_ptr<CarouselScanShare>& share() const { return share_; }
    Signal& release() { return release_; }
    // Holds the calling thread until release() is raised.
    void hold() { EXPECT_TRUE(release_.waitFor(std::chrono::seconds(60))); }
    // The options of an engine with these handlers.
    EngineOptions options() const
    {
        EngineOptions options;
        options.handlerMakers = &makers_;
        return options;
    }

private:
    std::shared_ptr<CarouselScanShare> share_ = std::make_shared<CarouselScanShare>();
    StreamHandlerMakers makers_;
    Signal release_;
};

}  // namespace orv::test
