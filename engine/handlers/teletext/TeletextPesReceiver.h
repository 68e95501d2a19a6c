#pragma once

// The PES receiver of a teletext or VBI handler: its PES filter on the PID and its thread, on which
// every PES packet is counted and, when it carries EBU data (data_identifier 0x10 to 0x1F) or VBI
// data (0x99 to 0x9B) in private_stream_1, walked data unit by data unit (EN 300 472, EN 301 775).
// Teletext units go to the unit callback (the packet decoders) and are counted by line; inverted
// teletext, VPS and WSS units are counted by line only; stuffing and other units are skipped by
// their length. A unit whose length runs past the payload ends the walk.
//
// A subtitle receiver takes every subtitle unit (0x03) and, of the non-subtitle units (0x02), those
// that carry its own page (magazine and page number, TeletextPageFilter): some broadcasters send
// their subtitle pages in 0x02 units among the other pages.

#include <cstdint>
#include <functional>
#include <optional>

#include "engine/handlers/common/PesWorker.h"
#include "engine/handlers/teletext/TeletextDataUnit.h"
#include "engine/handlers/teletext/TeletextPageFilter.h"

namespace orv {

class FilterFacility;
class PesHeader;
class TeletextReport;

class TeletextPesReceiver {
public:
    // Which data_unit_ids are EBU teletext.
    enum class Mode {
        All,       // 0x02 (non-subtitle) and 0x03 (subtitle)
        Subtitle,  // 0x03, and the 0x02 units of the subtitle page; other 0x02 units are ignored
    };
    using UnitCallback = std::function<void(const TeletextDataUnit& unit)>;

    TeletextPesReceiver(FilterFacility* facility, TeletextReport& report);

    void setMode(Mode mode) { mode_ = mode; }
    // The page a subtitle receiver takes from 0x02 units: magazine 1 to 8 (0 is 8) and page as the
    // teletext descriptor gives them. Set before start.
    void setSubtitlePage(uint8_t magazine, uint8_t page) { page_.emplace(magazine, page); }
    // Called for every EBU teletext unit, before it is counted; set before start.
    void setUnitCallback(UnitCallback callback) { callback_ = std::move(callback); }
    // Called after every unit handled or counted (tests slow the worker with it); set before start.
    void setUnitObserver(std::function<void()> observer) { observer_ = std::move(observer); }
    // 0, or -1 when already started or when the filter cannot be opened (nothing runs then).
    int start(uint16_t pid);
    // Joins the worker once it has handled every packet the filter holds; 0, or -1 when not
    // started.
    int stop();
    // Tells the worker to end without waiting for it (see FilterWorker::beginStop).
    void beginStop() { worker_.beginStop(); }
    // Why the last start had no filter (None when it had one).
    FilterRefusal startError() const { return worker_.startError(); }

    // One PES packet, as the worker thread handles it.
    void processPacket(const PesHeader& packet);
    // One PES packet an aborted scan drops: counted as processPacket counts it, and as not decoded
    // when processPacket would have walked its data units.
    void countDropped(const PesHeader& packet);

private:
    // Counts the packet as received; its payload when it carries EBU or VBI data units (from its
    // data_identifier on), else an empty span.
    std::span<const uint8_t> countPacket(const PesHeader& packet);
    void handleUnit(uint8_t dataUnitId, std::span<const uint8_t> field, uint64_t pts);

    TeletextReport& report_;
    PesWorker worker_;
    Mode mode_ = Mode::All;
    std::optional<TeletextPageFilter> page_;  // a subtitle receiver's page
    TeletextDataUnit unit_;
    UnitCallback callback_;
    std::function<void()> observer_;
};

}  // namespace orv
