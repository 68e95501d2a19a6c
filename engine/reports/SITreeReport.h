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

#include "engine/reports/writers/SITreeWriterFactory.h"
#include "orvane/TreeDoc.h"
#include "orvane/Views.h"

namespace orv {

class CatTable;
class EngineSettings;
class PatTable;
class PmtTable;
class ServiceXmlDocFactory;

class SITreeReport {
public:
    static constexpr std::size_t kMaxViews = 3;
    static constexpr std::size_t kMaxInputNameChars = 511;
    static constexpr std::size_t kMaxCommentChars = 255;

    // Up to three views, written in the order given; null views are skipped.
    SITreeReport(const EngineSettings* settings, std::span<SITreeView* const> views,
                 const ServiceXmlDocFactory* serviceDocs);
    ~SITreeReport();
    SITreeReport(const SITreeReport&) = delete;
    SITreeReport& operator=(const SITreeReport&) = delete;

    int32_t reset() { return 0; }
    // Keeps the name and opens one document per view (documents still open from an input that
    // never ended are closed first, so their files are complete).
    int32_t onInput(const char* name);
    // Closes the root element of each document and releases it.
    int32_t onEnd();
    int32_t onPAT(PatTable* table);
    int32_t onCAT(CatTable* table);
    int32_t onPMT(PmtTable* table);
    int32_t finish() { return 0; }
    // The report lives as long as the engine.
    int32_t release() { return 0; }

    const std::string& inputName() const { return inputName_; }

private:
    // Writes into every open document and releases the writer; -1 without a writer.
    int32_t writeToDocuments(TreeWriterPtr writer);
    void writeHeader(TreeDoc& doc) const;
    void closeDocuments();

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
