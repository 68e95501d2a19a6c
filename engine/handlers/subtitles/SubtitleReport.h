#pragma once

// What one subtitle handler has seen: the counts that the SUBTITLES list reads through the
// handler's getters, the handler's violations (each kind reported the first time only), and the
// dump of every segment with a valid sync byte into "SubtitleSegments.xml" in the handler's folder,
// within the scan's segment dump limit (SubtitleBudget): the first segment past it ends the dump,
// which stays a complete document of the segments before, and it and every later one are counted.
// Everything but the getters runs on the handler's worker thread; the getters are read after the
// worker has been joined.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/handlers/subtitles/SubtitleBudget.h"

namespace orv {

class PesHeader;
class SubtitleSegment;
class ViolationSink;
class BufferedXmlWriter;

struct SubtitleCounts {
    uint32_t pesPackets = 0;      // stream_id 0xBD
    uint32_t notDecoded = 0;      // of those, dropped unread by an aborted scan
    uint32_t paddingPackets = 0;  // stream_id 0xBE
    uint32_t pesRunningSum = 0;
    uint32_t pageCompositions = 0;  // applied to the page
    uint32_t pageStarts = 0;
    uint32_t segments = 0;  // valid sync byte, any page and type
    uint32_t displayDefinitions = 0;
    uint32_t reserved = 0;  // nothing counts it
    uint32_t depth2 = 0;
    uint32_t depth4 = 0;
    uint32_t depth8 = 0;
    uint32_t objectsOutsideRegion = 0;
    uint32_t syncErrors = 0;
    uint32_t lateArrivals = 0;
    uint32_t refusedBitmaps = 0;  // not written: the scan's bitmap limit was reached
    uint32_t undrawnRegions = 0;  // not drawn: the region memory limit was reached
    uint32_t undumpedSegments = 0;  // not dumped: the scan's segment dump limit was reached
};

class SubtitleReport {
public:
    static constexpr const char* kDumpName = "SubtitleSegments.xml";

    // Opens the dump in folder at once (the handler runs without one when that fails), taking its
    // frame (declaration and root element) from budget's segment dumps (none: no limit). A NUL
    // language byte becomes a blank; no language gives three blanks.
    SubtitleReport(const std::string& folder, ViolationSink* sink, uint16_t programNumber, const char* language,
                   SubtitleBudget* budget = nullptr);
    ~SubtitleReport();
    SubtitleReport(const SubtitleReport&) = delete;
    SubtitleReport& operator=(const SubtitleReport&) = delete;

    void setPid(uint16_t pid) { pid_ = pid; }
    void countPageComposition() { ++counts_.pageCompositions; }
    void countPageStart() { ++counts_.pageStarts; }
    // 2, 4 or 8 count that depth class; other values nothing.
    void countDepth(unsigned bits);
    void addPesPacket(uint32_t n)
    {
        ++counts_.pesPackets;
        counts_.pesRunningSum += n;
    }
    void countPaddingPacket() { ++counts_.paddingPackets; }
    void countNotDecoded() { ++counts_.notDecoded; }
    void countSegment() { ++counts_.segments; }
    void countDisplayDefinition() { ++counts_.displayDefinitions; }

    // The violations: "Subtitle.DecodeError" (object outside its region; segment sync errors) and
    // "Subtitle.LateArrival", each raised the first time only; every call counts.
    void objectOutsideRegion();
    void syncError();
    void lateArrival();
    // What the scan's SubtitleBudget refused, counted; first: the first refusal of its kind in
    // the scan, reported as "Subtitle.OutputLimit" or "Subtitle.MemoryLimit".
    void bitmapRefused(const SubtitleBudget::Limits& limits, bool first);
    void regionRefused(const SubtitleBudget::Limits& limits, bool first);

    // One element under "Segments" for a segment of a decoded type (nothing for the others), when
    // the segment dump limit has room for it.
    void dumpSegment(const PesHeader& packet, const SubtitleSegment& segment);
    // Ends the root element and completes the file; later dumps write nothing.
    void closeDocument();
    // Drops the dump without a file (a handler refused its filter keeps nothing); later dumps
    // write nothing.
    void discardDocument();

    const SubtitleCounts& counts() const { return counts_; }
    // 2 when the 2-bit class was counted, else 4 when the 4-bit class was, else 8 when the
    // 8-bit class was, else 0.
    uint8_t getDepthClass() const;
    // Late arrivals in percent of the segments (100 with late arrivals and no segments).
    uint8_t getLatePercent() const;
    bool hasDocument() const { return xml_ != nullptr; }

private:
    // One row of a subtitle limit: the handler's program, language and PID, then what the
    // printf-style format says.
    void limitReached(const char* ruleId, const char* format, ...) __attribute__((format(printf, 3, 4)));
    SubtitleBudget::Refusal takeDumpBytes(uint64_t bytes);
    // The dump ends: nothing more goes into it (refusal: what the budget said).
    void endDump(SubtitleBudget::Refusal refusal);
    // The row of the first refusal of the scan's segment dumps, once the handler's PID is known.
    void reportDumpLimit();

    std::unique_ptr<BufferedXmlWriter> xml_;
    SubtitleBudget* budget_;
    bool dumpEnded_ = false;
    bool dumpRowDue_ = false;
    ViolationSink* sink_;
    uint16_t pid_ = 0;
    uint16_t programNumber_;
    char language_[3];
    SubtitleCounts counts_;
};

}  // namespace orv
