#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/common/DiskSpaceMonitor.h"
#include "engine/core/common/EngineSettings.h"
#include "engine/core/engine/ListViewSet.h"
#include "engine/core/common/OutputFolders.h"
#include "engine/core/common/ScanFolderClaim.h"
#include "engine/core/engine/ScanInputs.h"
#include "engine/core/engine/ScanProgress.h"
#include "engine/core/sicache/EitLeftOut.h"
#include "engine/core/sicache/ProgramListing.h"
#include "engine/handlers/subtitles/SubtitleBudget.h"
#include "engine/model/timing/TableRepetitionMonitor.h"
#include "orvane/Orvane.h"

namespace orv {

struct CarouselScanShare;
class OutputBudget;

// Components of other areas of the engine, held by the engine object.
class Platform;
class PidStatistics;
class PcrAnalyser;
class TableRepetitionMonitor;
class InputFileList;
class SectionRecordList;
class ViolationLog;
class ViolationSink;
class TsInputChain;
class StreamHandlerFactory;
class SIExport;
class NamedXmlDocFactory;
class ServiceXmlDocFactory;
class SITreeReport;
class ComponentRegistry;
class ProgramExtractor;
class HiddenPidTracker;
class ListReportManager;
class SIReportCoordinator;
class SIDatabase;
class SiSide;
class Scanner;
class ScanEventQueue;
class SITableListener;
class OutputFailureRows;
class StreamClock;
class PacketSinkMaker;
struct StreamHandlerMakers;

// Owns one component whose definition the engine's header need not see: the
// deleter is fixed where the component is made.
template <class T>
using Component = std::unique_ptr<T, void (*)(T*)>;

template <class T>
Component<T> noComponent()
{
    return Component<T>(nullptr, [](T*) {});
}

template <class T, class... Args>
Component<T> makeComponent(Args&&... args)
{
    return Component<T>(new T(std::forward<Args>(args)...), [](T* p) { delete p; });
}

// Takes over a component its area's factory made (null stays null).
template <class T>
Component<T> adoptComponent(std::unique_ptr<T> owned)
{
    return Component<T>(owned.release(), [](T* p) { delete p; });
}

// Table_id a caller's table name stands for: "bat"/"BAT" 0x4A, "eitpf"/"EITPF"
// 0x4E, "sdt"/"SDT" 0x46, "eitsch"/"EITSCH" 0x50, "ait"/"AIT" 0x74, "rct"/"RCT"
// 0x76, anything else (and null) 0xFF, which no table carries.
uint8_t tableIdFromName(const char* name);

// Options of an engine built for tests: where free space comes from, and an SI database and table
// listeners that stand in for the engine's own. When either listener is given, both places take
// the options' listeners (a null one stays empty) in place of the coordinator and the SI tree report.
struct EngineOptions {
    DiskSpaceMonitor::FreeSpaceQuery freeSpaceQuery = DiskSpaceMonitor::statvfsFreeBytes;
    SIDatabase* siDatabase = nullptr;
    SITableListener* tableListeners[2] = {nullptr, nullptr};
    // Where the program extractor writes its files (a test's slow or recording sink); its own file
    // sinks when null.
    PacketSinkMaker* extractSinks = nullptr;
    // The stream handler constructors (a test's recording ones); the engine's own when null.
    const StreamHandlerMakers* handlerMakers = nullptr;
    // What the subtitle handlers of a scan may write and draw (a test reaches smaller limits
    // sooner); the engine's own limits when none.
    std::optional<SubtitleBudget::Limits> subtitleLimits;
    // What the carousel handlers of a scan share (smaller budgets, or ones whose use a test reads
    // afterwards); the engine's own when null. Its output budget starts afresh with each scan.
    std::shared_ptr<CarouselScanShare> carousels;
    // What the audio handlers' logs and track files of a scan write together, in bytes; the
    // engine's own limit when none.
    std::optional<uint64_t> audioOutputBytes;
    // What the tables written into the SI tree documents of a scan weigh at most, in bytes; the
    // SI tree report's own limit when none.
    std::optional<uint64_t> siTreeBytes;
    // What the EIT schedule documents of a scan take at most, in bytes; the SI tree report's own
    // limit when none.
    std::optional<uint64_t> scheduleBytes;
    // The rows of one rule that "VIOLATIONS" and "DYNAMICCHANGES" list in a scan; the violation
    // log's own bound when none.
    std::optional<size_t> rowsPerRule;
    // The bounds of the EIT stores of an input (a test reaches smaller ones sooner); the engine's
    // own when none.
    std::optional<EitStoreLimits> eitLimits;
    // The bytes the PMT store of an input keeps at most (PmtStore; a test reaches a smaller bound
    // sooner); the store's own bound when none.
    std::optional<uint64_t> pmtStoreBytes;
    // How much stream the clock's candidates cover before it chooses its reference (a test reaches
    // the choice in a short stream); the clock's own wait when none.
    std::optional<uint64_t> clockChoiceWaitBytes;
    // What the table repetition monitor keeps at most (a test reaches smaller bounds sooner); the
    // monitor's own bounds when none.
    std::optional<RepetitionBounds> repetitionBounds;
    // The shares of the work a scan still does once it is aborted (StopAllowance), each the
    // engine's own when none: the rules of the tables after the Stop and the rest of the end of an
    // input (kEndOfInputItems), the tables the searcher still hands on (kTableItems), each model
    // and each list that grows with the programs and services (kModelItems, kListItems).
    std::optional<uint64_t> itemsAfterAbort;
    std::optional<uint64_t> tableItemsAfterAbort;
    std::optional<uint64_t> listItemsAfterAbort;
    // The moments of each scan's claim of its folders that a test acts at (another program's scan
    // let in while this one sweeps, a folder swapped for a link before a removal); none when empty.
    ScanFolderClaimHooks folderClaim;
};

// The engine object behind newOrvane. Its constructor builds every component, in
// the one order in which each receives only components made before it; nothing
// is freed while the process runs (the caller never frees the engine). Built
// without a view manager, it holds no component at all, and every operation
// answers its missing-component result.
class Engine final : public Orvane {
public:
    explicit Engine(SIViewManager* viewManager, EngineOptions options = {});
    ~Engine() override;

