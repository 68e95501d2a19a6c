#pragma once

// The worker of a subtitle handler: its PES filter on the subtitle PID (every packet stamped with
// the latest PCR of the program's PCR PID) and its thread, on which every PES packet is cut into
// subtitling segments. Each segment with a valid sync byte is dumped, timed against the PCR,
// decoded and, when it belongs to the handler's pages, applied to the page.

#include <cstdint>
#include <functional>

#include "engine/handlers/common/PesWorker.h"

namespace orv {

class FilterFacility;
class PesHeader;
class SubtitlePage;
class SubtitleReport;

class SubtitlePesWorker {
public:
    SubtitlePesWorker(FilterFacility* facility, SubtitleReport& report, SubtitlePage& page);

    // 0, or -1 when the filter cannot be opened (nothing runs then).
    int start(uint16_t pid, uint16_t compositionPageId, uint16_t ancillaryPageId, uint16_t pcrPid);
    // Joins the worker once it has handled every packet the filter holds; 0, or -1 when not
    // started.
    int stop();
    // Tells the worker to end without waiting for it (see FilterWorker::beginStop).
    void beginStop() { worker_.beginStop(); }
    // Why the last start had no filter (None when it had one).
    FilterRefusal startError() const { return worker_.startError(); }
    // Whether the scan is being aborted (the worker drops what it still gets).
    bool aborting() const { return worker_.aborting(); }

    // One PES packet, as the worker thread handles it.
    void processPacket(const PesHeader& packet);
    // One PES packet an aborted scan drops: counted as processPacket counts it, and as not decoded.
    void countDropped(const PesHeader& packet);
    // Called after each segment with a valid sync byte (on the worker thread; tests slow the worker
    // with it). Set before start.
    void setSegmentObserver(std::function<void()> observer) { observer_ = std::move(observer); }
    void setPages(uint16_t compositionPageId, uint16_t ancillaryPageId);

private:
    // Counts the packet as received; whether it carries subtitle data (private_stream_1).
    bool countPacket(const PesHeader& packet);

    SubtitleReport& report_;
    SubtitlePage& page_;
    PesWorker worker_;
    uint16_t compositionPageId_ = 0;
    uint16_t ancillaryPageId_ = 0;
    std::function<void()> observer_;
};

}  // namespace orv
