#pragma once
// Writes every complete table of a scan into the SI tree documents of the current input: one
// document per tree view (the engine's XML file first, the desktop program's tree second), each
// opened with two header comments and the root "SI" when the input starts and closed when it
// ends. EIT schedule sub-tables go instead into one XML document per service.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/core/scan/SITableListener.h"
#include "engine/reports/writers/SITreeWriterFactory.h"
#include "orvane/TreeDoc.h"
#include "orvane/Views.h"

namespace orv {

class EngineSettings;
class ServiceXmlDocFactory;

class SITreeReport final : public SITableListener {
public:
    static constexpr std::size_t kMaxViews = 3;
    static constexpr std::size_t kMaxInputNameChars = 511;
    static constexpr std::size_t kMaxCommentChars = 255;

    // Up to three views, written in the order given; null views are skipped.
    SITreeReport(const EngineSettings* settings, std::span<SITreeView* const> views,
                 const ServiceXmlDocFactory* serviceDocs);
    ~SITreeReport() override;
    SITreeReport(const SITreeReport&) = delete;
    SITreeReport& operator=(const SITreeReport&) = delete;

    int reset() override { return 0; }
    // Keeps the name and opens one document per view (documents still open from an input that
    // never ended are closed first, so their files are complete).
    int onInput(const char* name) override;
    // Closes the root element of each document and releases it.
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

private:
    // Writes into every open document and releases the writer; -1 without a writer.
    int32_t writeToDocuments(TreeWriterPtr writer);
    void writeHeader(TreeDoc& doc) const;
    void closeDocuments();
    // Tables of that table_id are excluded by the settings.
    bool isExcluded(uint8_t tableId) const;

    const EngineSettings* settings_;
    SITreeWriterFactory factory_;
    int32_t buildNumber_;
    const ServiceXmlDocFactory* serviceDocs_;
    std::array<SITreeView*, kMaxViews> views_{};
    std::array<TreeDoc*, kMaxViews> docs_{};
    std::size_t viewCount_ = 0;
    std::string inputName_;
};

std::unique_ptr<SITreeReport> newSITreeReport(const EngineSettings* settings, std::span<SITreeView* const> views,
                                              const ServiceXmlDocFactory* serviceDocs);

}  // namespace orv