    int32_t reserved0() override { return -1; }
    int32_t reserved1() override { return -1; }
    int32_t reserved2() override { return -1; }
    int32_t reserved3() override { return -1; }
    int32_t reserved4() override { return -1; }
    int32_t reserved5() override { return -1; }
    int32_t reserved6() override { return -1; }
    int32_t resetSearch() override;
    int32_t reserved8() override { return 0; }
    int32_t addInputFile(const char* path) override;
    int32_t getInputFileCount() override;
    int32_t enableTable(const char* name) override;
    int32_t setCrossCarried(uint8_t on) override;
    int32_t setHiddenPIDs(uint8_t on) override;
    int32_t setScannerFlag(uint8_t value) override;
    int32_t setRawDescriptors(uint8_t on) override;
    int32_t setProfileSI(uint8_t) override { return -1; }
    int32_t disableTable(const char* name) override;
    int32_t reserved18(int32_t) override { return 0; }
    int32_t setScanSubsDVB(uint8_t on) override;
    int32_t setScanTeletext(uint8_t on) override;
    int32_t setScanVBI(uint8_t on) override;
    int32_t reserved22() override { return 0; }
    int32_t setScanSSU(uint8_t on) override;
    int32_t setScanMHEG5(uint8_t on) override;
    int32_t setScanEITSch(uint8_t on) override;
    int32_t setBroadcastRecordLists(uint8_t on) override;
    int32_t reserved27() override { return 0; }
    int32_t setAudioCodec(uint8_t on) override;
    int32_t reserved29() override { return -1; }
    int32_t reserved30() override { return -1; }
    int32_t setServiceFilter(uint16_t serviceId) override;
    int32_t reserved32() override { return -1; }
    int32_t reserved33() override { return -1; }
    int32_t setSIFolder(const char* path) override;
    int32_t setReportFolder(const char* path) override;
    int32_t setHtmlFolder(const char* path) override;
    int32_t setDemultiplexedFolder(const char* path) override;
    int32_t doScan(OrvaneScanEventListener* listener) override;
    int32_t abort() override;
    int32_t getBuildNumber() override { return 4; }
    const char* getDVBDatabaseVersion() override { return "5th February 2015"; }
    int32_t getViolationsDBSize() override { return 534; }
    void setDebugCount(int32_t) override {}
    void release() override;
    int32_t setAppCarouselOption(uint8_t value) override;
    int32_t setMetadataCarouselOption(uint8_t value) override;
    int32_t reserved47() override { return -1; }
    int32_t reserved48() override { return -1; }
    int32_t setPidFilter(const uint16_t* pid, uint8_t on) override;
    int32_t reserved50() override { return -1; }

