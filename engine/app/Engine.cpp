#include "engine/app/Engine.h"

#include <cstring>
#include <limits>
#include <optional>

#include "engine/app/OutputFailureRows.h"
#include "engine/core/demux/PidStatistics.h"
#include "engine/core/demux/TsDemux.h"
#include "engine/core/engine/DebugTrace.h"
#include "engine/core/common/OutputBudget.h"
#include "engine/core/common/PathHelpers.h"
#include "engine/core/common/ScanFolderClaim.h"
#include "engine/core/common/StreamClock.h"
#include "engine/core/runtime/Platform.h"
#include "engine/core/filters/DeferredFreeList.h"
#include "engine/core/filters/FilterFacility.h"
#include "engine/core/filters/PidFilterManager.h"
#include "engine/core/filters/SectionRecordList.h"
#include "engine/core/scan/InputFileList.h"
#include "engine/core/scan/SITableListener.h"
#include "engine/core/scan/ScanEventQueue.h"
#include "engine/core/scan/Scanner.h"
#include "engine/core/scan/TsInputChain.h"
#include "engine/core/sicache/SICache.h"
#include "engine/core/sicache/SiFilterOpener.h"
#include "engine/core/sicache/SiSide.h"
#include "engine/core/sicache/SIDatabase.h"
#include "engine/core/streams/HiddenPidTracker.h"
#include "engine/core/streams/StreamHandlerFactory.h"
#include "engine/handlers/StreamHandlerWiring.h"
#include "engine/handlers/audio/AudioTrackHandler.h"
#include "engine/handlers/sections/ProgramExtractor.h"
#include "engine/handlers/carousel/CarouselScanShare.h"
#include "engine/handlers/subtitles/SubtitleBudget.h"
#include "engine/model/SIReportCoordinator.h"
#include "engine/model/store/SITableStore.h"
#include "engine/model/components/ComponentRegistry.h"
#include "engine/model/rules/EndOfScanServiceChecks.h"
#include "engine/model/rules/SIRuleFactory.h"
#include "engine/model/timing/PcrAnalyser.h"
#include "engine/model/timing/TableRepetitionMonitor.h"
#include "engine/model/violations/ViolationLog.h"
#include "engine/model/violations/ViolationSink.h"
#include "engine/reports/SITreeReport.h"
#include "engine/reports/exports/SIExport.h"
#include "engine/reports/lists/ListReportManager.h"
#include "engine/reports/tree/NamedXmlDocFactory.h"
#include "engine/reports/tree/ServiceXmlDocFactory.h"

