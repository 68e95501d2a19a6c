#pragma once

// What an audio handler does with each PES packet of its stream, on the handler's worker: logs
// the packet into "AudioStream.log", checks the spacing of consecutive PTS values against 700 ms,
// feeds the payload of the audio stream_ids to the ES buffer and reports every frame the buffer
// completes.
//
// The PTS spacing is measured between the PTS values that arrived on the PID (a packet without
// one is legal and logs a spacing of 0), as the forward or backward distance across the 33-bit
// wrap, whichever is shorter. Those values include the PTS of a PES packet whose header arrived
// but which the engine could not deliver (cut short by a packet missing from the stream, say):
// the demultiplexer measures over them and stamps each packet with the widest step since the PTS
// of the packet before it (PtsSpacing). So a gap the engine made by dropping never counts, a gap
// in what arrived always does, and the log gives its real distance.

#include <cstdint>
#include <memory>

#include "engine/handlers/common/PesWorker.h"

namespace orv {

class AudioEsBuffer;
class AudioStreamInfo;
class FilterFacility;
class PesHeader;

class AudioPesAnalyser {
public:
    // A PTS spacing of more than 700 ms (this many 90 kHz ticks) is a PTS error. The spacing is
    // compared in ticks: in whole milliseconds a step of 700 ms and a fraction would not tell
    // from one of exactly 700 ms, which is allowed.
    static constexpr uint64_t kPtsErrorTicks = 63000;

    AudioPesAnalyser(FilterFacility* facility, AudioEsBuffer& buffer, AudioStreamInfo& info);
    AudioPesAnalyser(const AudioPesAnalyser&) = delete;
    AudioPesAnalyser& operator=(const AudioPesAnalyser&) = delete;

    // Opens the PES filter on pid, each packet stamped with the PCR last seen on pcrPid, and
    // starts the worker, which analyses and counts every packet (one that an aborted scan drops
    // it counts, also as not decoded): 0, or -1 when it cannot start or runs already.
    int start(uint16_t pid, uint16_t pcrPid);
    // Ends the worker once every packet the filter holds is analysed: 0, also when nothing runs.
    int stop();
    // Tells the worker to end without waiting for it (see FilterWorker::beginStop).
    void beginStop() { worker_.beginStop(); }
    // Why the last start had no filter (None when it had one).
    FilterRefusal startError() const { return worker_.startError(); }

    // The analysis of one PES packet (the worker, or a test). The worker counts the packet in
    // the stream information afterwards.
    void onPesPacket(const PesHeader& packet);

    // The stream_ids whose payload is audio: 0xC0 to 0xDF, private_stream_1 and extended_stream_id.
    static bool isAudioStreamId(uint8_t streamId);
    // The packet begins with packet_start_code_prefix. The demultiplexer delivers no other (it
    // assembles no scrambled packet and drops a PES packet without the prefix); one that comes by
    // another road is logged and counted, and its bytes are no payload.
    static bool hasStartCode(const PesHeader& packet);

private:
    void findFrames();

    AudioEsBuffer& buffer_;
    AudioStreamInfo& info_;
    PesWorker worker_;
    uint64_t previousPts_ = 0;
    bool hasPreviousPts_ = false;
};

}  // namespace orv
