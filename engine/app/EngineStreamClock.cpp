/*
 * Reads the stream's position and rate afresh from two borrowed sources at each call, storing
 * neither.
 */
#include "engine/app/EngineStreamClock.h"

#include "engine/core/demux/TsDemux.h"
#include "engine/model/timing/PcrAnalyser.h"

namespace orv {

namespace {
constexpr uint64_t kRoutedPacketBytes = 188;
}  // namespace

uint64_t EngineStreamClock::position() const
{
    // Ten packets counted by the router give position 1880.
    return demux_ != nullptr ? demux_->router().getPacketCount() * kRoutedPacketBytes : 0;
}

uint32_t EngineStreamClock::byteRate() const
{
    return pcrAnalyser_ != nullptr ? pcrAnalyser_->getStreamByteRate() : 0;
}

}  // namespace orv
