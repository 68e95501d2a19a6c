#pragma once

// What one teletext or VBI handler has seen: PES packets, the data units of each kind (teletext,
// VPS, WSS) by VBI line, whether a page header in parallel transmission was decoded, and the
// packet dump. Written on the handler's worker thread; the getters are read after it has been
// joined. Fixed tables: nothing grows with the number of units.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/handlers/teletext/TeletextPacketXmlWriter.h"

namespace orv {

// Data units of one kind: their total and their count per line_offset (5 bits).
struct VbiLineCounts {
    uint32_t total = 0;
    std::array<uint32_t, 32> perLine{};

    // A line beyond the table counts in the total only.
    void count(uint16_t lineOffset);
    // The lines with at least one unit, ascending, at most max; their number.
    int list(uint16_t* out, int max) const;
};

class TeletextReport {
public:
    // Opens "EBUTeletextPackets.xml" in folder at once.
    explicit TeletextReport(const std::string& folder);

    void addPesPacket(uint32_t n)
    {
        ++pesPackets_;
        pesRunningSum_ += n;
    }
    void countTeletextUnit(uint16_t lineOffset) { teletext_.count(lineOffset); }
    // Of the teletext units counted, one of data_unit_id 0x02 or 0x03 (EBU teletext).
    void countEbuUnitOfType(uint8_t dataUnitId)
    {
        if (dataUnitId == kEbuNonSubtitle || dataUnitId == kEbuSubtitle)
            ++ebuUnitsOfType_[dataUnitId - kEbuNonSubtitle];
    }
    // An EBU teletext unit the PID carried, counted or not (a subtitle handler counts only its
    // page's units of type 0x02).
    void countEbuUnitOnPid() { ++ebuUnitsOnPid_; }
    void countVpsUnit(uint16_t lineOffset) { vps_.count(lineOffset); }
    void countWssUnit(uint16_t lineOffset) { wss_.count(lineOffset); }
    void setParallelMode() { parallelMode_ = true; }
    // A PES packet of EBU or VBI data an aborted scan dropped unread (counted as received too).
    void countNotDecoded() { ++notDecoded_; }

    uint32_t getPesPacketCount() const { return pesPackets_; }
    uint32_t getPesPacketTotal() const { return pesRunningSum_; }
    uint32_t getTeletextUnitCount() const { return teletext_.total; }
    // The teletext units counted of data_unit_id 0x02 or 0x03; 0 for any other id.
    uint32_t getEbuUnitCount(uint8_t dataUnitId) const
    {
        return dataUnitId == kEbuNonSubtitle || dataUnitId == kEbuSubtitle ? ebuUnitsOfType_[dataUnitId - kEbuNonSubtitle]
                                                                           : 0;
    }
    uint32_t getEbuUnitsOnPid() const { return ebuUnitsOnPid_; }
    uint32_t getVpsCount() const { return vps_.total; }
    uint32_t getWssCount() const { return wss_.total; }
    bool hasParallelMode() const { return parallelMode_; }
    uint32_t getNotDecodedCount() const { return notDecoded_; }
    int listTeletextLines(uint16_t* out, int max) const { return teletext_.list(out, max); }
    int listVpsLines(uint16_t* out, int max) const { return vps_.list(out, max); }
    int listWssLines(uint16_t* out, int max) const { return wss_.list(out, max); }

    // Null once closed.
    TeletextPacketXmlWriter* getXmlWriter() { return writer_.get(); }
    // Completes the dump; nothing more is written.
    void closeDocument() { writer_.reset(); }
    // Drops the dump without a file (a handler refused its filter keeps nothing); nothing more is
    // written.
    void discardDocument()
    {
        if (writer_)
            writer_->discard();
        writer_.reset();
    }

    static constexpr uint8_t kEbuNonSubtitle = 0x02;
    static constexpr uint8_t kEbuSubtitle = 0x03;

private:
    std::unique_ptr<TeletextPacketXmlWriter> writer_;
    uint32_t pesPackets_ = 0;
    uint32_t pesRunningSum_ = 0;
    uint32_t notDecoded_ = 0;
    bool parallelMode_ = false;
    VbiLineCounts teletext_;
    VbiLineCounts vps_;
    VbiLineCounts wss_;
    std::array<uint32_t, 2> ebuUnitsOfType_{};  // 0x02, 0x03
    uint32_t ebuUnitsOnPid_ = 0;
};

}  // namespace orv
