#pragma once

#include <array>
#include <cstddef>

#include "orvane/Views.h"

namespace orv {

// Every result list view and the PCR histogram view, fetched by name from the
// caller's view manager once, while the engine is created. A view the caller
// does not have stays null; the writers skip null views. The views belong to the
// caller.
class ListViewSet {
public:
    // The lists, in the order they are asked for; the histogram view is asked for
    // between PCR and PROGLIST.
    enum List : std::size_t {
        Violations, DynamicChanges, PidList, SectionList, Repetition, Pcr, ProgList, Subtitles,
        Teletext, Vbi, EmmEcm, Metadata, SoftwareUpdate, Mheg5, EitPfList, AudioList, GuidePlusList,
        HbbtvList, StreamStats, Multiplexes, Bouquets, TargetRegions, NetworkChanges, ServicesActualTs,
        ServicesOtherTs, ServicesLinkage, ServicesSimulcast, Crids, SeriesCrid, RecommendCrid,
        EventLinkage, EitSchList, ListCount
    };

    static constexpr const char* kListNames[ListCount] = {
        "VIOLATIONS", "DYNAMICCHANGES", "PIDLIST", "SECTIONLIST", "REPETITION", "PCR", "PROGLIST",
        "SUBTITLES", "TELETEXT", "VBI", "EMMECM", "METADATA", "SOFTWAREUPDATE", "MHEG5", "EITPFLIST",
        "AUDIOLIST", "GUIDEPLUSLIST", "HBBTVLIST", "STREAMSTATS", "MULTIPLEXES", "BOUQUETS",
        "TARGETREGIONS", "NETWORKCHANGES", "SERVICESACTUALTS", "SERVICESOTHERTS", "SERVICESLINKAGE",
        "SERVICESSIMULCAST", "CRIDS", "SERIESCRID", "RECOMMENDCRID", "EVENTLINKAGE", "EITSCHLIST"};
    static constexpr const char* kHistogramName = "PCRHIST";

    // Asks viewManager for every view, 33 questions in a fixed order; a null
    // manager yields a set of nulls.
    explicit ListViewSet(SIViewManager* viewManager);

    SIListView* list(List which) const { return which < ListCount ? lists_[which] : nullptr; }

    SIListView* getViolations() const { return lists_[Violations]; }
    SIListView* getDynamicChanges() const { return lists_[DynamicChanges]; }
    SIListView* getPidList() const { return lists_[PidList]; }
    SIListView* getSectionList() const { return lists_[SectionList]; }
    SIListView* getRepetition() const { return lists_[Repetition]; }
    SIListView* getPcr() const { return lists_[Pcr]; }
    SIListView* getProgList() const { return lists_[ProgList]; }
    SIListView* getSubtitles() const { return lists_[Subtitles]; }
    SIListView* getTeletext() const { return lists_[Teletext]; }
    SIListView* getVbi() const { return lists_[Vbi]; }
    SIListView* getEmmEcm() const { return lists_[EmmEcm]; }
    SIListView* getMetadata() const { return lists_[Metadata]; }
    SIListView* getSoftwareUpdate() const { return lists_[SoftwareUpdate]; }
    SIListView* getMheg5() const { return lists_[Mheg5]; }
    SIListView* getEitPfList() const { return lists_[EitPfList]; }
    SIListView* getEitSchList() const { return lists_[EitSchList]; }
    SIHistogramView* getPcrHistogram() const { return histogram_; }
    SIListView* getAudioList() const { return lists_[AudioList]; }
    SIListView* getHbbtvList() const { return lists_[HbbtvList]; }
    SIListView* getGuidePlusList() const { return lists_[GuidePlusList]; }
    SIListView* getStreamStats() const { return lists_[StreamStats]; }
    SIListView* getMultiplexes() const { return lists_[Multiplexes]; }
    SIListView* getBouquets() const { return lists_[Bouquets]; }
    SIListView* getTargetRegions() const { return lists_[TargetRegions]; }
    SIListView* getNetworkChanges() const { return lists_[NetworkChanges]; }
    SIListView* getServicesActualTs() const { return lists_[ServicesActualTs]; }
    SIListView* getServicesOtherTs() const { return lists_[ServicesOtherTs]; }
    SIListView* getServicesLinkage() const { return lists_[ServicesLinkage]; }
    SIListView* getServicesSimulcast() const { return lists_[ServicesSimulcast]; }
    SIListView* getCrids() const { return lists_[Crids]; }
    SIListView* getSeriesCrid() const { return lists_[SeriesCrid]; }
    SIListView* getRecommendCrid() const { return lists_[RecommendCrid]; }
    SIListView* getEventLinkage() const { return lists_[EventLinkage]; }

private:
    std::array<SIListView*, ListCount> lists_{};
    SIHistogramView* histogram_ = nullptr;
};

} // namespace orv
