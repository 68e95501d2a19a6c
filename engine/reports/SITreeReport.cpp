#include "engine/reports/SITreeReport.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/common/BoundedText.h"
#include "engine/core/common/EngineSettings.h"
#include "engine/model/violations/ViolationSink.h"
#include "engine/reports/tree/MeteredTreeDoc.h"
#include "engine/reports/tree/ServiceXmlDocFactory.h"
#include "engine/si/tables/EitTable.h"
#include "engine/si/tables/NitTable.h"
#include "engine/si/tables/SdtTable.h"

namespace orv {

namespace {

constexpr uint8_t kBatTableId = 0x4A;
constexpr uint8_t kAitTableId = 0x74;
constexpr uint8_t kRctTableId = 0x76;
constexpr uint8_t kEitPresentFollowingTableId = 0x4E;
constexpr uint8_t kEitScheduleTableId = 0x50;

}  // namespace

SITreeReport::SITreeReport(const EngineSettings* settings, std::span<SITreeView* const> views,
                           const ServiceXmlDocFactory* serviceDocs, ViolationSink* sink, uint64_t documentBytes,
                           uint64_t scheduleBytes)
    : settings_(settings),
      factory_(settings),
      buildNumber_(settings != nullptr ? settings->getBuildNumber() : 0),
      serviceDocs_(serviceDocs),
      sink_(sink),
      documentBytes_(documentBytes),
      schedules_(OutputLimits{scheduleBytes, 0}) {
    viewCount_ = std::min(views.size(), kMaxViews);
    std::copy_n(views.begin(), viewCount_, views_.begin());
}

SITreeReport::~SITreeReport() { closeDocuments(); }

int SITreeReport::reset() {
    writtenBytes_ = 0;
    tablesNotWritten_ = 0;
    notWrittenOfInput_ = 0;
    schedules_.reset();
    scheduleLimitReached_ = false;
    schedulesNotWritten_ = 0;
    schedulesNotWrittenOfInput_ = 0;
    return 0;
}

void SITreeReport::writeHeader(TreeDoc& doc) const {
    char comment[kMaxCommentChars + 1];
    std::snprintf(comment, sizeof comment, "Report generated Orvane build %d", static_cast<int>(buildNumber_));
    doc.writeComment(comment);
    doc.writeComment(boundedString(inputName_.c_str(), kMaxCommentChars).c_str());
}

int SITreeReport::onInput(const char* name) {
    closeDocuments();
    notWrittenOfInput_ = 0;
    schedulesNotWrittenOfInput_ = 0;
    if (name != nullptr) inputName_ = boundedString(name, kMaxInputNameChars);
    for (std::size_t i = 0; i < viewCount_; ++i) {
        docs_[i] = views_[i] != nullptr ? views_[i]->createDocument(inputName_.c_str()) : nullptr;
        if (docs_[i] == nullptr) continue;
        writeHeader(*docs_[i]);
        docs_[i]->startElement(0, 0, "SI");
    }
    return 0;
}

void SITreeReport::closeDocuments() {
    for (TreeDoc*& doc : docs_) {
        if (doc == nullptr) continue;
        doc->endElement();
        doc->release();
        doc = nullptr;
    }
}

int SITreeReport::onEnd() {
    closeDocuments();
    if (notWrittenOfInput_ > 0 && sink_ != nullptr)
        sink_->report(kLimitRuleId, 1,
                      "SI tree of %s: %u tables not written, the scan's SI tree document limit (%llu KiB) was reached",
                      inputName_.c_str(), unsigned(notWrittenOfInput_),
                      static_cast<unsigned long long>(documentBytes_ >> 10));
    if (schedulesNotWrittenOfInput_ > 0 && sink_ != nullptr)
        sink_->report(kScheduleLimitRuleId, 1,
                      "EIT schedules of %s: %u schedules not written, the scan's EIT schedule document limit "
                      "(%llu KiB) was reached",
                      inputName_.c_str(), unsigned(schedulesNotWrittenOfInput_),
                      static_cast<unsigned long long>(schedules_.limits().bytes >> 10));
    notWrittenOfInput_ = 0;
    schedulesNotWrittenOfInput_ = 0;
    return 0;
}

bool SITreeReport::hasDocument() const {
    return std::any_of(docs_.begin(), docs_.end(), [](const TreeDoc* doc) { return doc != nullptr; });
}

int32_t SITreeReport::writeToDocuments(TreeWriterPtr writer) {
    if (!writer) return -1;
    if (hasDocument() && writtenBytes_ >= documentBytes_) {
        ++tablesNotWritten_;
        ++notWrittenOfInput_;
        return -1;
    }
    // Every document is handed the same calls: the table weighs what the first of them was handed,
    // and only that one is metered.
    int32_t result = 0;
    bool metered = false;
    for (std::size_t i = 0; i < viewCount_; ++i) {
        if (docs_[i] == nullptr || metered) {
            result = writer->write(docs_[i]);
            continue;
        }
        MeteredTreeDoc meter(*docs_[i]);
        result = writer->write(&meter);
        writtenBytes_ += meter.bytes();
        metered = true;
    }
    return result;
}

int SITreeReport::onPAT(PatTable* table) { return writeToDocuments(factory_.newPatWriter(table)); }

int SITreeReport::onCAT(CatTable* table) { return writeToDocuments(factory_.newCatWriter(table)); }

int SITreeReport::onPMT(PmtTable* table) { return writeToDocuments(factory_.newPmtWriter(table)); }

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
    if (isExcluded(table->isSchedule() ? kEitScheduleTableId : kEitPresentFollowingTableId)) return -1;
    TreeWriterPtr writer = factory_.newEitWriter(table);
    if (!table->isSchedule()) return writeToDocuments(std::move(writer));
    if (!writer || table->getEventCount() == 0 || serviceDocs_ == nullptr) return -1;
    return writeSchedule(*table, *writer);
}

int SITreeReport::writeSchedule(EitTable& table, TreeWriter& writer) {
    if (scheduleLimitReached_) {
        ++schedulesNotWritten_;
        ++schedulesNotWrittenOfInput_;
        return -1;
    }
    // A schedule goes into a document of its service's own, which the last schedule delivered
    // for that service rewrites.
    XmlTreeDoc* doc = serviceDocs_->newDoc(inputName_.c_str(), table.getOriginalNetworkId(),
                                           table.getTransportStreamId(), table.getServiceId());
    if (doc == nullptr) return -1;
    writeHeader(*doc);
    doc->startElement(0, 0, "SI");
    const int result = writer.write(doc);
    doc->endElement();
    // Whole or not at all: a document past what is left of the budget is removed unseen, and the
    // budget is reached.
    const uint64_t bytes = doc->end();
    if (!schedules_.take(bytes, 0)) {
        doc->drop();
        scheduleLimitReached_ = true;
        ++schedulesNotWritten_;
        ++schedulesNotWrittenOfInput_;
        return -1;
    }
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
