#pragma once
// Writes every complete table of a scan into the SI tree documents of the current input: one
// document per tree view (the engine's XML file first, the desktop program's tree second), each
// opened with two header comments and the root "SI" when the input starts and closed when it
// ends. EIT schedule sub-tables go instead into one XML document per service.
//
// What the SI tree documents take in a scan is bounded (DocumentBudget): each document's frame
// (the declaration, the header comments and the root) is taken when the input starts, and a table
// is weighed as the bytes its XML form takes in the file (MeteredTreeDoc, escapes included) and
// written while it fits what is left. So a stream whose tables change without end (a bouquet_id
// running through its 65,536 values while each bouquet's version keeps changing) neither fills the
// drive with the XML file nor hands the desktop program's tree a node per element of every
// version. The first table that does not fit and every later one are left out; the documents end
// as usual, well-formed, and at the end of the input one "VIOLATIONS" row counts the tables not
// written ("SITree.OutputLimit").
//
// The EIT schedule documents of a scan (one per service) have a budget of their own, kept the
// same way: a document is weighed whole and written only when it fits, and once one does not, it
// and every later schedule of the scan are left out (a stream whose EIT stores fill up with events
// of a few bytes each would otherwise write a gigabyte of XML); one "VIOLATIONS" row per input
// counts them ("SITree.ScheduleLimit").
//
// Once the scan is stopped, the tables that still reach the report are neither weighed nor written:
// the documents end as they stood at the Stop (a table being written then is written whole).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "engine/core/scan/SITableListener.h"
#include "engine/reports/DocumentBudget.h"
#include "engine/reports/tree/MeteredTreeDoc.h"
#include "engine/reports/writers/SITreeWriterFactory.h"
#include "orvane/TreeDoc.h"
#include "orvane/Views.h"

namespace orv {

class EngineSettings;
class ServiceXmlDocFactory;
class ViolationSink;

class SITreeReport final : public SITableListener {
public:
    static constexpr std::size_t kMaxViews = 3;
    static constexpr std::size_t kMaxInputNameChars = 511;
    static constexpr std::size_t kMaxCommentChars = 255;
    // What the SI tree documents of a scan take at most (their frames and tables): far above the
    // tree of a real capture (the developers' largest, a minute of a national multiplex's SI with
    // its EIT, writes 355 KB), and some two million nodes in the desktop program's tree.
    static constexpr uint64_t kDocumentBytes = uint64_t(64) << 20;
    static constexpr const char* kLimitRuleId = "SITree.OutputLimit";
    // What the EIT schedule documents of a scan take at most: what the EIT stores' 64 MiB of event
    // loops make as XML with the names and texts of a broadcast's guide (the developers' capture
    // with a schedule writes 1.5 MB for five services).
    static constexpr uint64_t kScheduleBytes = uint64_t(512) << 20;
    static constexpr const char* kScheduleLimitRuleId = "SITree.ScheduleLimit";

    // Up to three views, written in the order given; null views are skipped. sink: where the rows of
    // the tables not written go (borrowed; none: no row). documentBytes, scheduleBytes: the limits
    // of a scan.
    SITreeReport(const EngineSettings* settings, std::span<SITreeView* const> views,
                 const ServiceXmlDocFactory* serviceDocs, ViolationSink* sink = nullptr,
                 uint64_t documentBytes = kDocumentBytes, uint64_t scheduleBytes = kScheduleBytes);
    ~SITreeReport() override;
    SITreeReport(const SITreeReport&) = delete;
    SITreeReport& operator=(const SITreeReport&) = delete;

    // Whether the scan is stopped, asked before each table (empty: never). Set before the scans.
    void setStopped(std::function<bool()> stopped) { stopped_ = std::move(stopped); }
    // Whether the input that ends was stopped before the scan could tell what it is (before its
    // first packet, or before the packets showed a transport stream), asked at its end (empty:
    // never): its files are dropped, so that an earlier scan's stay as they were. Set before the
    // scans.
    void setStoppedBeforeInputKnown(std::function<bool()> stopped)
    {
        stoppedBeforeInputKnown_ = std::move(stopped);
    }