    // The components, for the engine's own wiring and for tests.
    EngineSettings* settings() { return settings_.get(); }
    ScanProgress* scanProgress() { return scanProgress_.get(); }
    ScanInputs* scanInputs() { return scanInputs_.get(); }
    OutputFolders* outputFolders() { return outputFolders_.get(); }
    ListViewSet* listViewSet() { return listViewSet_.get(); }
    SITreeView* siTreeView() { return siTreeView_; }
    // From the moment doScan is called until it has saved the scan's lists.
    bool isScanning() const { return scanning_.load(); }
    bool hasPlatform() const { return platform_ != nullptr; }
    bool hasScanner() const { return scanner_ != nullptr; }
    bool hasStreamHandlerFactory() const { return streamHandlerFactory_ != nullptr; }
    bool hasInputFileList() const { return inputFileList_ != nullptr; }
    bool hasListReportManager() const { return listReportManager_ != nullptr; }
    bool hasCoordinator() const { return coordinator_ != nullptr; }
    bool hasSITreeReport() const { return siTreeReport_ != nullptr; }
    SITableListener* scanItem(int32_t index) const
    {
        return index >= 0 && index < scanItemCount_ ? scanItems_[index] : nullptr;
    }
    int32_t scanItemCount() const { return scanItemCount_; }
    InputFileList* inputFileList() { return inputFileList_.get(); }
    TsInputChain* tsInputChain() { return tsInputChain_.get(); }
    PcrAnalyser* pcrAnalyser() { return pcrAnalyser_.get(); }
    TableRepetitionMonitor* repetitionMonitor() { return repetitionMonitor_.get(); }
    const StreamClock* streamClock() const { return streamClock_; }
    Scanner* scanner() { return scanner_.get(); }
    PidStatistics* pidStatistics() { return pidStatistics_.get(); }
    StreamHandlerFactory* streamHandlerFactory() { return streamHandlerFactory_.get(); }
    ComponentRegistry* componentRegistry() { return componentRegistry_.get(); }
    ProgramExtractor* programExtractor() { return programExtractor_.get(); }
    HiddenPidTracker* hiddenPidTracker() { return hiddenPidTracker_.get(); }
    const SubtitleBudget* subtitleBudget() const { return subtitleBudget_.get(); }
    const OutputBudget* audioBudget() const { return audioBudget_.get(); }

private:
    // The receiver profile's EIT-schedule switch, through the SI database.
    void setEitScheduleCollection(uint8_t on);
    // A switch to the settings; 0 also when there are none.
    int32_t toSettings(int32_t (EngineSettings::*setter)(uint8_t), uint8_t value);
    // Registers the scan inputs with the input file list; false when that fails.
    bool registerInputs();
    // The paths of the scan inputs.
    std::vector<std::string> inputNames() const;
    // Runs work between two packets of the demultiplexer, which may still route the tail of an
    // aborted scan (under its router's lock).
    void betweenTwoPackets(const std::function<void()>& work);
    // Drops the records waiting in the PID filter manager's demux buffers.
    void resetFilters();
    // Runs a registered scan to its end; 1, or 4 when the output drive is low on space.
    int32_t runScan();
    // Starts the scanner and waits for the end of its scan.
    void runScanner();
    // The row of a scan that a Stop ended before it held its folders; heldFolder: the folder
    // another program held while the claim waited for it, or empty.
    void reportStoppedBeforeItBegan(const std::string& heldFolder);
    // The row of a scan that a Stop ended before its packets showed a transport stream (the
    // coverage's words: nothing read, or none found in the bytes read).
    void reportStoppedBeforeInputKnown(const std::string& text);
    // abort() with abortMutex_ held.
    int32_t abortLocked();
    // Normalised folder path to one of the folder setters.
    int32_t setFolder(int32_t (OutputFolders::*setter)(const char*), const char* path);

