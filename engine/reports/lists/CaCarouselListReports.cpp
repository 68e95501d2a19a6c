#include "engine/reports/lists/CaCarouselListReports.h"

#include <optional>

#include "engine/core/common/StreamClock.h"
#include "engine/model/ScanCoverage.h"
#include "engine/model/components/ComponentRecords.h"
#include "engine/model/rules/CaptureSpan.h"
#include "engine/reports/lists/ListReportHelpers.h"
#include "engine/reports/lists/ListRow.h"

namespace orv {

namespace {

constexpr std::size_t kMaxCellBytes = 127;
// table_ids an EMMECM row shows at most.
constexpr int kShownTableIds = 3;

std::string pidText(uint16_t pid)
{
    return formatText(kMaxCellBytes, "0x%04X", unsigned(pid));
}

std::string countText(uint32_t count)
{
    return formatText(kMaxCellBytes, "%u", unsigned(count));
}

// Calls row for each record of the kind in the input's list, in list order; the report's
// empty-list row (message, then `fillers` empty cells) when the list holds no record.
template <class Record, class Row>
void writeRows(const ListReportBase& report, const ListReportInput& input, ComponentRecordKind kind,
               const char* message, std::size_t fillers, Row row)
{
    const ComponentList* components = input.components;
    SIListView* view = report.view();
    if (view == nullptr || components == nullptr)
        return;
    if (components->empty()) {
        report.writeEmptyListRow(input.coverage, message, fillers);
        return;
    }
    for (const std::unique_ptr<ComponentRecord>& record : *components) {
        if (record != nullptr && record->kind() == kind)
            row(view, static_cast<const Record&>(*record));
    }
}

// What the carousel could not keep ("" when nothing), cut to a cell: first why it was refused a
// PID's sections, when it was, then the counts of what it lost.
std::string lossComment(const CarouselCountsRecord& record)
{
    std::string text = record.getFilterRefusal();
    const std::string lost = carouselLossText(record.getLosses());
    if (!text.empty() && !lost.empty())
        text += ",";
    return cutText(text + lost, kMaxCellBytes);
}

// The comment of a carousel whose sections a Stop kept, in part, from the decoding: what they
// carried (DIIs, blocks, modules, objects) is not known, and none of it is called absent.
std::string notDecodedComment(const CarouselCountsRecord& record)
{
    return notDecodedText(record.getSectionCount(), record.getNotDecodedCount(), "sections");
}

// A comment that calls something of the carousel absent: an error only when the scan read enough to
// show it.
void commentPartRead(ListRow& row, AbsentComment comment)
{
    row.cell(comment.text);
    if (comment.error)
        row.markError();
}

// Why a download carousel without a complete module has none, on the row (an error row unless a
// Stop kept sections from the decoding, or the rest of the input from the reading: then what is
// missing is said of the part read): what it could not keep when it lost something (a carousel
// refused its PID finds no section); else the first of no section, sections not decoded, no DII,
// no DDB (noBlocks) and blocks that never made a module.
void commentNoModule(ListRow& row, const CarouselCountsRecord& record, const char* noBlocks,
                     const ScanCoverage* coverage)
{
    if (std::string lost = lossComment(record); !lost.empty()) {
        row.cell(lost).markError();
    } else if (record.getSectionCount() == 0) {
        commentPartRead(row, nothingReadComment(coverage, "No Sections found", "sections", record.getPid()));
    } else if (record.getNotDecodedCount() > 0) {
        row.cell(notDecodedComment(record));
    } else if (record.getDiiCount() == 0) {
        const std::string sections =
            formatText(kMaxCellBytes, "%u sections, no DIIs", unsigned(record.getSectionCount()));
        commentPartRead(row, partReadComment(coverage, sections, record.getPid()));
    } else if (record.getBlockCount() == 0) {
        commentPartRead(row, partReadComment(coverage, noBlocks, record.getPid()));
    } else {
        const std::string blocks =
            formatText(kMaxCellBytes, "%u data blocks, no complete modules", unsigned(record.getBlockCount()));
        commentPartRead(row, partReadComment(coverage, blocks, record.getPid()));
    }
}

// The comment of a carousel row whose carousel gave something: what it could not keep, an error
// row when it lost anything; else an empty text.
void commentLosses(ListRow& row, const CarouselCountsRecord& record)
{
    const std::string lost = lossComment(record);
    row.cell(lost);
    if (!lost.empty())
        row.markError();
}

// The row of a CA PID; clock gives how long the PID was read (null: a capture taken as long enough).
void emmEcmRow(SIListView* view, const CaRecord& record, const StreamClock* clock, const ScanCoverage& coverage)
{
    ListRow row(view);
    const uint32_t sections = record.getSectionCount();
    row.cell(record.getName()).cell(pidText(record.getPid())).cell(countText(sections));
    if (sections == 0) {
        // A PID refused a filter says which limit refused it. A PID is read from where the table
        // that named it was handled (the sections it carried before are not known; a PMT sent
        // before the first PAT is handled at that PAT): it is missing its sections only when it
        // was read for a CA system's cycle; else its row says how long it was read, and from
        // where, or that the length is unknown; in a stopped scan, that it is of the part read.
        const std::string refused = record.getFilterRefusal();
        const std::optional<uint64_t> from = record.getReadFrom();
        const std::optional<uint64_t> readMs =
            clock != nullptr ? clock->msBetween(from.value_or(0), clock->position()) : std::nullopt;
        row.cell("-");
        if (!refused.empty()) {
            row.cell(cutText(refused, kMaxCellBytes)).markError();
            return;
        }
        // How long the PID was read, and from where: "4.8 s read after its PMT".
        const auto stretch = [&] {
            return !from ? coverage.stretchText(*readMs)
                         : coverage.readText(captureSecondsText(*readMs) +
                                             (record.isReadFromFirstPat() ? " s read after the first PAT"
                                              : record.isEcm()            ? " s read after its PMT"
                                                                          : " s read after the CAT"));
        };
        switch (clock == nullptr ? PeriodCoverage::Covered : coverage.coverage(readMs, kCaCyclePeriodMs)) {
        case PeriodCoverage::Covered:
            // A stopped scan's claim is of the part read.
            if (!coverage.stopped())
                row.cell("No Sections Found");
            else if (readMs)
                row.cell("No Sections Found in the " + stretch());
            else
                row.cell(std::string("No Sections Found ") + coverage.wholeReadText());
            row.markError();
            break;
        case PeriodCoverage::Short:
            row.cell("No Sections in the " + stretch());
            break;
        case PeriodCoverage::Unknown:
            row.cell(std::string("No Sections ") + coverage.unknownLengthText());
            break;
        }
        return;
    }
    uint8_t tableIds[kShownTableIds] = {};
    const int listed = record.listTableIds(tableIds, kShownTableIds);
    std::string text;
    for (int i = 0; i < listed && i < kShownTableIds; ++i)
        text += formatText(kMaxCellBytes, i == 0 ? "0x%02X" : ",0x%02X", unsigned(tableIds[i]));
    row.cell(text.empty() ? std::string("-") : text).cell("");
}

void softwareUpdateRow(SIListView* view, const SoftwareUpdateRecord& record, const ScanCoverage* coverage)
{
    ListRow row(view);
    const bool noSection = record.getSectionCount() == 0;
    row.cell(record.getName()).cell(pidText(record.getPid()));
    row.cell(record.isCarousel() && noSection ? std::string("-")
                                              : formatText(kMaxCellBytes, "0x%04X", unsigned(record.getOuiOrLastEventCount())));
    // A DSI may be in the sections a Stop kept from the decoding: one layer is not claimed then.
    row.cell(noSection                          ? "-"
             : record.isCarousel()              ? "Object"
             : record.getDsiCount() > 0         ? "2-Layer"
             : record.getNotDecodedCount() > 0 ? "-"
                                                : "1-Layer");
    row.cell(countText(record.getStreamEventCount())).cell(countText(record.getModuleFileCount()));
    if (record.getModuleFileCount() > 0) {
        commentLosses(row, record);
        return;
    }
    commentNoModule(row, record, "No Modules", coverage);
}

void metadataRow(SIListView* view, const MetadataRecord& record)
{
    ListRow row(view);
    row.cell(record.getName())
        .cell(pidText(record.getPid()))
        .cell(countText(record.getModuleFileCount()))
        .cell(countText(record.getObjectCount()));
    commentLosses(row, record);
}

void carouselRow(SIListView* view, const CarouselRecord& record, const ScanCoverage* coverage)
{
    ListRow row(view);
    row.cell(record.getName())
        .cell(pidText(record.getPid()))
        .cell(countText(record.getModuleFileCount()))
        .cell(countText(record.getObjectCount()));
    if (record.getObjectCount() > 0) {
        commentLosses(row, record);
        return;
    }
    if (record.getModuleFileCount() == 0) {
        commentNoModule(row, record, "No Modules Found", coverage);
        return;
    }
    const std::string lost = lossComment(record);
    if (!lost.empty() || record.getNotDecodedCount() > 0) {
        const std::string first = record.getNotDecodedCount() > 0 ? notDecodedComment(record) : "No Objects Found";
        row.cell(lost.empty() ? first : formatText(kMaxCellBytes, "%s,%s", first.c_str(), lost.c_str()));
        if (!lost.empty())
            row.markError();
        return;
    }
    // The objects may be in modules the rest of a stopped scan's input carries.
    commentPartRead(row, partReadComment(coverage, "No Objects Found", record.getPid()));
}

}  // namespace

EmmEcmListReport::EmmEcmListReport(SIListView* view, const StreamClock* clock)
    : ListReportBase(view, listcolumns::kEmmEcm), clock_(clock)
{
}

int32_t EmmEcmListReport::update(const ListReportInput& input)
{
    const ScanCoverage whole;
    const ScanCoverage& coverage = input.coverage != nullptr ? *input.coverage : whole;
    writeRows<CaRecord>(*this, input, ComponentRecordKind::Ca, "No EMM/ECM found", 4,
                        [&](SIListView* view, const CaRecord& record) { emmEcmRow(view, record, clock_, coverage); });
    return -1;
}

SoftwareUpdateListReport::SoftwareUpdateListReport(SIListView* view, AnalysisGate analysis)
    : ListReportBase(view, listcolumns::kSoftwareUpdate, analysis)
{
}

int32_t SoftwareUpdateListReport::update(const ListReportInput& input)
{
    writeRows<SoftwareUpdateRecord>(
        *this, input, ComponentRecordKind::SoftwareUpdate, "No Download Carousels", 5,
        [&](SIListView* view, const SoftwareUpdateRecord& record) { softwareUpdateRow(view, record, input.coverage); });
    return -1;
}

MetadataListReport::MetadataListReport(SIListView* view, AnalysisGate analysis)
    : ListReportBase(view, listcolumns::kMetadata, analysis)
{
}

int32_t MetadataListReport::update(const ListReportInput& input)
{
    writeRows<MetadataRecord>(*this, input, ComponentRecordKind::Metadata,
                              "No TV-Anytime Metadata Carousels Found", 2, metadataRow);
    return -1;
}

CarouselListReport::CarouselListReport(SIListView* view, AnalysisGate analysis)
    : ListReportBase(view, listcolumns::kCarousel, analysis)
{
}

int32_t CarouselListReport::update(const ListReportInput& input)
{
    writeRows<CarouselRecord>(
        *this, input, ComponentRecordKind::Carousel, "No Carousels Found", 2,
        [&](SIListView* view, const CarouselRecord& record) { carouselRow(view, record, input.coverage); });
    return -1;
}

std::unique_ptr<ListReport> newEmmEcmListReport(SIListView* view, const StreamClock* clock)
{
    return std::make_unique<EmmEcmListReport>(view, clock);
}

std::unique_ptr<ListReport> newSoftwareUpdateListReport(SIListView* view, AnalysisGate analysis)
{
    return std::make_unique<SoftwareUpdateListReport>(view, analysis);
}

std::unique_ptr<ListReport> newMetadataListReport(SIListView* view, AnalysisGate analysis)
{
    return std::make_unique<MetadataListReport>(view, analysis);
}

std::unique_ptr<ListReport> newCarouselListReport(SIListView* view, AnalysisGate analysis)
{
    return std::make_unique<CarouselListReport>(view, analysis);
}

}  // namespace orv
