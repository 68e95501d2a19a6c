#include "engine/model/SIReportCoordinator.h"

#include <algorithm>
#include <functional>

#include "engine/core/common/StreamClock.h"
#include "engine/core/engine/ScanProgress.h"
#include "engine/core/sicache/EitLeftOut.h"
#include "engine/core/streams/PsiTableConsumer.h"
#include "engine/model/ComponentLists.h"
#include "engine/model/rules/EndOfScanServiceChecks.h"
#include "engine/model/rules/SIRuleFactory.h"
#include "engine/model/store/PidNamings.h"
#include "engine/model/store/SITableStore.h"
#include "engine/model/timing/TableRepetitionMonitor.h"
#include "engine/model/violations/ViolationLog.h"
#include "engine/si/tables/PatTable.h"
#include "engine/si/tables/PmtTable.h"

namespace orv {

namespace {

using Slot = ListReportSlot;

// The order in which the reports are cleared at scan start and saved at scan end.
constexpr Slot kReportOrder[] = {
    Slot::PidList, Slot::SectionList, Slot::Repetition, Slot::Pcr, Slot::ProgList, Slot::Subtitles,
    Slot::Teletext, Slot::Vbi, Slot::Metadata, Slot::EmmEcm, Slot::AudioList, Slot::StreamStats,
    Slot::SoftwareUpdate, Slot::Mheg5, Slot::GuidePlusList, Slot::HbbtvList, Slot::Multiplexes, Slot::Bouquets,
    Slot::TargetRegions, Slot::NetworkChanges, Slot::ServicesActualTs, Slot::ServicesOtherTs,
    Slot::ServicesLinkage, Slot::ServicesSimulcast, Slot::EitPfList, Slot::EitSchList, Slot::Crids,
    Slot::SeriesCrid, Slot::RecommendCrid, Slot::EventLinkage,
};

// The reports that are told the name of each input, in this order.
constexpr Slot kNamedReports[] = {Slot::PidList, Slot::SectionList, Slot::Repetition,
                                  Slot::Pcr,     Slot::ProgList,    Slot::StreamStats};

// The network list reports, in their update order after the component lists.
constexpr Slot kNetworkReportsFirst[] = {Slot::EitPfList, Slot::EitSchList};
constexpr Slot kNetworkReportsSecond[] = {Slot::Multiplexes,      Slot::Bouquets,        Slot::TargetRegions,
                                          Slot::NetworkChanges,   Slot::ServicesActualTs, Slot::ServicesOtherTs,
                                          Slot::ServicesLinkage,  Slot::ServicesSimulcast};

void write(std::unique_ptr<SIExportWriter> writer, WorkAfterAbort& work)
{
    if (writer)
        writer->write(&work);
}

}  // namespace

SIReportCoordinator::SIReportCoordinator(ViolationLog* violationLog, PidStatistics* pidStatistics,
                                         PcrAnalyser* /*pcrAnalyser*/, PsiTableConsumer* componentRegistry,
                                         PsiTableConsumer* programExtractor, PsiTableConsumer* hiddenPidTracker,
                                         OutputFolders* /*outputFolders*/, ScanProgress* scanProgress,
                                         TableRepetitionMonitor* repetitionMonitor, SIExport* siExport,
                                         ViolationSink* violationSink, ListReportManager* listReportManager,
                                         const EngineSettings* settings)
    : violationLog_(violationLog),
      pidStatistics_(pidStatistics),
      componentRegistry_(componentRegistry),
      programExtractor_(programExtractor),
      hiddenPidTracker_(hiddenPidTracker),
      componentLists_(dynamic_cast<ComponentLists*>(componentRegistry)),
      scanProgress_(scanProgress),
      repetitionMonitor_(repetitionMonitor),
      siExport_(siExport)
{
    if (listReportManager != nullptr)
        for (Slot slot : kReportOrder)
            reports_[static_cast<size_t>(slot)] = listReportManager->newListReport(slot);
    checks_ = std::make_unique<EndOfScanServiceChecks>(settings, violationSink);
    store_ = newSITableStore(pidStatistics);
    namings_ = std::make_unique<PidNamings>(pidStatistics);
    ruleFactory_ = newSIRuleFactory(store_.get(), repetitionMonitor);
    ruleFactory_->setWork(&allowance_.endOfInput());
    store_->setWork(&allowance_.endOfInput());
}

SIReportCoordinator::~SIReportCoordinator() = default;

void SIReportCoordinator::reached(const char* table)
{
    if (tableHook_)
        tableHook_(table);
}

void SIReportCoordinator::check(SIRulePtr rule)
{
    // Once the work after an abort has stopped, no rule is run: each walks its table.
    if (!allowance_.endOfInput().stopped())
        runRule(std::move(rule), violationLog_);
}

void SIReportCoordinator::count()
{
    if (scanProgress_ != nullptr)
        scanProgress_->addItem();
}

template <class Consumer>
void SIReportCoordinator::toConsumers(Consumer&& call, bool withExtractor)
{
    for (PsiTableConsumer* consumer : {componentRegistry_, withExtractor ? programExtractor_ : nullptr,
                                       hiddenPidTracker_})
        if (consumer != nullptr)
            call(*consumer);
}

int SIReportCoordinator::reset()
{
    coverage_ = ScanCoverage();
    // Without the log or the PID list nothing of the last scan is cleared.
    if (violationLog_ == nullptr || report(Slot::PidList) == nullptr)
        return -1;
    violationLog_->clear();
    for (Slot slot : kReportOrder)
        if (ListReport* r = report(slot))
            r->clear();
    return -1;
}

int SIReportCoordinator::onInput(const char* name)
{
    if (name == nullptr)
        return -1;
    if (violationLog_ != nullptr)
        violationLog_->setStreamName(name);
    for (Slot slot : kNamedReports)
        if (ListReport* r = report(slot))
            r->setStreamName(name);
    if (siExport_ != nullptr)
        siExport_->setStreamName(name);
    toConsumers([&](PsiTableConsumer& c) { c.onInput(name); });
    store_->onInput(name);
    namings_->reset();
    // From here on what grows with the input hears an abort between two items: the rules of the
    // tables that still come, then the end of the input.
    const auto aborted = [progress = scanProgress_] { return progress != nullptr && progress->isAborted(); };
    allowance_.begin(aborted, shares_);
    return -1;
}

int SIReportCoordinator::onPAT(PatTable* pat)
{
    if (pat == nullptr)
        return -1;
    reached("PAT");
    count();
    check(ruleFactory_->newPATRule(pat));
    namings_->takePat(*pat);
    store_->storePat(pat);
    toConsumers([&](PsiTableConsumer& c) { c.onPAT(pat); });
    return -1;
}

int SIReportCoordinator::onCAT(CatTable* cat)
{
    if (cat == nullptr)
        return -1;
    reached("CAT");
    check(ruleFactory_->newCATRule(cat));
    count();
    namings_->takeCat(*cat);
    store_->storeCat(cat);
    toConsumers([&](PsiTableConsumer& c) { c.onCAT(cat); }, false);
    return -1;
}

int SIReportCoordinator::onPMT(PmtTable* pmt)
{
    if (pmt == nullptr)
        return -1;
    reached("PMT");
    // Against the PMT the store still holds for the program.
    namings_->takePmt(store_->findPmt(pmt->getProgramNumber()), *pmt);
    toConsumers([&](PsiTableConsumer& c) { c.onPMT(pmt); });
    check(ruleFactory_->newPMTRule(pmt));
    count();
    store_->storePmt(pmt);
    return -1;
}

template <class Table>
void SIReportCoordinator::onSiTable(Table* table, SIRulePtr (SIRuleFactory::*makeRule)(Table*),
                                    void (SITableStore::*keep)(const Table*))
{
    if (table == nullptr)
        return;
    SIRulePtr rule = (ruleFactory_.get()->*makeRule)(table);
    count();
    check(std::move(rule));
    (store_.get()->*keep)(table);
}

int SIReportCoordinator::onSDT(SdtTable* sdt)
{
    reached("SDT");
    onSiTable(sdt, &SIRuleFactory::newSDTRule, &SITableStore::storeSdt);
    return -1;
}

int SIReportCoordinator::onNIT(NitTable* nit)
{
    reached("NIT");
    onSiTable(nit, &SIRuleFactory::newNITRule, &SITableStore::storeNit);
    return -1;
}

int SIReportCoordinator::onBAT(BatTable* bat)
{
    reached("BAT");
    onSiTable(bat, &SIRuleFactory::newBATRule, &SITableStore::storeBat);
    return -1;
}

int SIReportCoordinator::onRCT(RctTable* rct)
{
    reached("RCT");
    onSiTable(rct, &SIRuleFactory::newRCTRule, &SITableStore::storeRct);
    return -1;
}

int SIReportCoordinator::onEIT(EitTable* eit)
{
    reached("EIT");
    onSiTable(eit, &SIRuleFactory::newEITRule, &SITableStore::storeEit);
    return -1;
}

int SIReportCoordinator::onTimeTable(TdtTotTable* table)
{
    reached("TDT/TOT");
    onSiTable(table, &SIRuleFactory::newTimeTableRule, &SITableStore::storeTimeTable);
    return -1;
}

int SIReportCoordinator::onAIT(AitTable* ait)
{
    // The AIT has no rule and is not stored.
    if (ait == nullptr)
        return -1;
    reached("AIT");
    check(ruleFactory_->newAITRule(ait));
    count();
    return -1;
}

void SIReportCoordinator::update(Slot slot, const ListReportInput& input)
{
    ListReport* r = report(slot);
    if (r == nullptr)
        return;
    // A list the work after an abort does not reach, or cuts short, says so in one row; none says
    // it found nothing.
    const bool reached = !workStopped(input.work);
    if (reached)
        r->update(input);
    if (workStopped(input.work))
        r->writeStoppedRow(reached);
}

void SIReportCoordinator::updateModelList(Slot slot, ListReportInput input, bool modelWhole)
{
    ListReport* r = report(slot);
    if (r == nullptr)
        return;
    input.work = &allowance_.nextList();
    update(slot, input);
    // The model it read was cut short: what it lists is only the first of what the part read
    // held, and the list says so unless it said so already.
    if (!modelWhole && !input.work->stopped())
        r->writeStoppedRow(true);
}

void SIReportCoordinator::updateWithinShare(Slot slot, ListReportInput input)
{
    if (report(slot) == nullptr)
        return;
    input.work = &allowance_.nextList();
    update(slot, input);
}

void SIReportCoordinator::updateComponents(Slot slot, const ListReportInput& base,
                                           std::unique_ptr<ComponentList> (ComponentLists::*list)())
{
    if (componentLists_ == nullptr || report(slot) == nullptr)
        return;
    std::unique_ptr<ComponentList> components = (componentLists_->*list)();
    if (!components)
        return;
    ListReportInput input = base;
    input.components = components.get();
    updateWithinShare(slot, input);
}

SIReportCoordinator::InputRead SIReportCoordinator::inputRead() const
{
    // A scan aborted after its input was read to its end read the whole capture: only an input
    // the Stop cut (or any, where no cut is known) ends stopped.
    if (scanProgress_ == nullptr || !scanProgress_->isAborted())
        return ReadWhole{};
    if (const std::optional<StopCut> cut = stopCut_ ? stopCut_() : std::nullopt)
        return ReadStopped{*cut};
    if (stopCut_)
        return ReadWhole{};
    const uint64_t position = clock_ != nullptr ? clock_->position() : 0;
    return ReadStopped{StopCut{position / StreamClock::kPacketBytes, true, 0}};
}

ScanCoverage::Read SIReportCoordinator::partRead(const InputRead& how) const
{
    ScanCoverage::Read read;
    const ReadStopped* stopped = std::get_if<ReadStopped>(&how);
    read.stopped = stopped != nullptr;
    // The packets routed, up to the Stop's cut when there was one.
    const uint64_t end = stopped != nullptr ? stopped->cut.packets * StreamClock::kPacketBytes
                         : clock_ != nullptr ? clock_->position()
                                             : 0;
    read.packets = end / StreamClock::kPacketBytes;
    if (clock_ != nullptr)
        read.ms = clock_->msBetween(0, end);
    read.transportStream = stopped == nullptr || stopped->cut.transportStream;
    read.bytesRead = stopped != nullptr ? stopped->cut.bytesRead : 0;
    // A PID is due from where a table first named it: a stopped scan calls it missing only when
    // the part read ran its period after that.
    read.msAfterNamed = namings_->msNamedBefore(end);
    // What the input read of each program: every section read has been routed and every table
    // taken by now (the searcher settled the input before it ended it).
    if (programsRead_)
        read.programs = programsRead_();
    read.cat = store_->getCat() != nullptr;
    read.tablesKept = allowance_.tables().stopped();
    return read;
}

int SIReportCoordinator::onEnd()
{
    // The repetition figures of the input, with the stretch each table was not sent before its end.
    if (repetitionMonitor_ != nullptr)
        repetitionMonitor_->endInput();
    coverage_.inputEnded(partRead(inputRead()));
    // Stopped before its first packet, or before the packets read could tell what the input is,
    // the scan has nothing to say of it: no rule, list or export speaks of it, and the files of an
    // earlier scan stay as they are (the engine says in one row that the scan was stopped before
    // its input was known).
    if (coverage_.stoppedBeforeInputKnown()) {
        toConsumers([](PsiTableConsumer& c) { c.onEnd(); });
        store_->clear();
        return -1;
    }
    // The end-of-input rule, while the store still holds the input's tables. It runs whatever the
    // work after an abort has left: its account of the programs the PAT lists is one walk that
    // only counts, a row for each account, so that a stopped scan says what became of every one
    // (the rest of it asks the work before each row).
    runRule(ruleFactory_->newEndOfScanRule(&coverage_), violationLog_);
    // The consumers end: stream handlers join their workers and close their files.
    toConsumers([](PsiTableConsumer& c) { c.onEnd(); });

    // The model of the input. The PID usage is bounded by the PIDs (each PID's uses described
    // once each), so it is built whole after any Stop: the PID list, the PCR list and the health
    // check read it, and one cut short would call PIDs unreferenced that the tables named.
    std::unique_ptr<PidUsageMap> pidUsage = store_->buildPidUsage(nullptr);
    // Beside what the kept tables name, what the versions named while the packets came.
    if (pidUsage)
        namings_->tellNamings(*pidUsage);
    // The models that grow with the programs and services, each within a share of its own.
    WorkAfterAbort& programWork = allowance_.nextModel();
    ListLeftOut programsLeftOut;
    std::unique_ptr<ProgramList> programs = store_->buildProgramList(&programWork, &programsLeftOut);
    const bool programsWhole = !programWork.stopped();
    WorkAfterAbort& networkWork = allowance_.nextModel();
    std::unique_ptr<NetworkList> networks = store_->buildNetworkList(&networkWork);
    const bool networksWhole = !networkWork.stopped();
    std::unique_ptr<ImageIconList> imageIcons = store_->takeImageIcons();
    std::unique_ptr<CridGroupList> programmeCrids = store_->getProgrammeCrids();
    std::unique_ptr<CridGroupList> seriesCrids = store_->getSeriesCrids();
    std::unique_ptr<CridGroupList> recommendationCrids = store_->getRecommendationCrids();

    // The checks and the exports read the models whole; after a Stop, within what the rules after
    // it left of their share.
    WorkAfterAbort& work = allowance_.endOfInput();
    if (!programsWhole || !networksWhole)
        work.leaveOutTheRest();
    if (checks_ && !work.stopped())
        checks_->checkServicesAtScanEnd(networks.get(), programs.get(), imageIcons.get(), &work, &coverage_);

    // The list reports, in their update order. Bounded by the PIDs, the PID list, the PCR list and
    // the health check are written whole; every other list within a share of its own.
    ListReportInput usage;
    usage.coverage = &coverage_;
    usage.pidUsage = pidUsage.get();
    usage.eitLeftOut = eitLeftOut_;
    ListReportInput withStatistics = usage;
    withStatistics.pidStatistics = pidStatistics_;
    ListReportInput withPrograms = usage;
    withPrograms.programs = programs.get();
    withPrograms.modelLeftOut = programsLeftOut;
    ListReportInput withNetworks = usage;
    withNetworks.networks = networks.get();
    ListReportInput none;
    none.coverage = &coverage_;

    update(Slot::PidList, withStatistics);
    updateWithinShare(Slot::SectionList, none);
    updateWithinShare(Slot::Repetition, none);
    update(Slot::Pcr, usage);
    updateModelList(Slot::ProgList, withPrograms, programsWhole);
    updateComponents(Slot::Subtitles, usage, &ComponentLists::listSubtitles);
    updateComponents(Slot::Teletext, usage, &ComponentLists::listTeletext);
    if (componentLists_ != nullptr && report(Slot::Vbi) != nullptr) {
        std::unique_ptr<ComponentList> teletext = componentLists_->listTeletext();
        std::unique_ptr<ComponentList> vbi = componentLists_->listVbi();
        if (teletext && vbi) {
            ListReportInput input = usage;
            input.components = teletext.get();
            input.secondComponents = vbi.get();
            updateWithinShare(Slot::Vbi, input);
        }
    }
    updateComponents(Slot::EmmEcm, usage, &ComponentLists::listConditionalAccess);
    updateComponents(Slot::AudioList, usage, &ComponentLists::listAudio);
    updateComponents(Slot::Metadata, usage, &ComponentLists::listMetadata);
    updateComponents(Slot::SoftwareUpdate, usage, &ComponentLists::listSoftwareUpdates);
    updateComponents(Slot::Mheg5, usage, &ComponentLists::listMheg5);
    updateComponents(Slot::HbbtvList, usage, &ComponentLists::listHbbTv);
    updateComponents(Slot::GuidePlusList, usage, &ComponentLists::listGuidePlus);
    for (Slot slot : kNetworkReportsFirst)
        updateModelList(slot, withNetworks, networksWhole);
    update(Slot::StreamStats, usage);
    for (Slot slot : kNetworkReportsSecond)
        updateModelList(slot, withNetworks, networksWhole);
    ListReportInput crids = none;
    crids.crids = programmeCrids.get();
    updateWithinShare(Slot::Crids, crids);
    crids.crids = seriesCrids.get();
    updateWithinShare(Slot::SeriesCrid, crids);
    crids.crids = recommendationCrids.get();
    updateWithinShare(Slot::RecommendCrid, crids);
    updateModelList(Slot::EventLinkage, withNetworks, networksWhole);

    // The SI exports, each while the work goes on (a file the work does not reach is not opened).
    using Export = std::function<std::unique_ptr<SIExportWriter>()>;
    const Export exports[] = {
        [&] { return siExport_->exportPids(pidUsage.get(), pidStatistics_); },
        [&] { return siExport_->exportNetworks(networks.get(), programs.get()); },
        [&] { return siExport_->exportPrograms(programs.get()); },
        [&] { return siExport_->exportServices(networks.get(), programs.get()); },
        [&] { return siExport_->exportBouquets(networks.get()); },
        [&] { return siExport_->exportProgramCrids(programmeCrids.get()); },
        [&] { return siExport_->exportSeriesCrids(seriesCrids.get()); },
        [&] { return siExport_->exportRecommendationCrids(recommendationCrids.get()); },
        [&] { return imageIcons ? siExport_->exportPromotionalLinks(imageIcons.get()) : nullptr; },
    };
    for (const Export& make : exports)
        if (siExport_ != nullptr && !work.stopped())
            write(make(), work);
    // A Stop that kept EIT tables, or tables past its allowance, from the searcher's listeners kept
    // their rules from running (one that kept PMTs from them the coverage knows of already).
    const bool eitKept = eitLeftOut_ != nullptr && eitLeftOut_->eitLeftOut().notHandedOn;
    if (work.stopped() || eitKept || allowance_.tables().stopped())
        coverage_.keptFromRules();

    // The model is released here (every entry with its list), then the store is emptied so the
    // next input starts without a table of this one.
    pidUsage.reset();
    programs.reset();
    networks.reset();
    imageIcons.reset();
    programmeCrids.reset();
    seriesCrids.reset();
    recommendationCrids.reset();
    store_->clear();
    return -1;
}

int SIReportCoordinator::finish()
{
    // A scan that read no input (refused for want of space on the output drive) made no finding,
    // and an end of input cut short by an abort, or tables an abort kept from their rules, may
    // have left findings unmade: in neither are violations or dynamic changes claimed absent.
    if (violationLog_ != nullptr)
        violationLog_->finish(coverage_);
    for (Slot slot : kReportOrder)
        if (ListReport* r = report(slot))
            r->save();
    return -1;
}

void SIReportCoordinator::setStreamClock(const StreamClock* clock)
{
    clock_ = clock;
    if (store_)
        store_->setStreamClock(clock);
    if (namings_)
        namings_->setStreamClock(clock);
}

void SIReportCoordinator::setEitLeftOut(EitLeftOutSource* source)
{
    eitLeftOut_ = source;
    if (checks_)
        checks_->setEitLeftOut(source);
}

int SIReportCoordinator::release()
{
    checks_.reset();
    return -1;
}

}  // namespace orv