    // Scan start: nothing written yet.
    int reset() override;
    // Keeps the name and opens one document per view (documents still open from an input that
    // never ended are closed first, so their files are complete).
    int onInput(const char* name) override;
    // Closes the root element of each document and releases it; the rows of the tables of the input
    // that the limits kept out, when there were any. An input stopped before its first packet
    // leaves no file: its documents are dropped where they can be.
    int onEnd() override;
    // Each table event writes the table into the documents (unless its table_id is excluded in
    // the settings): the writer's result, or -1 when nothing was written.
    int onPAT(PatTable* table) override;
    int onCAT(CatTable* table) override;
    int onPMT(PmtTable* table) override;
    int onSDT(SdtTable* table) override;
    int onNIT(NitTable* table) override;
    int onBAT(BatTable* table) override;
    int onRCT(RctTable* table) override;
    int onEIT(EitTable* table) override;
    int onTimeTable(TdtTotTable* table) override;
    int onAIT(AitTable* table) override;
    int finish() override { return 0; }
    // The report lives as long as the engine.
    int release() override { return 0; }

    const std::string& inputName() const { return inputName_; }
    // What the SI tree documents written in this scan take (as the XML file holds them, frames
    // included), and the tables the limit kept out of them.
    uint64_t writtenBytes() const { return tree_.bytes(); }
    uint32_t tablesNotWritten() const { return tree_.notWritten(); }
    // What the EIT schedule documents written in this scan take, and the schedules left out.
    uint64_t scheduleBytesWritten() const { return schedules_.bytes(); }
    uint32_t schedulesNotWritten() const { return schedules_.notWritten(); }

private:
    // Writes into every open document and releases the writer; -1 without a writer, or when the
    // table does not fit the limit (counted as not written).
    int32_t writeToDocuments(TreeWriterPtr writer);
    bool hasDocument() const;
    void writeHeader(TreeDoc& doc) const;
    // The header comments and the root "SI", left open.
    void openRoot(TreeDoc& doc) const;
    // A schedule's document: the header, the root and the schedule, ended.
    int writeScheduleDocument(TreeDoc& doc, TreeWriter& writer) const;
    // keepFiles false: a document that can be dropped is, nothing of it put in place.
    void closeDocuments(bool keepFiles = true);
    // Tables of that table_id are excluded by the settings.
    bool isExcluded(uint8_t tableId) const;
    // Writes a schedule into the document of its service, within the scan's budget.
    int writeSchedule(EitTable& table, TreeWriter& writer);

    const EngineSettings* settings_;
    SITreeWriterFactory factory_;
    int32_t buildNumber_;
    const ServiceXmlDocFactory* serviceDocs_;
    std::array<SITreeView*, kMaxViews> views_{};
    std::array<TreeDoc*, kMaxViews> docs_{};
    std::size_t viewCount_ = 0;
    std::string inputName_;
    ViolationSink* sink_;
    DocumentBudget tree_;       // the SI tree documents
    DocumentBudget schedules_;  // the EIT schedule documents
    // Where the SI tree documents of the input stand, weighed as the XML file holds them.
    MeteredTreeDoc::State documents_;
    std::function<bool()> stopped_;
    std::function<bool()> stoppedBeforeInputKnown_;
};

std::unique_ptr<SITreeReport> newSITreeReport(const EngineSettings* settings, std::span<SITreeView* const> views,
                                              const ServiceXmlDocFactory* serviceDocs, ViolationSink* sink = nullptr,
                                              uint64_t documentBytes = SITreeReport::kDocumentBytes,
                                              uint64_t scheduleBytes = SITreeReport::kScheduleBytes);

}  // namespace orv