    // In the order they are built.
    Component<Platform> platform_ = noComponent<Platform>();
    std::unique_ptr<EngineSettings> settings_;
    // The path normaliser is the function normalizePath: nothing to build.
    std::unique_ptr<ScanProgress> scanProgress_;
    std::unique_ptr<ScanInputs> scanInputs_;
    std::unique_ptr<OutputFolders> outputFolders_;
    ScanFolderClaimHooks folderClaimHooks_;
    Component<PidStatistics> pidStatistics_ = noComponent<PidStatistics>();
    Component<PcrAnalyser> pcrAnalyser_ = noComponent<PcrAnalyser>();
    Component<TableRepetitionMonitor> repetitionMonitor_ = noComponent<TableRepetitionMonitor>();
    Component<InputFileList> inputFileList_ = noComponent<InputFileList>();
    Component<SectionRecordList> sectionRecordList_ = noComponent<SectionRecordList>();
    std::unique_ptr<ListViewSet> listViewSet_;
    Component<ViolationLog> violationLog_ = noComponent<ViolationLog>();
    Component<ViolationSink> violationSink_ = noComponent<ViolationSink>();
    // Files the engine cannot write become rows through the violation sink.
    Component<OutputFailureRows> outputFailureRows_ = noComponent<OutputFailureRows>();
    Component<TsInputChain> tsInputChain_ = noComponent<TsInputChain>();
    // The stream's own time (the demultiplexer's router keeps it), read by everything that times.
    StreamClock* streamClock_ = nullptr;
    // Who hears each PAT version the SI cache takes whole: the repetition monitor, then the
    // hidden-PID tracker.
    ProgramListingListeners programListing_;
    // What the subtitle handlers of one scan may write and draw together.
    Component<SubtitleBudget> subtitleBudget_ = noComponent<SubtitleBudget>();
    // What the audio handlers of one scan may write together (their logs and track files).
    Component<OutputBudget> audioBudget_ = noComponent<OutputBudget>();
    // What the carousel handlers of one scan share: their dispatch thread and their memory and
    // output budgets.
    std::shared_ptr<CarouselScanShare> carouselShare_;
    Component<StreamHandlerFactory> streamHandlerFactory_ = noComponent<StreamHandlerFactory>();
    // The filter layer and SI side the stream-handler factory builds (PID filter manager, filter
    // facility, receiver profile, SI database and cache).
    Component<SiSide> siSide_ = noComponent<SiSide>();
    Component<SIExport> siExport_ = noComponent<SIExport>();
    Component<NamedXmlDocFactory> namedXmlDocFactory_ = noComponent<NamedXmlDocFactory>();
    SITreeView* siTreeView_ = nullptr;  // "SITABLES", the caller's tree view
    Component<ServiceXmlDocFactory> serviceXmlDocFactory_ = noComponent<ServiceXmlDocFactory>();
    Component<SITreeReport> siTreeReport_ = noComponent<SITreeReport>();
    Component<ComponentRegistry> componentRegistry_ = noComponent<ComponentRegistry>();
    Component<ProgramExtractor> programExtractor_ = noComponent<ProgramExtractor>();
    Component<HiddenPidTracker> hiddenPidTracker_ = noComponent<HiddenPidTracker>();
    Component<ListReportManager> listReportManager_ = noComponent<ListReportManager>();
    Component<SIReportCoordinator> coordinator_ = noComponent<SIReportCoordinator>();
    // The scan's table listeners, called in this order: the coordinator, then the SI tree report.
    SITableListener* scanItems_[3] = {};
    int32_t scanItemCount_ = 0;
    SIDatabase* siDatabase_ = nullptr;  // owned by the stream-handler factory
    Component<Scanner> scanner_ = noComponent<Scanner>();
    // The last scan's event queue: kept until the next scan, as the runner's thread may still be
    // leaving its last post when the scan returns.
    Component<ScanEventQueue> eventQueue_ = noComponent<ScanEventQueue>();

    // Held by abort and release, and by doScan while it sets a scan up and before it returns, so
    // that an abort lands in one scan and is over when that scan's doScan returns.
    std::mutex abortMutex_;
    // A scan runs from the moment doScan is called until it returns its lists saved.
    std::atomic<bool> scanning_{false};
    // An abort of the scan that runs came (under abortMutex_): one that came while doScan set the
    // scan up is made again once its input is registered, as setting up clears what it set.
    bool abortAsked_ = false;
    std::atomic<bool> lowDiskSpace_{false};
};

} // namespace orv
