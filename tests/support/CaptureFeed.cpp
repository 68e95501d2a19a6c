/*
 * Stacks a demultiplexer, PID filter manager and filter facility over an in-memory packet source,
 * each built on a raw pointer to the one before and torn down in reverse.
 */
#include "support/CaptureFeed.h"

#include <chrono>
#include <fstream>
#include <iterator>

#include "engine/core/demux/TsDemux.h"
#include "engine/core/filters/DeferredFreeList.h"
#include "engine/core/filters/FilterFacility.h"
#include "engine/core/filters/PidFilterManager.h"
#include "engine/core/runtime/Platform.h"

namespace orv::test {

std::vector<uint8_t> readFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

CaptureFeed::CaptureFeed()
    : platform_(std::make_unique<Platform>()),
      deferred_(std::make_unique<DeferredFreeList>()),
      demux_(TsDemux::create(&source_, nullptr, nullptr, nullptr)),
      manager_(PidFilterManager::create(demux_.get())),
      facility_(FilterFacility::create(platform_.get(), manager_.get(), deferred_.get()))
{
}

CaptureFeed::~CaptureFeed()
{
    facility_.reset();
    manager_.reset();
    demux_.reset();
    // Runs last, once the facility that was given this list and the layers below it are gone.
    deferred_->freeAllDeferred();
}

bool CaptureFeed::feed(const std::vector<uint8_t>& bytes, uint32_t timeoutMs)
{
    source_.append(bytes);
    // Draining is awaited only after the source is consumed; each wait gets the full timeoutMs, so
    // a call can take about twice that.
    return source_.waitUntilConsumed(timeoutMs) && manager_->waitDrained(std::chrono::milliseconds(timeoutMs));
}

}  // namespace orv::test
