/*
 * Builds the ring first, because the input list and the demultiplexer are both given a raw pointer
 * to it, and takes the parts down users first.
 */
#include "engine/core/scan/TsInputChain.h"

#include "engine/core/demux/TsDemux.h"
#include "engine/core/scan/InputFileList.h"

namespace orv {

TsInputChain::TsInputChain(InputFileList* list, Platform* platform, PidStatistics* pidStatistics,
                           PcrAnalyserPort* pcrAnalyser, TableRepetitionMonitorPort* monitor)
    : list_(list)
{
    ring_ = std::make_unique<PacketRingBuffer>(monitor);
    if (list_ != nullptr)
        list_->open(ring_.get());
    demux_ = TsDemux::create(ring_.get(), pidStatistics, pcrAnalyser, monitor);
    frontend_ = VirtualFrontend::create(platform, list_);
    adapter_ = std::make_unique<FrontendAdapter>(frontend_.get());
}

TsInputChain::~TsInputChain()
{
    if (list_ != nullptr)
        list_->stop();
    adapter_.reset();
    if (demux_)
        demux_->stop();
    // Goes after the adapter that points to it; the ring is left to member destruction, after the
    // demultiplexer is gone.
    frontend_.reset();
    demux_.reset();
}

TsDemux* TsInputChain::getDemux(int index)
{
    return index == 0 ? demux_.get() : nullptr;
}

}  // namespace orv
