#pragma once

// The handler of one DVB subtitling service (ETSI EN 300 743) on one PID: the subtitle component
// makes one per entry of a subtitling descriptor, gives it the PID, the entry's composition and
// ancillary page ids and the program's PCR PID, starts it, stops it when the input ends and reads
// its counts for the SUBTITLES list.
//
// It owns its report (counts, violations, "SubtitleSegments.xml"), its page (the display model,
// whose region bitmaps go into the handler's folder once per display set) and its worker (PES
// filter and thread). The counts change only on the worker thread while the handler runs; read
// them after stop.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/handlers/subtitles/SubtitlePage.h"
#include "engine/handlers/subtitles/SubtitlePesWorker.h"
#include "engine/handlers/subtitles/SubtitleReport.h"

namespace orv {

class FilterFacility;
class SubtitleBudget;
class ViolationSink;

class SubtitleHandler {
public:
    // Opens "SubtitleSegments.xml" in folder at once. sink may be null (no rows, no items).
    // budget: what the subtitle handlers of the scan share (null: the handler's own).
    SubtitleHandler(ViolationSink* sink, const std::string& folder, FilterFacility* facility, uint16_t programNumber,
                    const char* language, SubtitleBudget* budget = nullptr);
    ~SubtitleHandler();  // stops first
    SubtitleHandler(const SubtitleHandler&) = delete;
    SubtitleHandler& operator=(const SubtitleHandler&) = delete;

    int setPid(uint16_t pid);
    int setCompositionPageId(uint16_t id);
    int setAncillaryPageId(uint16_t id);
    // Kept; nothing reads them (the reports use the language given at creation).
    int setSpareValue(uint16_t value);
    int setLanguage(const char* code);
    int setPcrPid(uint16_t pid);
    // Starts the worker and counts one scanned item: 0, or -1 (nothing counted) when the filter
    // cannot be opened, the dump then dropped (nothing is left in its folder).
    int start();
    // Joins the worker (after it has handled every packet its filter holds), writes the bitmaps
    // of the last display set, then completes "SubtitleSegments.xml": 0, or -1 when the worker
    // was not running. After an abort the worker drops what it holds and nothing more is drawn
    // or written.
    int stop();
    // Tells the worker to end, without waiting for it; stop then joins it.
    void beginStop();
    // Why the last start found no PES filter on the PID, naming the limit ("PID 0x0300 carries
    // sections"); "" when it had one. Said once as a "Subtitle.FilterRefused" warning.
    const std::string& getFilterRefusal() const { return refusal_; }

    // Page compositions of the composition page handed to the page.
    uint32_t getPageCompositionCount() const { return report_->counts().pageCompositions; }
    // 2, 4, 8 or 0 (the depth classes met, smallest first).
    uint8_t getClutDepth() const { return report_->getDepthClass(); }
    // PES packets with stream_id 0xBD.
    uint32_t getPesPacketCount() const { return report_->counts().pesPackets; }
    // Padding PES packets (stream_id 0xBE): a PID that has no subtitle to show may carry only these.
    uint32_t getPaddingPesCount() const { return report_->counts().paddingPackets; }
    // Of the PES packets with stream_id 0xBD, those an aborted scan dropped unread.
    uint32_t getNotDecodedCount() const { return report_->counts().notDecoded; }
    uint32_t getPesPacketTotal() const { return report_->counts().pesRunningSum; }
    // Segments with a valid sync byte, of any page and type.
    uint32_t getSegmentCount() const { return report_->counts().segments; }
    uint32_t getDisplayDefinitionCount() const { return report_->counts().displayDefinitions; }
    uint32_t getReservedCount() const { return report_->counts().reserved; }
    uint32_t getPageStartCount() const { return report_->counts().pageStarts; }
    uint8_t getLatePercent() const { return report_->getLatePercent(); }
    uint32_t getSyncErrorCount() const { return report_->counts().syncErrors; }
    // Region bitmaps not written, regions not drawn and segments not dumped, for the scan's budget.
    uint32_t getRefusedBitmapCount() const { return report_->counts().refusedBitmaps; }
    uint32_t getUndrawnRegionCount() const { return report_->counts().undrawnRegions; }
    uint32_t getUndumpedSegmentCount() const { return report_->counts().undumpedSegments; }

    // What the worker does with each packet (tests hand packets in without a filter).
    void processPacket(const PesHeader& packet) { worker_->processPacket(packet); }
    // Called on the worker after each segment with a valid sync byte; set before start.
    void setSegmentObserver(std::function<void()> observer) { worker_->setSegmentObserver(std::move(observer)); }
    SubtitleReport& report() { return *report_; }
    SubtitlePage& page() { return *page_; }

private:
    ViolationSink* sink_;
    // The budget of a handler made without the scan's.
    std::unique_ptr<SubtitleBudget> ownBudget_;
    std::unique_ptr<SubtitleReport> report_;
    std::unique_ptr<SubtitlePage> page_;
    std::unique_ptr<SubtitlePesWorker> worker_;
    uint16_t pid_ = 0;
    uint16_t compositionPageId_ = 0;
    uint16_t ancillaryPageId_ = 0;
    uint16_t pcrPid_ = 0;
    uint16_t spareValue_ = 0;
    char language_[3] = {0, 0, 0};
    std::string refusal_;  // set by start
};

// Null without a facility.
std::unique_ptr<SubtitleHandler> newSubtitleHandler(ViolationSink* sink, const std::string& folder,
                                                    FilterFacility* facility, uint16_t programNumber,
                                                    const char* language, SubtitleBudget* budget = nullptr);

}  // namespace orv