namespace orv {

namespace {

constexpr uint8_t kNoTable = 0xFF;
// The scan driver registers input i under this frequency plus 8000 kHz per input; the scan plan
// tunes the first only.
constexpr int32_t kFirstInputKHz = 474000;
constexpr int32_t kInputStepKHz = 8000;

bool startsWithEitSchedule(const char* name)
{
    return name != nullptr && std::strncmp(name, "EITSCH", 6) == 0;
}

} // namespace

uint8_t tableIdFromName(const char* name)
{
    if (name == nullptr)
        return kNoTable;
    struct Row {
        const char* lower;
        const char* upper;
        uint8_t tableId;
    };
    static constexpr Row kRows[] = {
        {"bat", "BAT", 0x4A},
        {"eitpf", "EITPF", 0x4E},
        {"sdt", "SDT", 0x46},
        {"eitsch", "EITSCH", 0x50},
        {"ait", "AIT", 0x74},
        {"rct", "RCT", 0x76},
    };
    for (const Row& row : kRows)
        if (std::strcmp(name, row.lower) == 0 || std::strcmp(name, row.upper) == 0)
            return row.tableId;
    return kNoTable;
}

Engine::Engine(SIViewManager* viewManager, EngineOptions options)
{
    // Without a view manager the engine has nowhere to write: it builds nothing.
    if (viewManager == nullptr)
        return;

    // Each component is given only components built before it. Components of
    // other areas that are not built here yet stay empty, and the operations that
    // need them answer their missing-component result.
    platform_ = makeComponent<Platform>();                                         // 1
    settings_ = std::make_unique<EngineSettings>();                                // 2
    // 3. Path normaliser: normalizePath, nothing to build.
    scanProgress_ = std::make_unique<ScanProgress>();                              // 4
    scanInputs_ = std::make_unique<ScanInputs>();                                  // 5
    outputFolders_ = std::make_unique<OutputFolders>(std::move(options.freeSpaceQuery));  // 6
    folderClaimHooks_ = std::move(options.folderClaim);
    pidStatistics_ = makeComponent<PidStatistics>();                               // 7
    pcrAnalyser_ = adoptComponent(newPcrAnalyser(outputFolders_.get()));          // 8
    // 9. The monitor times sections by the stream clock, which the input chain brings (below).
    repetitionMonitor_ = adoptComponent(
        newTableRepetitionMonitor(pidStatistics_.get(), nullptr, options.repetitionBounds.value_or(RepetitionBounds{})));
    // 10. Input file list: the PCR dumps begin with each selected file; the monitor gets its size.
    inputFileList_ = makeComponent<InputFileList>(scanProgress_.get(), pcrAnalyser_.get(), repetitionMonitor_.get());
    sectionRecordList_ = makeComponent<SectionRecordList>();                       // 11
    listViewSet_ = std::make_unique<ListViewSet>(viewManager);                     // 12
    violationLog_ = adoptComponent(newViolationLog(scanProgress_.get(), listViewSet_.get(),          // 13
                                                   options.rowsPerRule.value_or(ViolationLog::kRowsPerRule)));
    violationSink_ = adoptComponent(newViolationSink(violationLog_.get(), scanProgress_.get()));     // 14
    // Every file writer of the engine reports a file it could not write through the sink.
    outputFailureRows_ = makeComponent<OutputFailureRows>(violationSink_.get());
    connectOutputFailureReporter(outputFailureRows_.get());
    // 15. Transport stream input chain (inputFileList, platform, pidStatistics, pcrAnalyser,
    //     repetitionMonitor); its demux read thread and "DemodPoll" start.
    tsInputChain_ = makeComponent<TsInputChain>(inputFileList_.get(), platform_.get(), pidStatistics_.get(),
                                                pcrAnalyser_.get(), repetitionMonitor_.get());
    // The one clock of every time figure: the positions of the packets routed, timed by the PCRs.
    if (TsDemux* demux = tsInputChain_->getDemux(0))
        streamClock_ = &demux->router().clock();
    // Where a Stop cuts an input: the packets routed up to it, and whether they showed a transport
    // stream (the ring tells the monitor).
    if (TsDemux* demux = tsInputChain_->getDemux(0); demux != nullptr && inputFileList_)
        inputFileList_->setStopCutSource([demux, monitor = repetitionMonitor_.get()] {
            return StopCut{demux->router().getPacketCount(), monitor == nullptr || monitor->isTransportStreamFound()};
        });
    if (repetitionMonitor_)
        repetitionMonitor_->setStreamClock(streamClock_);
    // The clock takes the PCR PID a PMT names as its reference: the monitor says where the PMT of a
    // program a whole PAT version lists named it, and how many programs name it now (the weight of
    // its clock in the vote), on the demux read thread, where the clock asks.
    if (streamClock_ != nullptr && repetitionMonitor_)
        streamClock_->setPcrPidNamed([monitor = repetitionMonitor_.get()](uint16_t pid) -> std::optional<PcrPidNaming> {
            const std::optional<uint64_t> at = monitor->getPcrPidNamedAt(pid);
            if (!at)
                return std::nullopt;
            return PcrPidNaming{*at, monitor->getPcrPidPrograms(pid)};
        });
    if (streamClock_ != nullptr && options.clockChoiceWaitBytes)
        streamClock_->setChoiceWait(*options.clockChoiceWaitBytes);
    // 16. Stream-handler factory (tsInputChain, platform, sectionRecordList, outputFolders,
    //     violationSink), with the PID filter manager, filter facility, receiver profile,
    //     SI database and SI cache. Its SI side is built here; the factory joins the handler
    //     classes to the facility and the violation sink.
    subtitleBudget_ = makeComponent<SubtitleBudget>(options.subtitleLimits.value_or(SubtitleBudget::Limits{}));
    audioBudget_ = makeComponent<OutputBudget>(OutputLimits{
        options.audioOutputBytes.value_or(AudioTrackHandler::kOutputBytes), std::numeric_limits<uint32_t>::max()});
    carouselShare_ = options.carousels ? options.carousels : std::make_shared<CarouselScanShare>();
    if (options.siDatabase == nullptr)
        siSide_ = makeComponent<SiSide>(tsInputChain_.get(), platform_.get(), sectionRecordList_.get());
    if (siSide_ && siSide_->cache() != nullptr) {
        siSide_->cache()->setStreamClock(streamClock_);
        // The monitor times a PMT while the PAT lists its program: the cache's PAT says which. The
        // router reads the listed PMT PIDs for the cache and hands the monitor their sections,
        // whatever filters are open there.
        programListing_.add(repetitionMonitor_.get());
        siSide_->cache()->setProgramListingListener(&programListing_);
        if (options.eitLimits)
            siSide_->cache()->setEitLimits(*options.eitLimits);
        if (options.pmtStoreBytes)
            siSide_->cache()->setPmtStoreBytes(*options.pmtStoreBytes);
    }
    // An SI PID refused a section filter for a reason of its own (not for want of an id) is named.
    if (SiFilterOpener* opener = siSide_ ? siSide_->opener() : nullptr; opener != nullptr && violationSink_)
        opener->setRefusalListener([sink = violationSink_.get()](uint16_t pid, FilterRefusal why) {
            sink->report("SI.FilterRefused", 1, "SI PID 0x%04X waits for a section filter: %s", unsigned(pid),
                         filterRefusalText(why, pid).c_str());
        });
    streamHandlerFactory_ = makeComponent<StreamHandlerFactory>(
        siSide_ ? siSide_->facility() : nullptr,
        options.siDatabase != nullptr ? options.siDatabase : (siSide_ ? siSide_->database() : nullptr),
        violationSink_.get(), outputFolders_.get(),
        options.handlerMakers != nullptr ? *options.handlerMakers
                                         : engineStreamHandlerMakers(repetitionMonitor_.get(), subtitleBudget_.get(),
                                                                     carouselShare_, audioBudget_.get()));
    // 17. SI export: the files each input's model is exported to.
    siExport_ = adoptComponent(newSIExport(settings_.get(), outputFolders_.get()));
    // 18. The engine's own tree view, writing the SI tree of each input as "<SI folder>/<name>.xml".
    namedXmlDocFactory_ = adoptComponent(newNamedXmlDocFactory(outputFolders_.get()));
    siTreeView_ = viewManager->getTreeView("SITABLES");                            // 19
    serviceXmlDocFactory_ = adoptComponent(newServiceXmlDocFactory(outputFolders_.get()));  // 20
    // 21. The SI tree report writes the engine's document first, the caller's tree second.
    SITreeView* const treeViews[] = {namedXmlDocFactory_.get(), siTreeView_};
    siTreeReport_ = adoptComponent(newSITreeReport(settings_.get(), treeViews, serviceXmlDocFactory_.get(),
                                                   violationSink_.get(),
                                                   options.siTreeBytes.value_or(SITreeReport::kDocumentBytes),
                                                   options.scheduleBytes.value_or(SITreeReport::kScheduleBytes)));
    // Past a Stop the tree takes no more tables.
    if (siTreeReport_)
        siTreeReport_->setStopped([progress = scanProgress_.get()] { return progress->isAborted(); });
    // 22. Component registry (streamHandlerFactory, outputFolders, settings).
    componentRegistry_ = makeComponent<ComponentRegistry>(streamHandlerFactory_.get(), outputFolders_.get(),
                                                          settings_.get());
    // An EMM or ECM PID is read from where its CAT or PMT led to it: what came before is not known.
    if (componentRegistry_)
        componentRegistry_->setStreamClock(streamClock_);
    // 23. Program extractor (streamHandlerFactory, outputFolders, settings).
    programExtractor_ = makeComponent<ProgramExtractor>(streamHandlerFactory_.get(), outputFolders_.get(),
                                                        settings_.get(), options.extractSinks);
    // 24. Hidden-PID tracker (streamHandlerFactory, pidStatistics, outputFolders, settings). The
    //     demultiplexer waits, after the first packet of a hidden PID, until its dumper listens.
    hiddenPidTracker_ = makeComponent<HiddenPidTracker>(streamHandlerFactory_.get(), pidStatistics_.get(),
                                                        outputFolders_.get(), settings_.get());
    if (TsDemux* demux = tsInputChain_->getDemux(0))
        demux->setHoldBack(&hiddenPidTracker_->holdBack());
    // The PMT PIDs of every whole PAT version are expected ones, from the packet after it.
    programListing_.add(hiddenPidTracker_.get());
    // 25. List reports (hiddenPidTracker, repetitionMonitor, sectionRecordList, pcrAnalyser,
    //     pidStatistics, violationSink, scanProgress, listViewSet); the coordinator makes the
    //     thirty reports from it.
    ListReportSources listSources;
    listSources.views = listViewSet_.get();
    listSources.hiddenPidTracker = hiddenPidTracker_.get();
    listSources.hiddenPidRecords = hiddenPidTracker_.get();
    listSources.repetitionMonitor = repetitionMonitor_.get();
    listSources.sectionRecords = sectionRecordList_.get();
    listSources.pcrAnalyser = pcrAnalyser_.get();
    listSources.clock = streamClock_;
    listSources.pidStatistics = pidStatistics_.get();
    listSources.violationSink = violationSink_.get();
    listSources.scanProgress = scanProgress_.get();
    listSources.settings = settings_.get();
    listReportManager_ = adoptComponent(newListReportManager(listSources));
    // 26. SI report coordinator, with every component it feeds.
    coordinator_ = makeComponent<SIReportCoordinator>(
        violationLog_.get(), pidStatistics_.get(), pcrAnalyser_.get(), componentRegistry_.get(),
        programExtractor_.get(), hiddenPidTracker_.get(), outputFolders_.get(), scanProgress_.get(),
        repetitionMonitor_.get(), siExport_.get(), violationSink_.get(), listReportManager_.get(), settings_.get());
    // The store places each SDT in the stream, so that EIT its services are promised is missing
    // only once the capture ran long enough after it; the coordinator times what each input covered.
    if (coordinator_) {
        coordinator_->setStreamClock(streamClock_);
        StopAllowance::Shares shares;
        shares.endOfInput = options.itemsAfterAbort.value_or(StopAllowance::kEndOfInputItems);
        shares.tables = options.tableItemsAfterAbort.value_or(StopAllowance::kTableItems);
        shares.model = options.listItemsAfterAbort.value_or(StopAllowance::kModelItems);
        shares.list = options.listItemsAfterAbort.value_or(StopAllowance::kListItems);
        coordinator_->setStopShares(shares);
        // What a stopped scan read is the part before the Stop, not the capture.
        coordinator_->setStopCut([files = inputFileList_.get()] { return files->stopCut(); });
        // The coordinator, the first table listener, settles what the input covered as it ends; the
        // SI tree report, after it, leaves no file of an input stopped before its first packet.
        if (siTreeReport_)
            siTreeReport_->setStoppedBeforeInputKnown(
                [coordinator = coordinator_.get()] { return coordinator->coverage().stoppedBeforeInputKnown(); });
    }
    // The end-of-input rule tells a PMT not due yet when the capture ended from one the stream did
    // not send; it says of a PAT version that never came whole, and counts the changes of the
    // section count of each table whose version came in another number of sections.
    if (coordinator_ && siSide_) {
        SIRuleFactory* rules = coordinator_->ruleFactory();
        if (SICache* cache = siSide_->cache(); cache != nullptr && rules != nullptr) {
            rules->setProgramDueSince([cache](uint16_t program) { return cache->msSinceProgramNamed(program); });
            rules->setPatVersionNotWhole([cache] { return cache->patVersionNotWhole(); });
            rules->setSectionCountChanges([cache] { return cache->sectionCountChanges(); });
            rules->setContentChanges([cache] { return cache->contentChanges(); });
            rules->setShortSections([cache] { return cache->shortSections(); });
        }
        // The service checks say what the EIT stores turned away, and claim no EIT absent that
        // may have come and not reached the tables.
        coordinator_->setEitLeftOut(siSide_->cache());
        // What the input read of each program decides what may be called not sent, and whether
        // every table that names PIDs was read.
        if (SICache* cache = siSide_->cache(); cache != nullptr)
            coordinator_->setProgramsRead([cache] { return cache->programsRead(); });
    }
    // 27. The scan's table listeners: the coordinator first, the SI tree report second (or the
    //     listeners a test puts in their place).
    if (options.tableListeners[0] != nullptr || options.tableListeners[1] != nullptr) {
        scanItems_[0] = options.tableListeners[0];
        scanItems_[1] = options.tableListeners[1];
    } else {
        scanItems_[0] = coordinator_.get();
        scanItems_[1] = siTreeReport_.get();
    }
    scanItemCount_ = 2;
    // 28. The stream-handler factory's SI database.
    siDatabase_ = streamHandlerFactory_->getSIDatabase();
    // 29. Scanner (tsInputChain, platform, siDatabase, settings, scanItems).
    scanner_ = makeComponent<Scanner>(tsInputChain_->getFrontendAdapter(), platform_.get(), siDatabase_,
                                      settings_.get(), std::span<SITableListener* const>(scanItems_, scanItemCount_));
    // The demultiplexer keeps in step with the searcher only when the searcher's tables come from
    // the engine's own SI cache.
    if (scanner_ && siSide_ && siDatabase_ == siSide_->database())
        scanner_->setTableWork(siSide_->tableWork());
    // Past a Stop the tables take what was read within the tables' share of the coordinator's
    // allowance of the work after a Stop.
    if (scanner_ && coordinator_ && scanItems_[0] == coordinator_.get())
        scanner_->setStopAllowance(&coordinator_->stopAllowance());

    // EIT schedule sub-tables stay excluded until the caller enables "EITSCH".
    settings_->disableTableId(tableIdFromName("EITSCH"));
}

Engine::~Engine()
{
    // The demultiplexer outlives the tracker whose work it waits for.
    if (tsInputChain_ && hiddenPidTracker_)
        if (TsDemux* demux = tsInputChain_->getDemux(0))
            demux->setHoldBack(nullptr);
    // The SI cache outlives the tracker that hears its PAT versions.
    if (siSide_ && siSide_->cache() != nullptr)
        siSide_->cache()->setProgramListingListener(nullptr);
    if (outputFailureRows_)
        disconnectOutputFailureReporter(outputFailureRows_.get());
}

void Engine::setEitScheduleCollection(uint8_t on)
{
    // The receiver profile's EIT-schedule switch lives in the SI database, which
    // the stream-handler factory owns; without it there is nothing to switch.
    if (siDatabase_ != nullptr)
        siDatabase_->setEitSchedule(on);
}

int32_t Engine::toSettings(int32_t (EngineSettings::*setter)(uint8_t), uint8_t value)
{
    if (settings_)
        (settings_.get()->*setter)(value);
    return 0;
}

int32_t Engine::resetSearch()
{
    return scanInputs_ ? scanInputs_->clear() : -1;
}

int32_t Engine::addInputFile(const char* path)
{
    if (path == nullptr || !scanInputs_)
        return -1;
    const std::string normalised = normalizePath(path);
    return scanInputs_->add(normalised.c_str());
}

int32_t Engine::getInputFileCount()
{
    return scanInputs_ ? scanInputs_->count() : 0;
}

int32_t Engine::enableTable(const char* name)
{
    if (name == nullptr || !settings_)
        return -1;
    settings_->enableTableId(tableIdFromName(name));
    if (startsWithEitSchedule(name))
        setEitScheduleCollection(1);
    return -1;
}

int32_t Engine::disableTable(const char* name)
{
    if (!settings_)
        return -1;
    settings_->disableTableId(tableIdFromName(name));
    if (startsWithEitSchedule(name))
        setEitScheduleCollection(0);
    return -1;
}

int32_t Engine::setCrossCarried(uint8_t on)
{
    return settings_ ? settings_->setCrossCarried(on) : -1;
}

int32_t Engine::setHiddenPIDs(uint8_t on)
{
    return toSettings(&EngineSettings::setHiddenPIDs, on);
}

int32_t Engine::setScannerFlag(uint8_t value)
{
    // The scanner keeps the byte for every searcher it makes; no scan depends on it.
    return scanner_ ? scanner_->setFlagA(value) : -1;
}

int32_t Engine::setRawDescriptors(uint8_t on)
{
    return settings_ ? settings_->setRawDescriptors(on) : -1;
}

int32_t Engine::setScanSubsDVB(uint8_t on)
{
    return toSettings(&EngineSettings::setScanSubsDVB, on);
}

int32_t Engine::setScanTeletext(uint8_t on)
{
    return toSettings(&EngineSettings::setScanTeletext, on);
}

int32_t Engine::setScanVBI(uint8_t on)
{
    return toSettings(&EngineSettings::setScanVBI, on);
}

int32_t Engine::setScanSSU(uint8_t on)
{
    return toSettings(&EngineSettings::setScanSSU, on);
}

int32_t Engine::setScanMHEG5(uint8_t on)
{
    return toSettings(&EngineSettings::setScanMHEG5, on);
}

int32_t Engine::setScanEITSch(uint8_t on)
{
    if (settings_)
        settings_->setScanEITSchedule(on);
    setEitScheduleCollection(on);
    return 0;
}

int32_t Engine::setBroadcastRecordLists(uint8_t on)
{
    return toSettings(&EngineSettings::setBroadcastRecordLists, on);
}

int32_t Engine::setAudioCodec(uint8_t on)
{
    return toSettings(&EngineSettings::setAudioCodec, on);
}

int32_t Engine::setServiceFilter(uint16_t serviceId)
{
    // From now on EIT tables reach the table listeners only for this service.
    return scanner_ ? scanner_->setServiceFilter(serviceId) : -1;
}

int32_t Engine::setFolder(int32_t (OutputFolders::*setter)(const char*), const char* path)
{
    if (!outputFolders_)
        return -1;
    const std::string normalised = normalizePath(path);
    return (outputFolders_.get()->*setter)(normalised.c_str());
}

int32_t Engine::setSIFolder(const char* path)
{
    return setFolder(&OutputFolders::setSIFolder, path);
}

int32_t Engine::setReportFolder(const char* path)
{
    return setFolder(&OutputFolders::setReportFolder, path);
}

int32_t Engine::setHtmlFolder(const char* path)
{
    return setFolder(&OutputFolders::setHtmlFolder, path);
}

int32_t Engine::setDemultiplexedFolder(const char* path)
{
    return setFolder(&OutputFolders::setDemultiplexedFolder, path);
}

std::vector<std::string> Engine::inputNames() const
{
    std::vector<std::string> names;
    for (int32_t i = 0; scanInputs_ && i < scanInputs_->count(); ++i)
        names.emplace_back(scanInputs_->get(i));
    return names;
}

bool Engine::registerInputs()
{
    if (!scanInputs_ || !inputFileList_)
        return false;
    if (inputFileList_->clear() != 0)
        return false;
    bool registered = true;
    const int32_t count = scanInputs_->count();
    for (int32_t i = 0; i < count; ++i)
        if (inputFileList_->add(kFirstInputKHz + kInputStepKHz * i, scanInputs_->get(i)) != 0)
            registered = false;
    return registered;
}

int32_t Engine::runScan()
{
    lowDiskSpace_.store(false);
    for (int32_t i = 0; i < scanItemCount_; ++i)
        if (scanItems_[i] != nullptr)
            scanItems_[i]->reset();

    // The folders this scan writes are held from before its first file until its lists are saved.
    std::optional<ScanFolderClaim> folders;
    if (outputFolders_ && outputFolders_->isDiskSpaceLow()) {
        if (scanProgress_)
            scanProgress_->setDiskFull();
        lowDiskSpace_.store(true);
    } else if (scanner_) {
        // While the claim waits for a folder that another program holds, the caller's events say
        // which, so that the scan is not taken for hung.
        if (outputFolders_)
            folders.emplace(
                *outputFolders_, inputNames(), folderClaimHooks_,
                [this] { return scanProgress_ && scanProgress_->isAborted(); },
                [this](const std::string& folder) {
                    if (scanProgress_)
                        scanProgress_->setWaitingFolder(folder);
                });
        // A Stop that ended the claim ended the scan before it began: it reads nothing, writes
        // nothing and says nothing of its input, as a scan refused for want of space; its one row
        // says why.
        if (folders && !folders->holdsItsFolders()) {
            reportStoppedBeforeItBegan(folders->stoppedWaitingFor());
        } else {
            runScanner();
            // A Stop before the first packet, or before the packets read could tell what the input
            // is, ends the scan the same way: the table listeners wrote nothing of its input.
            if (coordinator_ && scanItems_[0] == coordinator_.get() &&
                coordinator_->coverage().stoppedBeforeInputKnown())
                reportStoppedBeforeInputKnown(coordinator_->coverage().stoppedBeforeInputKnownText());
        }
    }

    scanning_.store(false);
    if (scanProgress_)
        scanProgress_->complete();
    // The files that failed in the scan, before the lists are saved; any that fails while they are
    // saved comes after.
    if (outputFailureRows_)
        outputFailureRows_->handOver();
    for (int32_t i = 0; i < scanItemCount_; ++i)
        if (scanItems_[i] != nullptr)
            scanItems_[i]->finish();
    if (outputFailureRows_)
        outputFailureRows_->handOver();
    return lowDiskSpace_.load() ? 4 : 1;
}

void Engine::runScanner()
{
    auto queue = makeComponent<ScanEventQueue>();
    if (scanner_->startScan(queue.get(), scanProgress_.get()) == 0) {
        for (;;) {
            const ScanEventQueue::Event* event = queue->waitNext(-1);
            if (event != nullptr && event->getType() == ScanEventQueue::kEnded)
                break;
        }
        // No thread of the scan outlives it (the engine lives until the process ends), and the
        // demux read thread is done with its packets: an aborted input may have left it routing or
        // handing on the last of them after the input was reported ended.
        scanner_->endScan();
        if (TsDemux* demux = tsInputChain_ ? tsInputChain_->getDemux(0) : nullptr)
            demux->waitBetweenPasses();
    }
    eventQueue_ = std::move(queue);
}

void Engine::reportStoppedBeforeItBegan(const std::string& heldFolder)
{
    // Information: the stream is not at fault, so the row counts as no violation.
    if (!violationSink_)
        return;
    if (heldFolder.empty())
        violationSink_->report("Scan.StoppedBeforeStart", 1,
                               "Scan stopped before it began: nothing was read and nothing written");
    else
        violationSink_->report("Scan.StoppedBeforeStart", 1,
                               "Scan stopped before it began, while another program held its output folder %s: "
                               "nothing was read and nothing written",
                               heldFolder.c_str());
}

void Engine::reportStoppedBeforeInputKnown(const std::string& text)
{
    // Information, as a Stop before the scan began.
    if (violationSink_)
        violationSink_->report("Scan.StoppedBeforeStart", 1, "%s", text.c_str());
}

void Engine::betweenTwoPackets(const std::function<void()>& work)
{
    TsDemux* demux = tsInputChain_ ? tsInputChain_->getDemux(0) : nullptr;
    if (demux == nullptr) {
        work();
        return;
    }
    std::lock_guard lock(demux->router().mutex());
    work();
}

void Engine::resetFilters()
{
    // The stream-handler factory's filters: records that an earlier (aborted) scan left in the
    // demux buffers never reach the next scan. The manager drops them between two packets itself,
    // taking its own mutex before the router's, as every filter start and stop does.
    if (PidFilterManager* manager = siSide_ ? siSide_->filterManager() : nullptr)
        manager->resetFilters();
}

int32_t Engine::doScan(OrvaneScanEventListener* listener)
{
    {
        // The scan runs from here: an abort from now on stops it, however far it is set up.
        std::lock_guard lock(abortMutex_);
        scanning_.store(true);
        abortAsked_ = false;
    }
    resetFilters();
    if (scanProgress_)
        scanProgress_->setListener(listener);
    // The analysers, each when present: PID statistics, section record list, repetition monitor,
    // PCR analyser.
    // The demultiplexer may still be counting the tail of an aborted scan: what it feeds is
    // cleared between two of its packets.
    if (pidStatistics_)
        betweenTwoPackets([this] { pidStatistics_->reset(); });
    // Byte positions (the rows of the PCR dumps, the repetition monitor's sections) count from the
    // start of this scan's input, not on from the last scan's, and its time from its own PCRs.
    if (TsDemux* demux = tsInputChain_ ? tsInputChain_->getDemux(0) : nullptr) {
        demux->router().setPacketCount(0);
        betweenTwoPackets([demux] { demux->router().clock().reset(); });
    }
    if (sectionRecordList_)
        sectionRecordList_->reset();
    if (repetitionMonitor_)
        betweenTwoPackets([this] { repetitionMonitor_->reset(); });
    if (pcrAnalyser_)
        betweenTwoPackets([this] { pcrAnalyser_->reset(); });
    // What the subtitle, audio and carousel handlers may write and draw counts afresh for each scan.
    if (subtitleBudget_)
        subtitleBudget_->reset();
    if (audioBudget_)
        audioBudget_->reset();
    if (carouselShare_)
        carouselShare_->startScan();

    // Without scan inputs or an input file list the registration fails: no event is posted and
    // the table listeners are not called; the caller stops waiting when doScan returns.
    int32_t result = -1;
    bool registered = false;
    {
        // An abort of the scan before this one is over before this scan is set up: neither its
        // handlers' drop nor its input's stop can reach this scan.
        std::lock_guard lock(abortMutex_);
        // Every handler of an aborted scan has stopped: this scan's handlers hand on all they get.
        if (FilterFacility* facility = siSide_ ? siSide_->facility() : nullptr)
            facility->setAborting(false);
        registered = registerInputs();
        if (registered && scanProgress_ && scanInputs_)
            scanProgress_->reset(scanInputs_->count());
        // The registration forgot the input's stop and the progress its abort, and the handlers
        // were told to hand on all they get: an abort that came meanwhile is made again.
        if (registered && abortAsked_)
            abortLocked();
        if (!registered)
            scanning_.store(false);
    }
    if (registered)
        result = runScan();
    freeDeferredAllocations();
    // An abort or a release that ended this scan on another thread has done all its work before
    // the caller goes on.
    { std::lock_guard lock(abortMutex_); }
    return result;
}

int32_t Engine::abort()
{
    std::lock_guard lock(abortMutex_);
    return abortLocked();
}

int32_t Engine::abortLocked()
{
    if (!inputFileList_ || !scanning_.load())
        return -1;
    abortAsked_ = true;
    if (scanProgress_)
        scanProgress_->setAborted();
    // The stream handlers drop what they hold from now on, so that nothing they are given holds
    // the end of the scan back.
    if (FilterFacility* facility = siSide_ ? siSide_->facility() : nullptr)
        facility->setAborting(true);
    // Stops the file reader for good: the input ends as at the end of the file, also when the
    // reader has not started yet, and the scan ends through the same path.
    inputFileList_->stopAndForget();
    return 0;
}

void Engine::release()
{
    // Held throughout: a scan that this ends returns from doScan only once the filters are reset
    // too, so the reset can never drop what the caller's next scan delivers.
    std::lock_guard lock(abortMutex_);
    if (scanning_.load())
        abortLocked();
    // Nothing is freed.
    resetFilters();
}

int32_t Engine::setAppCarouselOption(uint8_t value)
{
    return toSettings(&EngineSettings::setAppCarouselOption, value);
}

int32_t Engine::setMetadataCarouselOption(uint8_t value)
{
    return toSettings(&EngineSettings::setMetadataCarouselOption, value);
}

int32_t Engine::setPidFilter(const uint16_t* pid, uint8_t on)
{
    if (pid == nullptr || on == 0 || !settings_)
        return -1;
    return settings_->setPidFilter(*pid);
}

extern "C" ORVANE_API Orvane* newOrvane(SIViewManager* viewManager)
{
    try {
        openDebugTrace();
        return new Engine(viewManager);
    } catch (...) {
        return nullptr;
    }
}

} // namespace orv
