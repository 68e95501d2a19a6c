/*
 * Turns the tables of a scan into XML-like tree documents. onInput opens one document per view,
 * each table event picks a writer from the factory, and onEnd closes the documents and reports
 * what the limits kept out. Most tables pass through writeToDocuments, which weighs them against
 * the tree budget; EIT schedules take the path of writeSchedule, with a budget and a document of
 * their own. Both budgets run on across the inputs of a scan until reset, while the counts behind
 * the rows start afresh with each input.
 */
#include "engine/reports/SITreeReport.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/common/BoundedText.h"
#include "engine/core/common/EngineSettings.h"
#include "engine/model/violations/ViolationSink.h"
#include "engine/reports/tree/ServiceXmlDocFactory.h"
#include "engine/reports/tree/TreeDocPtr.h"
#include "engine/si/tables/EitTable.h"
#include "engine/si/tables/NitTable.h"
#include "engine/si/tables/SdtTable.h"

namespace orv {

namespace {

// Ids looked up in the settings for tables whose own table_id is not asked here; SDT and NIT
// tables are looked up by the id they carry.
constexpr uint8_t kBatTableId = 0x4A;
constexpr uint8_t kAitTableId = 0x74;
constexpr uint8_t kRctTableId = 0x76;
constexpr uint8_t kEitPresentFollowingTableId = 0x4E;
constexpr uint8_t kEitScheduleTableId = 0x50;

constexpr DocumentBudget::Row kTreeRow{SITreeReport::kLimitRuleId, "SI tree", "tables", "SI tree document"};
constexpr DocumentBudget::Row kScheduleRow{SITreeReport::kScheduleLimitRuleId, "EIT schedules", "schedules",
                                           "EIT schedule document"};

}  // namespace

SITreeReport::SITreeReport(const EngineSettings* settings, std::span<SITreeView* const> views,
                           const ServiceXmlDocFactory* serviceDocs, ViolationSink* sink, uint64_t documentBytes,
                           uint64_t scheduleBytes)
    : settings_(settings),
      factory_(settings),
      buildNumber_(settings != nullptr ? settings->getBuildNumber() : 0),
      serviceDocs_(serviceDocs),
      sink_(sink),
      tree_(documentBytes, kTreeRow),
      schedules_(scheduleBytes, kScheduleRow) {
    // views_ and docs_ hold kMaxViews entries, so views past the third are ignored and the copy
    // cannot run over the array.
    viewCount_ = std::min(views.size(), kMaxViews);
    std::copy_n(views.begin(), viewCount_, views_.begin());
}

SITreeReport::~SITreeReport() { closeDocuments(); }

int SITreeReport::reset() {
    tree_.reset();
    schedules_.reset();
    return 0;
}

void SITreeReport::writeHeader(TreeDoc& doc) const {
    char comment[kMaxCommentChars + 1];
    std::snprintf(comment, sizeof comment, "Report generated Orvane build %d", static_cast<int>(buildNumber_));
    doc.writeComment(comment);
    doc.writeComment(boundedString(inputName_.c_str(), kMaxCommentChars).c_str());
}

// Leaves "SI" open so that tables can be added as its children; closeDocuments or
// writeScheduleDocument ends it.
void SITreeReport::openRoot(TreeDoc& doc) const {
    writeHeader(doc);
    doc.startElement(0, 0, "SI");
}

int SITreeReport::onInput(const char* name) {
    closeDocuments();
    tree_.startInput();
    schedules_.startInput();
    // A null name leaves the previous input's name in place, for the documents and for the rows at
    // the end.
    if (name != nullptr) inputName_ = boundedString(name, kMaxInputNameChars);
    for (std::size_t i = 0; i < viewCount_; ++i) {
        docs_[i] = views_[i] != nullptr ? views_[i]->createDocument(inputName_.c_str()) : nullptr;
        if (docs_[i] != nullptr) openRoot(*docs_[i]);
    }
    // The documents' frame, whatever they get: taken from the limit first (a limit too small for
    // it leaves the documents empty), each table then weighed from where the documents stand.
    MeteredTreeDoc frame;
    openRoot(frame);
    documents_ = frame.state();
    // The frame is taken once, however many views are open. The result needs no check: a refusal
    // marks the budget as reached, and admits then turns away every table of the input.
    if (hasDocument()) tree_.reserve(frame.documentBytes());
    return 0;
}

void SITreeReport::closeDocuments(bool keepFiles) {
    for (TreeDoc*& doc : docs_) {
        if (doc == nullptr) continue;
        // drop stands in for both endElement and release, so the pointer is only cleared
        // afterwards. A document of another kind is ended and released as usual, even when files
        // are not to be kept.
        if (auto* droppable = dynamic_cast<DroppableTreeDoc*>(doc); droppable != nullptr && !keepFiles) {
            droppable->drop();
            doc = nullptr;
            continue;
        }
        doc->endElement();
        doc->release();
        doc = nullptr;
    }
}

int SITreeReport::onEnd() {
    // Without a callback the files are kept. The rows follow while inputName_ still names the
    // input that ended.
    closeDocuments(!(stoppedBeforeInputKnown_ && stoppedBeforeInputKnown_()));
    tree_.endInput(sink_, inputName_);
    schedules_.endInput(sink_, inputName_);
    return 0;
}

bool SITreeReport::hasDocument() const {
    return std::any_of(docs_.begin(), docs_.end(), [](const TreeDoc* doc) { return doc != nullptr; });
}

int32_t SITreeReport::writeToDocuments(TreeWriterPtr writer) {
    if (!writer) return -1;
    // Past a Stop no table is weighed or written (either would walk all of it: the services of an
    // SDT of tens of thousands of them): the tree ends where the scan was stopped.
    if (stopped_ && stopped_()) return -1;
    // With no document open the budget is left alone, so tables that reach no document neither use
    // it up nor count as left out.
    if (hasDocument()) {
        // Every document is handed the same calls: the table is weighed once, before any of them
        // gets it, by what it adds to the XML file (its end tags and the root's included).
        if (!tree_.admits()) return -1;
        // The meter resumes from the documents' present state, and the difference is the table's
        // cost: if they stand at 200 bytes and the meter ends at 950, 750 are taken. The closing
        // tags are in both figures and cancel out. documents_ moves on only after the table is
        // accepted, so a refused table leaves it matching what was written.
        MeteredTreeDoc meter(documents_);
        writer->write(&meter);
        if (!tree_.take(meter.documentBytes() - MeteredTreeDoc::documentBytes(documents_))) return -1;
        documents_ = meter.state();
    }
    int32_t result = 0;
    // The writer runs once for the meter and once per view, so it must give the same output each
    // time. The result returned is the last view's.
    for (std::size_t i = 0; i < viewCount_; ++i) result = writer->write(docs_[i]);
    return result;
}

int SITreeReport::onPAT(PatTable* table) { return writeToDocuments(factory_.newPatWriter(table)); }

int SITreeReport::onCAT(CatTable* table) { return writeToDocuments(factory_.newCatWriter(table)); }

int SITreeReport::onPMT(PmtTable* table) { return writeToDocuments(factory_.newPmtWriter(table)); }

// Without settings nothing is excluded. PAT, CAT, PMT and time tables are written without asking.
bool SITreeReport::isExcluded(uint8_t tableId) const {
    return settings_ != nullptr && settings_->isTableDisabled(tableId);
}

int SITreeReport::onSDT(SdtTable* table) {
    if (table == nullptr || isExcluded(table->getTableId())) return -1;
    return writeToDocuments(factory_.newSdtWriter(table));
}

int SITreeReport::onNIT(NitTable* table) {
    if (table == nullptr || isExcluded(table->getTableId())) return -1;
    return writeToDocuments(factory_.newNitWriter(table));
}

int SITreeReport::onBAT(BatTable* table) {
    if (table == nullptr || isExcluded(kBatTableId)) return -1;
    return writeToDocuments(factory_.newBatWriter(table));
}

int SITreeReport::onRCT(RctTable* table) {
    if (table == nullptr || isExcluded(kRctTableId)) return -1;
    return writeToDocuments(factory_.newRctWriter(table));
}

int SITreeReport::onEIT(EitTable* table) {
    if (table == nullptr) return -1;
    // One id answers for all schedule tables and another for all the rest, whatever table_id the
    // EIT itself carries.
    if (isExcluded(table->isSchedule() ? kEitScheduleTableId : kEitPresentFollowingTableId)) return -1;
    TreeWriterPtr writer = factory_.newEitWriter(table);
    if (!table->isSchedule()) return writeToDocuments(std::move(writer));
    // A schedule without events makes no document and is not counted as left out.
    if (!writer || table->getEventCount() == 0 || serviceDocs_ == nullptr) return -1;
    return writeSchedule(*table, *writer);
}

int SITreeReport::writeScheduleDocument(TreeDoc& doc, TreeWriter& writer) const {
    openRoot(doc);
    const int result = writer.write(&doc);
    doc.endElement();
    return result;
}

int SITreeReport::writeSchedule(EitTable& table, TreeWriter& writer) {
    // Whole or not at all: the document is weighed before it is made.
    if (!schedules_.admits()) return -1;
    // A fresh meter, since each schedule starts a document of its own and pays for its frame as
    // well. A later schedule of the same service is charged in full again, although it rewrites
    // the same document: three versions of 100 KiB take 300 KiB.
    MeteredTreeDoc meter;
    writeScheduleDocument(meter, writer);
    const uint64_t bytes = meter.documentBytes();
    if (!schedules_.take(bytes)) return -1;
    // A schedule goes into a document of its service's own, which the last schedule delivered
    // for that service rewrites.
    XmlTreeDoc* doc = serviceDocs_->newDoc(inputName_.c_str(), table.getOriginalNetworkId(),
                                           table.getTransportStreamId(), table.getServiceId());
    // No document was made, so the bytes go back for later schedules; this one is not counted
    // among those the limit kept out.
    if (doc == nullptr) {
        schedules_.give(bytes);
        return -1;
    }
    const int result = writeScheduleDocument(*doc, writer);
    doc->release();
    return result;
}

int SITreeReport::onTimeTable(TdtTotTable* table) { return writeToDocuments(factory_.newTimeTableWriter(table)); }

int SITreeReport::onAIT(AitTable* table) {
    if (table == nullptr || isExcluded(kAitTableId)) return -1;
    return writeToDocuments(factory_.newAitWriter(table));
}

std::unique_ptr<SITreeReport> newSITreeReport(const EngineSettings* settings, std::span<SITreeView* const> views,
                                              const ServiceXmlDocFactory* serviceDocs, ViolationSink* sink,
                                              uint64_t documentBytes, uint64_t scheduleBytes) {
    return std::make_unique<SITreeReport>(settings, views, serviceDocs, sink, documentBytes, scheduleBytes);
}

}  // namespace orv
