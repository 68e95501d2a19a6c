#pragma once

#include <memory>

#include "engine/core/scan/PacketRingBuffer.h"
#include "engine/core/scan/VirtualFrontend.h"

namespace orv {

class InputFileList;
class PcrAnalyserPort;
class PidStatistics;
class Platform;
class TableRepetitionMonitorPort;
class TsDemux;

// The engine's receiver front end: the input file list's file source writes into the packet ring,
// the demultiplexer's read thread takes the packets out of it, and the virtual tuner with its
// adapter selects and starts the input. Built once with the engine; its demux read thread and
// "DemodPoll" run from then on. A part that cannot be made stays null.
class TsInputChain {
public:
    // Every argument but the list may be null.
    TsInputChain(InputFileList* list, Platform* platform, PidStatistics* pidStatistics, PcrAnalyserPort* pcrAnalyser,
                 TableRepetitionMonitorPort* monitor);
    // Stops the reader and the demultiplexer before their ring goes.
    ~TsInputChain();
    TsInputChain(const TsInputChain&) = delete;
    TsInputChain& operator=(const TsInputChain&) = delete;

    // The demultiplexer for index 0; null for any other index.
    TsDemux* getDemux(int index);
    FrontendAdapter* getFrontendAdapter() { return adapter_.get(); }
    PacketRingBuffer* packetRing() { return ring_.get(); }
    VirtualFrontend* frontend() { return frontend_.get(); }

private:
    InputFileList* list_;
    std::unique_ptr<PacketRingBuffer> ring_;
    std::unique_ptr<TsDemux> demux_;
    std::unique_ptr<VirtualFrontend> frontend_;
    std::unique_ptr<FrontendAdapter> adapter_;
};

}  // namespace orv
