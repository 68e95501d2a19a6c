#include "engine/reports/lists/ListReportManager.h"

#include "engine/core/engine/ListViewSet.h"
#include "engine/reports/lists/AnalysisSwitches.h"
#include "engine/reports/lists/CaCarouselListReports.h"
#include "engine/reports/lists/CridListReport.h"
#include "engine/reports/lists/EitListReport.h"
#include "engine/reports/lists/HandlerListReports.h"
#include "engine/reports/lists/LinkageListReports.h"
#include "engine/reports/lists/ListReportBase.h"
#include "engine/reports/lists/NetworkListReports.h"
#include "engine/reports/lists/PcrListReport.h"
#include "engine/reports/lists/PidListReport.h"
#include "engine/reports/lists/ProgramListReport.h"
#include "engine/reports/lists/SectionListReports.h"
#include "engine/reports/lists/ServiceListReports.h"
#include "engine/reports/lists/StreamHealthReport.h"
#include "engine/reports/lists/TargetRegionListReport.h"

namespace orv {

namespace {

using Slot = ListReportSlot;
using View = ListViewSet::List;
namespace cols = listcolumns;

// Makes the report of a list whose rows are built: it adds its own columns.
using MakeReport = std::unique_ptr<ListReport> (*)(const ListReportSources& sources, SIListView* view);

// One result list: its slot, its view and its columns. A row without a maker gives the list's
// frame (its columns, no rows); a report that builds the rows replaces its row's maker.
struct ReportRow {
    Slot slot;
    View view;
    cols::Columns columns;
    MakeReport make = nullptr;
};

std::unique_ptr<ListReport> makePidList(const ListReportSources& s, SIListView* view)
{
    return newPidListReport(view, s.hiddenPidRecords, s.repetitionMonitor, s.pcrAnalyser, s.clock, s.violationSink);
}

std::unique_ptr<ListReport> makeSectionList(const ListReportSources& s, SIListView* view)
{
    return newSectionListReport(view, s.sectionRecords);
}

std::unique_ptr<ListReport> makePcrList(const ListReportSources& s, SIListView* view)
{
    return newPcrListReport(view, s.views != nullptr ? s.views->getPcrHistogram() : nullptr, s.pcrAnalyser,
                            s.repetitionMonitor, s.clock);
}

std::unique_ptr<ListReport> makeRepetitionList(const ListReportSources& s, SIListView* view)
{
    return newRepetitionListReport(view, s.repetitionMonitor, s.clock, s.violationSink);
}

// The lists of the stream handlers: each is filled only when its analysis is switched on.
std::unique_ptr<ListReport> makeSubtitleList(const ListReportSources& s, SIListView* view)
{
    return newSubtitleListReport(view, s.pidStatistics, {s.settings, &analyses::kDvbSubtitles});
}

std::unique_ptr<ListReport> makeTeletextList(const ListReportSources& s, SIListView* view)
{
    return newTeletextListReport(view, {s.settings, &analyses::kTeletext});
}

std::unique_ptr<ListReport> makeAudioList(const ListReportSources& s, SIListView* view)
{
    return newAudioListReport(view, s.pidStatistics, {s.settings, &analyses::kAudio});
}

// VBI rows also come from teletext services; VBI data streams only when their switch is on.
std::unique_ptr<ListReport> makeVbiList(const ListReportSources& s, SIListView* view)
{
    return newVbiListReport(view, {s.settings, &analyses::kVbi});
}

std::unique_ptr<ListReport> makeStreamHealth(const ListReportSources& s, SIListView* view)
{
    return newStreamHealthReport(view, s.violationSink, s.pcrAnalyser, s.repetitionMonitor, s.pidStatistics,
                                 s.clock);
}

std::unique_ptr<ListReport> makeProgramList(const ListReportSources& sources, SIListView* view)
{
    return newProgramListReport(view, sources.pidStatistics, sources.violationSink);
}

// The lists of the section-based handlers: they read the component records alone. The EMM and
// ECM dumpers run in every scan; each carousel list only when its analysis is switched on.
std::unique_ptr<ListReport> makeEmmEcmList(const ListReportSources& s, SIListView* view)
{
    return newEmmEcmListReport(view, s.clock);
}

std::unique_ptr<ListReport> makeSoftwareUpdateList(const ListReportSources& s, SIListView* view)
{
    return newSoftwareUpdateListReport(view, {s.settings, &analyses::kSoftwareUpdate});
}

std::unique_ptr<ListReport> makeMetadataList(const ListReportSources& s, SIListView* view)
{
    return newMetadataListReport(view, {s.settings, &analyses::kMetadataCarousels});
}

// MHEG5, GUIDEPLUSLIST and HBBTVLIST: one carousel list report on each view, all three filled by
// the one switch of interactive application carousels.
std::unique_ptr<ListReport> makeCarouselList(const ListReportSources& s, SIListView* view)
{
    return newCarouselListReport(view, {s.settings, &analyses::kApplicationCarousels});
}

// The lists of the SI model: they read the network list alone.
std::unique_ptr<ListReport> makeMultiplexList(const ListReportSources&, SIListView* view)
{
    return newMultiplexListReport(view);
}

std::unique_ptr<ListReport> makeBouquetList(const ListReportSources&, SIListView* view)
{
    return newBouquetListReport(view);
}

std::unique_ptr<ListReport> makeTargetRegionList(const ListReportSources&, SIListView* view)
{
    return newTargetRegionListReport(view);
}

std::unique_ptr<ListReport> makeNetworkChangeList(const ListReportSources&, SIListView* view)
{
    return newNetworkChangeListReport(view);
}

std::unique_ptr<ListReport> makeActualServiceList(const ListReportSources&, SIListView* view)
{
    return newServiceListReport(view, true);
}

std::unique_ptr<ListReport> makeOtherServiceList(const ListReportSources&, SIListView* view)
{
    return newServiceListReport(view, false);
}

std::unique_ptr<ListReport> makeServiceLinkageList(const ListReportSources&, SIListView* view)
{
    return newServiceLinkageListReport(view);
}

std::unique_ptr<ListReport> makeSimulcastList(const ListReportSources&, SIListView* view)
{
    return newSimulcastListReport(view);
}

std::unique_ptr<ListReport> makeEventLinkageList(const ListReportSources&, SIListView* view)
{
    return newEventLinkageListReport(view);
}

// The two EIT lists also report schedule findings to the sink. The schedule list is filled only
// when the schedule is decoded (the DTR switch).
std::unique_ptr<ListReport> makePresentFollowingList(const ListReportSources& s, SIListView* view)
{
    return newEitListReport(view, true, s.violationSink);
}

std::unique_ptr<ListReport> makeScheduleList(const ListReportSources& s, SIListView* view)
{
    return newEitListReport(view, false, s.violationSink, {s.settings, &analyses::kDigitalTvRecorder});
}

// The three CRID lists, one per crid_type, each naming its kind in its violation; like the
// schedule list, filled only with the DTR switch on.
std::unique_ptr<ListReport> makeProgrammeCridList(const ListReportSources& s, SIListView* view)
{
    return newCridListReport(view, s.violationSink, "programme", {s.settings, &analyses::kDigitalTvRecorder});
}

std::unique_ptr<ListReport> makeSeriesCridList(const ListReportSources& s, SIListView* view)
{
    return newCridListReport(view, s.violationSink, "series", {s.settings, &analyses::kDigitalTvRecorder});
}

std::unique_ptr<ListReport> makeRecommendationCridList(const ListReportSources& s, SIListView* view)
{
    return newCridListReport(view, s.violationSink, "recommendation", {s.settings, &analyses::kDigitalTvRecorder});
}

const ReportRow kReports[] = {
    {Slot::PidList, View::PidList, cols::kPidList, makePidList},
    {Slot::SectionList, View::SectionList, cols::kSectionList, makeSectionList},
    {Slot::Pcr, View::Pcr, cols::kPcr, makePcrList},
    {Slot::Repetition, View::Repetition, cols::kRepetition, makeRepetitionList},
    {Slot::ProgList, View::ProgList, cols::kProgramList, makeProgramList},
    {Slot::Subtitles, View::Subtitles, cols::kSubtitles, makeSubtitleList},
    {Slot::EmmEcm, View::EmmEcm, cols::kEmmEcm, makeEmmEcmList},
    {Slot::Teletext, View::Teletext, cols::kTeletext, makeTeletextList},
    {Slot::SoftwareUpdate, View::SoftwareUpdate, cols::kSoftwareUpdate, makeSoftwareUpdateList},
    {Slot::Metadata, View::Metadata, cols::kMetadata, makeMetadataList},
    {Slot::Mheg5, View::Mheg5, cols::kCarousel, makeCarouselList},
    {Slot::GuidePlusList, View::GuidePlusList, cols::kCarousel, makeCarouselList},
    {Slot::HbbtvList, View::HbbtvList, cols::kCarousel, makeCarouselList},
    {Slot::AudioList, View::AudioList, cols::kAudio, makeAudioList},
    {Slot::Multiplexes, View::Multiplexes, cols::kMultiplexes, makeMultiplexList},
    {Slot::Bouquets, View::Bouquets, cols::kBouquets, makeBouquetList},
    {Slot::TargetRegions, View::TargetRegions, cols::kTargetRegions, makeTargetRegionList},
    {Slot::NetworkChanges, View::NetworkChanges, cols::kNetworkChanges, makeNetworkChangeList},
    {Slot::ServicesActualTs, View::ServicesActualTs, cols::kServices, makeActualServiceList},
    {Slot::ServicesOtherTs, View::ServicesOtherTs, cols::kServices, makeOtherServiceList},
    {Slot::ServicesLinkage, View::ServicesLinkage, cols::kLinkage, makeServiceLinkageList},
    {Slot::ServicesSimulcast, View::ServicesSimulcast, cols::kSimulcast, makeSimulcastList},
    {Slot::StreamStats, View::StreamStats, cols::kStreamHealth, makeStreamHealth},
    {Slot::EitPfList, View::EitPfList, cols::kEitPresentFollowing, makePresentFollowingList},
    {Slot::EitSchList, View::EitSchList, cols::kEitSchedule, makeScheduleList},
    {Slot::Vbi, View::Vbi, cols::kVbi, makeVbiList},
    {Slot::Crids, View::Crids, cols::kCrids, makeProgrammeCridList},
    {Slot::SeriesCrid, View::SeriesCrid, cols::kCrids, makeSeriesCridList},
    {Slot::RecommendCrid, View::RecommendCrid, cols::kCrids, makeRecommendationCridList},
    {Slot::EventLinkage, View::EventLinkage, cols::kLinkage, makeEventLinkageList},
};

class ResultListReportManager final : public ListReportManager {
public:
    explicit ResultListReportManager(const ListReportSources& sources) : sources_(sources) {}

    std::unique_ptr<ListReport> newListReport(Slot slot) override
    {
        for (const ReportRow& row : kReports) {
            if (row.slot != slot)
                continue;
            SIListView* view = sources_.views != nullptr ? sources_.views->list(row.view) : nullptr;
            if (row.make != nullptr)
                return row.make(sources_, view);
            return std::make_unique<FrameListReport>(view, row.columns);
        }
        return nullptr;
    }

private:
    ListReportSources sources_;
};

}  // namespace

std::unique_ptr<ListReportManager> newListReportManager(const ListReportSources& sources)
{
    return std::make_unique<ResultListReportManager>(sources);
}

}  // namespace orv
