#pragma once

#include "engine/core/common/StreamClock.h"

namespace orv {

class PcrAnalyser;
class TsDemux;

// The stream's own time in the engine's scans: the position of the last packet its demultiplexer
// routed, and the byte rate of the whole stream that its PCR analyser measures (the rate the
// stream health check gives the capture's duration with).
class EngineStreamClock final : public StreamClock {
public:
    // Both borrowed, either may be null (the position or the rate is then 0).
    EngineStreamClock(TsDemux* demux, PcrAnalyser* pcrAnalyser) : demux_(demux), pcrAnalyser_(pcrAnalyser) {}

    uint64_t position() const override;
    uint32_t byteRate() const override;

private:
    TsDemux* demux_;
    PcrAnalyser* pcrAnalyser_;
};

}  // namespace orv
