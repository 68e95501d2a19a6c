#pragma once

// What the SI report coordinator calls of the result list reports and the SI exports when an
// input ends. The reports side implements these.

#include <cstdint>
#include <memory>

#include "engine/core/engine/WorkAfterAbort.h"
#include "engine/model/ComponentLists.h"
#include "engine/model/store/SIModel.h"

namespace orv {

class EitLeftOutSource;
class PidStatistics;
class ScanCoverage;

// What one list report is given to fill its list from; what is null is listed as nothing.
struct ListReportInput {
    const PidUsageMap* pidUsage = nullptr;
    const PidStatistics* pidStatistics = nullptr;
    const ProgramList* programs = nullptr;
    const NetworkList* networks = nullptr;
    const CridGroupList* crids = nullptr;
    const ComponentList* components = nullptr;
    const ComponentList* secondComponents = nullptr;
    // Asked between two rows where a list grows with the input (null: the list is written whole).
    // A list it stops writes no row that sums it up or says it found nothing.
    WorkAfterAbort* work = nullptr;
    // Of which services EIT may have come that did not reach the tables (null: of none).
    EitLeftOutSource* eitLeftOut = nullptr;
    // What the scan covered: a stopped scan's rows speak of the part read, and call nothing
    // missing it did not read far enough to find (null: an input read to its end).
    const ScanCoverage* coverage = nullptr;
    // What the work after a Stop left out of the model the list reads (the program list counts it
    // in its last row).
    ListLeftOut modelLeftOut{};
};

// The builder of one result list. Reports are made once, when the engine is made, and live as
// long as the engine; none has a lock: they are made on the thread that makes the engine, cleared
// and saved on the caller's scan thread, named and updated on "ScanRunner", and the coordinator
// that drives them is never entered by two threads at once. Results are 0 or -1; no caller reads
// them.
class ListReport {
public:
    virtual ~ListReport() = default;
    // Empties the report's list; its columns stay.
    virtual int32_t clear() = 0;
    // Keeps the base name of the stream path.
    virtual int32_t setStreamName(const char* path) = 0;
    // Writes the rows of the input that ends.
    virtual int32_t update(const ListReportInput& input) = 0;
    // The list is complete (end of the scan).
    virtual int32_t save() = 0;
    // Says in one row that the work a Stop allows at the end of the input (WorkAfterAbort) ended
    // before this list was filled (reached: false), or while it was (reached: true), so that a
    // list a Stop left short never reads as one the stream left so.
    virtual int32_t writeStoppedRow(bool reached)
    {
        (void)reached;
        return -1;
    }
};

// The slots of the list report manager, one per result list (27 is not used).
enum class ListReportSlot : int {
    PidList = 1, SectionList = 2, Pcr = 3, Repetition = 4, ProgList = 5, Subtitles = 6, EmmEcm = 7,
    Teletext = 8, SoftwareUpdate = 9, Metadata = 10, Mheg5 = 11, GuidePlusList = 12, HbbtvList = 13,
    AudioList = 14, Multiplexes = 15, Bouquets = 16, TargetRegions = 17, NetworkChanges = 18,
    ServicesActualTs = 19, ServicesOtherTs = 20, ServicesLinkage = 21, ServicesSimulcast = 22, StreamStats = 23,
    EitPfList = 24, EitSchList = 25, Vbi = 26, Crids = 28, SeriesCrid = 29, RecommendCrid = 30, EventLinkage = 31,
};
inline constexpr int kListReportSlotCount = 32;

// Makes the report of each result list (each adds its columns to its view as it is made); each
// belongs to the caller. Null for a slot that makes no report.
class ListReportManager {
public:
    virtual ~ListReportManager() = default;
    virtual std::unique_ptr<ListReport> newListReport(ListReportSlot slot) = 0;
};

// The writer of one SI export file, made per input; release is its destruction. work is asked
// between two elements that grow with the input (null: the file is written whole); a file it
// stops is not put in place.
class SIExportWriter {
public:
    virtual ~SIExportWriter() = default;
    virtual int32_t write(WorkAfterAbort* work) = 0;
};

// Makes the SI export writers of one input; each gives null when its file cannot be opened.
class SIExport {
public:
    virtual ~SIExport() = default;
    virtual void setStreamName(const char* name) = 0;
    virtual std::unique_ptr<SIExportWriter> exportPids(const PidUsageMap* pidUsage, const PidStatistics* statistics) = 0;
    virtual std::unique_ptr<SIExportWriter> exportNetworks(const NetworkList* networks, const ProgramList* programs) = 0;
    virtual std::unique_ptr<SIExportWriter> exportPrograms(const ProgramList* programs) = 0;
    virtual std::unique_ptr<SIExportWriter> exportServices(const NetworkList* networks, const ProgramList* programs) = 0;
    virtual std::unique_ptr<SIExportWriter> exportBouquets(const NetworkList* networks) = 0;
    virtual std::unique_ptr<SIExportWriter> exportProgramCrids(const CridGroupList* groups) = 0;
    virtual std::unique_ptr<SIExportWriter> exportSeriesCrids(const CridGroupList* groups) = 0;
    virtual std::unique_ptr<SIExportWriter> exportRecommendationCrids(const CridGroupList* groups) = 0;
    virtual std::unique_ptr<SIExportWriter> exportPromotionalLinks(const ImageIconList* imageIcons) = 0;
};

}  // namespace orv
