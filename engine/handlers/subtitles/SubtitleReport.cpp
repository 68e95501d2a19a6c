/*
 * Tallies what one subtitle handler meets, raises its violations through the sink and writes its
 * segments to an XML dump paid for from a shared budget. The constructor opens the document and
 * charges its frame; dumpSegment then charges each element after writing it. A refusal sets
 * dumpEnded_, which turns later dumpSegment calls into pure counting, and may set dumpRowDue_,
 * which holds the limit row back until a segment arrives or the document closes. setPid has to run
 * before the rows that print the PID, or they show 0. No lock guards this state.
 */
#include "engine/handlers/subtitles/SubtitleReport.h"

#include <cstdarg>
#include <cstdio>

#include "engine/handlers/subtitles/SegmentXmlDumper.h"
#include "engine/handlers/subtitles/SubtitleBudget.h"
#include "engine/handlers/subtitles/SubtitleSegments.h"
#include "engine/model/violations/ViolationSink.h"
#include "engine/reports/tree/BufferedXmlWriter.h"

namespace orv {

namespace {
constexpr int32_t kError = 0;
// What the analyser did not do, rather than what the stream broke.
constexpr int32_t kWarning = 1;
}

SubtitleReport::SubtitleReport(const std::string& folder, ViolationSink* sink, uint16_t programNumber,
                               const char* language, SubtitleBudget* budget)
    : budget_(budget), sink_(sink), programNumber_(programNumber)
{
    // Three bytes are read whatever they hold, so a non-null language must point at three readable
    // bytes. Blanks keep the %c%c%c of every row free of NULs.
    for (int i = 0; i < 3; ++i) {
        const char c = language != nullptr ? language[i] : '\0';
        language_[i] = c == '\0' ? ' ' : c;
    }
    xml_ = BufferedXmlWriter::create(folder + "/" + kDumpName);
    // dumpEnded_ stays false here, so a dump that could not be opened does not count its segments
    // as undumped.
    if (!xml_)
        return;
    xml_->startElement("Segments");
    // The frame, ended as it is now; each element then takes its own bytes.
    const SubtitleBudget::Refusal refusal = takeDumpBytes(xml_->size() + xml_->finishBytes());
    // The closing bytes were charged along with the opening ones, so finishing the document later
    // needs no further budget. The row can't be raised yet because pid_ is still 0; endDump only
    // notes that it is due.
    if (refusal != SubtitleBudget::Refusal::None) {
        xml_.reset();  // never started: nothing is left behind
        endDump(refusal);
    }
}

SubtitleReport::~SubtitleReport()
{
    // Harmless after an explicit closeDocument: by then xml_ is null and no row is due. After
    // discardDocument it writes no file, but still raises a due row.
    closeDocument();
}

void SubtitleReport::countDepth(unsigned bits)
{
    switch (bits) {
    case 2:
        ++counts_.depth2;
        break;
    case 4:
        ++counts_.depth4;
        break;
    case 8:
        ++counts_.depth8;
        break;
    default:
        break;
    }
}

void SubtitleReport::objectOutsideRegion()
{
    // The increment stands before the sink test, so occurrences are counted even without a sink,
    // and only the step from 0 to 1 reports.
    if (counts_.objectsOutsideRegion++ == 0 && sink_ != nullptr)
        sink_->report("Subtitle.DecodeError", kError,
                      "Program %d (%c%c%c) DVB subtitles PID (0x%04X) graphical object decodes exceed rectangle "
                      "position",
                      programNumber_, language_[0], language_[1], language_[2], pid_);
}

void SubtitleReport::syncError()
{
    if (counts_.syncErrors++ == 0 && sink_ != nullptr)
        sink_->report("Subtitle.DecodeError", kError, "Program %d (%c%c%c) DVB subtitles have some segment sync errors",
                      programNumber_, language_[0], language_[1], language_[2]);
}

void SubtitleReport::lateArrival()
{
    if (counts_.lateArrivals++ == 0 && sink_ != nullptr)
        sink_->report("Subtitle.LateArrival", kError, "Program %d (%c%c%c) has DVB subtitles with late arrival packets",
                      programNumber_, language_[0], language_[1], language_[2]);
}

void SubtitleReport::bitmapRefused(const SubtitleBudget::Limits& limits, bool first)
{
    // Counted per handler, whereas first is decided by the caller for the whole scan, so a handler
    // can have refusals here without a row of its own.
    ++counts_.refusedBitmaps;
    if (first)
        limitReached("Subtitle.OutputLimit",
                     "region bitmaps not written: the scan's subtitle output limit (%llu KiB, %u files) was reached",
                     static_cast<unsigned long long>(limits.bitmapBytes >> 10), unsigned(limits.bitmapFiles));
}

void SubtitleReport::regionRefused(const SubtitleBudget::Limits& limits, bool first)
{
    ++counts_.undrawnRegions;
    if (first)
        limitReached("Subtitle.MemoryLimit",
                     "regions not drawn: the subtitle region memory limit (%llu KiB per page, %llu KiB per scan) was "
                     "reached",
                     static_cast<unsigned long long>(limits.pageRegionBytes >> 10),
                     static_cast<unsigned long long>(limits.regionBytes >> 10));
}

void SubtitleReport::limitReached(const char* ruleId, const char* format, ...)
{
    if (sink_ == nullptr)
        return;
    char what[256];
    va_list args;
    va_start(args, format);
    // Formatted separately because the sink call needs its own argument list; text beyond 255
    // characters is cut, not overrun.
    std::vsnprintf(what, sizeof what, format, args);
    va_end(args);
    sink_->report(ruleId, kWarning, "Program %d (%c%c%c) DVB subtitles PID (0x%04X) %s", programNumber_, language_[0],
                  language_[1], language_[2], pid_, what);
}

void SubtitleReport::dumpSegment(const PesHeader& packet, const SubtitleSegment& segment)
{
    // Tested before xml_, since a refused frame leaves xml_ null and its segments must still be
    // counted. Types that have no element are not counted, as they would not have been dumped
    // anyway.
    if (dumpEnded_) {
        if (hasSegmentElement(segment.type())) {
            ++counts_.undumpedSegments;
            reportDumpLimit();
        }
        return;
    }
    if (!xml_)
        return;
    // The element is written first, for its size, and taken back when the limit has no room.
    const uint64_t before = xml_->size();
    // Every path below must settle this mark with keep or dropToMark.
    xml_->mark();
    if (!writeSegmentElement(*xml_, packet, segment)) {
        xml_->keep();
        return;
    }
    // Only the growth is charged: a size of 1000 before and 1180 after asks for 180 bytes.
    const SubtitleBudget::Refusal refusal = takeDumpBytes(xml_->size() - before);
    if (refusal == SubtitleBudget::Refusal::None) {
        xml_->keep();
        return;
    }
    // Removing the whole element leaves the document at its previous size, already paid for. xml_
    // stays open so that closeDocument can still finish it.
    xml_->dropToMark();
    endDump(refusal);
    ++counts_.undumpedSegments;
    reportDumpLimit();
}

SubtitleBudget::Refusal SubtitleReport::takeDumpBytes(uint64_t bytes)
{
    // Without a budget nothing is ever refused, so a refusal implies that budget_ is non-null.
    return budget_ != nullptr ? budget_->takeSegmentDump(bytes) : SubtitleBudget::Refusal::None;
}

void SubtitleReport::endDump(SubtitleBudget::Refusal refusal)
{
    dumpEnded_ = true;
    // Other refusals end this dump silently, because the scan's row belongs to whoever was refused
    // first.
    dumpRowDue_ = refusal == SubtitleBudget::Refusal::First;
}

void SubtitleReport::reportDumpLimit()
{
    if (!dumpRowDue_)
        return;
    // Cleared before reporting, so the row goes out once however many segments follow. budget_ can
    // be dereferenced below because only a budget's refusal sets this flag.
    dumpRowDue_ = false;
    limitReached("Subtitle.OutputLimit",
                 "segments not dumped: the scan's subtitle segment dump limit (%llu KiB) was reached",
                 static_cast<unsigned long long>(budget_->limits().segmentDumpBytes >> 10));
}

void SubtitleReport::closeDocument()
{
    // A refusal made before the PID was known (the frame of the dump) is said at the latest here.
    reportDumpLimit();
    if (!xml_)
        return;
    // Finishing must precede the reset: dropping an unfinished writer, as discardDocument does,
    // leaves no file.
    xml_->finish();
    xml_.reset();
}

void SubtitleReport::discardDocument()
{
    xml_.reset();
}

uint8_t SubtitleReport::getDepthClass() const
{
    // Tested from the shallowest up, so a stream with both 2-bit and 8-bit regions gives 2.
    if (counts_.depth2 > 0)
        return 2;
    if (counts_.depth4 > 0)
        return 4;
    if (counts_.depth8 > 0)
        return 8;
    return 0;
}

uint8_t SubtitleReport::getLatePercent() const
{
    if (counts_.lateArrivals == 0)
        return 0;
    if (counts_.segments == 0)
        return 100;
    // The product is taken in 64 bits because a large count times 100 would overflow 32. The
    // division rounds down: 3 late of 200 segments gives 1, and 1 of 200 gives 0.
    return uint8_t(uint32_t(uint64_t(counts_.lateArrivals) * 100 / counts_.segments));
}

}  // namespace orv
