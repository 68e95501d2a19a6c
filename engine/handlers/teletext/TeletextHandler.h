#pragma once

// The handler of one PID that carries EBU teletext or VBI data in PES packets (EN 300 472,
// EN 301 775): the teletext component makes one per entry of a teletext descriptor (kind 1 for
// subtitle pages, teletext_type 2 and 5; kind 0 otherwise), the VBI component one per VBI stream
// (kind 3). It counts the data units by kind and VBI line, decodes every EBU teletext unit into its
// teletext packet and writes the packets into "EBUTeletextPackets.xml" in its folder. The TELETEXT
// and VBI lists read its getters after stop. It raises no violations.
//
// Kind 1 decodes every data_unit_id 0x03 (subtitle) unit and the 0x02 units that carry its own
// page (the descriptor entry's magazine and page); every other kind decodes both types whole.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/handlers/teletext/TeletextPacketDecoders.h"
#include "engine/handlers/teletext/TeletextPesReceiver.h"
#include "engine/handlers/teletext/TeletextReport.h"

namespace orv {

class FilterFacility;
class ViolationSink;

class TeletextHandler {
public:
    static constexpr uint32_t kKindTeletext = 0;
    static constexpr uint32_t kKindSubtitles = 1;
    static constexpr uint32_t kKindVbi = 3;

    // Opens "EBUTeletextPackets.xml" in folder at once. A kind above 6 is taken as 0. sink may be
    // null (no scanned item counted).
    TeletextHandler(const std::string& folder, FilterFacility* facility, uint32_t kind, ViolationSink* sink);
    ~TeletextHandler();  // stops first
    TeletextHandler(const TeletextHandler&) = delete;
    TeletextHandler& operator=(const TeletextHandler&) = delete;

    int setPid(uint16_t pid);
    // The descriptor entry's teletext_magazine_number (0 is magazine 8) and teletext_page_number:
    // the page a kind-1 handler takes from 0x02 units. Set before start.
    int setMagazineNumber(uint8_t magazine);
    int setPageNumber(uint8_t page);
    // Starts the receiver and counts one scanned item: 0, or -1 (nothing counted) when it cannot
    // start, the dump then dropped (nothing is left in its folder).
    int start();
    // Joins the receiver (after it has handled every packet its filter holds), then completes the
    // dump: 0, or -1 when the receiver was not running.
    int stop();
    // Tells the receiver's worker to end, without waiting for it; stop then joins it.
    void beginStop();
    // Why the last start found no PES filter on the PID, naming the limit ("PID 0x0300 carries
    // sections"); "" when it had one. Said once as a "Teletext.FilterRefused" warning.
    const std::string& getFilterRefusal() const { return refusal_; }

    uint32_t getTeletextUnitCount() const { return report_->getTeletextUnitCount(); }
    // Of those, the units of data_unit_id 0x02 or 0x03 (0 for any other id).
    uint32_t getEbuUnitCount(uint8_t dataUnitId) const { return report_->getEbuUnitCount(dataUnitId); }
    // EBU teletext units (0x02 and 0x03) the PID carried, counted or not.
    uint32_t getEbuUnitsOnPid() const { return report_->getEbuUnitsOnPid(); }
    uint32_t getWssCount() const { return report_->getWssCount(); }
    uint32_t getVpsCount() const { return report_->getVpsCount(); }
    // PES packets of any stream_id.
    uint32_t getPesPacketCount() const { return report_->getPesPacketCount(); }
    uint32_t getPesPacketTotal() const { return report_->getPesPacketTotal(); }
    // The line_offsets on which units of the kind came, ascending, at most max; their number.
    int listTeletextLines(uint16_t* out, int max) const { return report_->listTeletextLines(out, max); }
    int listVpsLines(uint16_t* out, int max) const { return report_->listVpsLines(out, max); }
    int listWssLines(uint16_t* out, int max) const { return report_->listWssLines(out, max); }
    // 1 once a page header in parallel transmission (magazine_serial 0) was decoded.
    uint8_t hasParallelMode() const { return report_->hasParallelMode() ? 1 : 0; }
    // Of the PES packets, those of EBU or VBI data an aborted scan dropped unread.
    uint32_t getNotDecodedCount() const { return report_->getNotDecodedCount(); }

    uint32_t getKind() const { return kind_; }
    uint8_t getMagazineNumber() const { return magazine_; }
    uint8_t getPageNumber() const { return page_; }
    // What the receiver does with each packet (tests hand packets in without a filter).
    void processPacket(const PesHeader& packet) { receiver_->processPacket(packet); }
    // Called on the receiver after each data unit it handles; set before start.
    void setUnitObserver(std::function<void()> observer) { receiver_->setUnitObserver(std::move(observer)); }

private:
    ViolationSink* sink_;
    uint32_t kind_;
    std::unique_ptr<TeletextReport> report_;
    std::unique_ptr<TeletextPacketDecoders> decoders_;
    std::unique_ptr<TeletextPesReceiver> receiver_;
    uint16_t pid_ = 0;
    uint8_t magazine_ = 0;
    uint8_t page_ = 0;
    std::string refusal_;  // set by start
};

// Null without a facility.
std::unique_ptr<TeletextHandler> newTeletextHandler(const std::string& folder, FilterFacility* facility,
                                                    uint32_t kind, ViolationSink* sink);

}  // namespace orv
