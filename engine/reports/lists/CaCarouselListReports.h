#pragma once

// The lists of what the section-based stream handlers collected, one row per component record of
// the component registry (read after the handlers have stopped):
// - EMMECM: every EMM and ECM PID with its section count and up to three of its table_ids, counted
//   from where the CAT or PMT that named the PID was handled; a PID without sections is an error
//   row once it was read for a CA system's cycle, else its row says how long it was read;
// - SOFTWAREUPDATE: system software update and over-air download carousels;
// - METADATA: TV-Anytime metadata carousels;
// - MHEG5, GUIDEPLUSLIST and HBBTVLIST: object carousels of interactive applications, one
//   CarouselListReport on each view.
// A row whose carousel gave nothing usable says why in its comment and is an error row, unless a
// Stop kept sections of the carousel from the decoding: its count of sections then holds the
// dropped ones, and where the comment would call absent what they may carry (no DII, no block, no
// complete module, no object, one layer only), the row says how many of them were not decoded
// (notDecodedText), not as an error. The metadata row's counts are of what was decoded, only
// smaller after a Stop: it calls nothing absent. A carousel
// row whose carousel could not keep everything (objects not exported, modules refused by a limit
// or the memory budget, modules that did not inflate, output paths refused) says so in its comment
// ("12 objects not exported,1 modules refused") and is an error row, whatever else it gave. An
// empty component list gives the list's single message row (the carousel lists say instead that
// they were not scanned when their analysis was switched off); no list (or no view) writes nothing.

#include "engine/reports/lists/ListReportBase.h"

namespace orv {

class StreamClock;

class EmmEcmListReport final : public ListReportBase {
public:
    // The clock gives the length of the capture (borrowed; null: a capture taken as long enough).
    explicit EmmEcmListReport(SIListView* view, const StreamClock* clock = nullptr);
    // Rows of input.components (CA records); the PID usage map is not read. -1.
    int32_t update(const ListReportInput& input) override;

private:
    const StreamClock* clock_;
};

class SoftwareUpdateListReport final : public ListReportBase {
public:
    explicit SoftwareUpdateListReport(SIListView* view, AnalysisGate analysis = {});
    int32_t update(const ListReportInput& input) override;
};

class MetadataListReport final : public ListReportBase {
public:
    explicit MetadataListReport(SIListView* view, AnalysisGate analysis = {});
    int32_t update(const ListReportInput& input) override;
};

class CarouselListReport final : public ListReportBase {
public:
    explicit CarouselListReport(SIListView* view, AnalysisGate analysis = {});
    int32_t update(const ListReportInput& input) override;
};

std::unique_ptr<ListReport> newEmmEcmListReport(SIListView* view, const StreamClock* clock = nullptr);
std::unique_ptr<ListReport> newSoftwareUpdateListReport(SIListView* view, AnalysisGate analysis = {});
std::unique_ptr<ListReport> newMetadataListReport(SIListView* view, AnalysisGate analysis = {});
std::unique_ptr<ListReport> newCarouselListReport(SIListView* view, AnalysisGate analysis = {});

}  // namespace orv
