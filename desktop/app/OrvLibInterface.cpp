#include "desktop/app/OrvLibInterface.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <QDir>

#include "desktop/app/OrvaneProgress.h"
#include "desktop/app/OrvaneSettings.h"
#include "desktop/app/SaveFolderCheck.h"
#include "desktop/text/EngineText.h"
#include "desktop/views/SIViewManagerImpl.h"

namespace orv {

namespace {

// A finished event with no inputs at all never comes from the engine (it counts
// at least one): the scan thread posts it when the engine's scan returned, to
// end the progress thread after everything the engine posted.
constexpr int32_t kScanReturnedMarker = 0;

QByteArray engineText(const QString& text)
{
    // The engine opens files by their UTF-8 names.
    return text.toUtf8();
}

QString withSlash(const QString& folder, const char* sub)
{
    return QDir::cleanPath(QDir(folder).filePath(QString::fromLatin1(sub))) + QLatin1Char('/');
}

} // namespace

void sendSwitch(Orvane& engine, int setting, uint8_t on)
{
    switch (setting) {
    case SETTINGS_HIDDEN_PIDS: engine.setHiddenPIDs(on); break;
    case SETTINGS_PROFILE_SI: engine.setProfileSI(on); break;
    case SETTINGS_RAW_DESCRIPTORS: engine.setRawDescriptors(on); break;
    case SETTINGS_CROSS_CARRIED: engine.setCrossCarried(on); break;
    case SETTINGS_SCAN_SUBS_DVB: engine.setScanSubsDVB(on); break;
    case SETTINGS_SCAN_TELETEXT: engine.setScanTeletext(on); break;
    case SETTINGS_SCAN_VBI: engine.setScanVBI(on); break;
    case SETTINGS_SCAN_SSU: engine.setScanSSU(on); break;
    case SETTINGS_SCAN_MHEG5: engine.setScanMHEG5(on); break;
    case SETTINGS_SCAN_EIT_SCH: engine.setScanEITSch(on); break;
    case SETTINGS_BROADCAST_RECORD_LISTS: engine.setBroadcastRecordLists(on); break;
    case SETTINGS_AUDIO_CODEC: engine.setAudioCodec(on); break;
    default: break;
    }
}

const char* tableName(int table)
{
    static constexpr const char* kNames[SETTINGS_TABLES_COUNT] = {"BAT", "EITPF", "EITSCH", "RCT", "AIT"};
    return table >= 0 && table < SETTINGS_TABLES_COUNT ? kNames[table] : nullptr;
}

namespace {

bool* settingField(OrvaneSettings& s, int setting)
{
    switch (setting) {
    case SETTINGS_HIDDEN_PIDS: return &s.hiddenPIDs;
    case SETTINGS_PROFILE_SI: return &s.profileSI;
    case SETTINGS_RAW_DESCRIPTORS: return &s.rawDescriptors;
    case SETTINGS_CROSS_CARRIED: return &s.crossCarried;
    case SETTINGS_SCAN_SUBS_DVB: return &s.scanSubsDVB;
    case SETTINGS_SCAN_TELETEXT: return &s.scanTeletext;
    case SETTINGS_SCAN_VBI: return &s.scanVBI;
    case SETTINGS_SCAN_SSU: return &s.scanSSU;
    case SETTINGS_SCAN_MHEG5: return &s.scanMHEG5;
    case SETTINGS_SCAN_EIT_SCH: return &s.scanEITSch;
    case SETTINGS_BROADCAST_RECORD_LISTS: return &s.broadcastRecordLists;
    case SETTINGS_AUDIO_CODEC: return &s.audioCodec;
    default: return nullptr;
    }
}

bool* tableField(OrvaneSettings& s, int table)
{
    switch (table) {
    case SETTINGS_TABLE_BAT: return &s.tableBAT;
    case SETTINGS_TABLE_EITPF: return &s.tableEITpf;
    case SETTINGS_TABLE_EITSCH: return &s.tableEITSch;
    case SETTINGS_TABLE_RCT: return &s.tableRCT;
    case SETTINGS_TABLE_AIT: return &s.tableAIT;
    default: return nullptr;
    }
}

} // namespace

OrvLibInterface::OrvLibInterface(OrvaneTreeView& tree, OrvaneProgress& progress, OrvaneHistogram& store,
                                 std::span<OrvaneListView* const, kListSlotCount> lists,
                                 const EngineFactory& factory)
    : progress_(progress), treeAdapter_(tree, dispatcher_), graph_(store, dispatcher_)
{
    // Every view must exist before the engine: it fetches them all while it is made.
    std::array<ListViewInterface*, kListSlotCount> adapters{};
    for (int slot = 0; slot < kListSlotCount; ++slot) {
        listAdapters_[slot] = std::make_unique<ListViewInterface>(*lists[slot], dispatcher_, slot);
        adapters[slot] = listAdapters_[slot].get();
    }
    viewManager_ = newSIViewManager(treeAdapter_, graph_, adapters);
    if (viewManager_) {
        engine_ = factory ? factory(viewManager_.get()) : newOrvane(viewManager_.get());
    }
}

OrvLibInterface::~OrvLibInterface()
{
    dispatcher_.beginShutdown();
}

int32_t OrvLibInterface::addInputFile(const QString& path)
{
    if (!engine_) {
        return -1;
    }
    const QByteArray text = engineText(path);
    return engine_->addInputFile(text.constData());
}

void OrvLibInterface::resetSearch()
{
    if (engine_) {
        engine_->resetSearch();
    }
}

int32_t OrvLibInterface::doScan()
{
    if (!engine_) {
        lastScanType_ = SCAN_NOT_STARTED;
        return -1;
    }
    // One listener serves every scan: the engine never frees one, so a new one per scan would
    // only pile up. Whatever an earlier scan left in it is dropped first.
    OrvaneScanEventListener* listener = listener_.load();
    if (!listener) {
        listener = newOrvaneScanEventListener();
        if (!listener) {
            return -1;
        }
        listener_ = listener;
    }
    listener->flushEvents();
    sawFinished_ = false;
    scanResult_ = 0;
    lastHandedWaiting_ = false;
    std::thread progress([this, listener] { progressLoop(listener); });
    const int32_t result = engine_->doScan(listener);
    scanResult_ = result;
    if (!sawFinished_.load()) {
        // A finished event always gets into the queue, behind what is pending.
        // A refused scan (-1) is no abort: nothing was scanned, and the user did not stop it.
        listener->postEvent(0, 1, 0, result == 4 ? 1 : 0, 0, kScanReturnedMarker, nullptr, 0, 0, 0, nullptr);
    }
    progress.join();
    return result;
}

void OrvLibInterface::progressLoop(OrvaneScanEventListener* listener)
{
    ProgressValues last;
    // What the events before any abort said: the inputs read to their end (those finished, and the
    // one whose results are being saved, since saving begins only once an input has ended by
    // itself), and whether every input's results had been saved.
    int32_t readToEnd = 0;
    bool allSaved = false;
    for (;;) {
        OrvaneScanEvent* event = listener->waitEvent(-1);
        if (event) {
            try {
                ProgressValues v;
                v.filesDone = event->getFileCount();
                v.filesTotal = event->getFileTotal();
                v.fileName = QString::fromUtf8(event->getFilename());
                const bool finished = event->isFinished() != 0;
                v.items = event->getItemsScanned();
                v.violations = event->getViolations();
                const auto reason = static_cast<int32_t>(event->getCompleteReason());
                v.saving = event->isSaving() != 0;
                v.percent = event->getPercent();
                v.waitingFolder = fromEngineText(event->getWaitingFolder());
                if (finished && v.filesTotal == kScanReturnedMarker) {
                    // The engine's scan returned without a finished event: its result says how it ended.
                    const int32_t result = scanResult_.load();
                    lastScanType_ = result == 4 ? SCAN_LOW_DISK_SPACE
                                    : result == -1 ? SCAN_NOT_STARTED : SCAN_COMPLETED;
                    v = last;
                    v.saving = false;
                    v.waitingFolder.clear();
                } else {
                    switch (reason) {
                    case 0:
                        lastScanType_ = SCAN_COMPLETED;
                        readToEnd = std::max(readToEnd, v.filesDone + (v.saving ? 1 : 0));
                        allSaved = v.filesTotal > 0 && v.filesDone >= v.filesTotal;
                        break;
                    case 1: lastScanType_ = SCAN_TYPE_1; break;
                    case 2: case 3: case 4:
                        // The engine counts the input it stopped in as done; the panel counts only
                        // the inputs read to the end, and keeps the percentage from before.
                        lastScanType_ = static_cast<SCAN_TYPE_t>(reason);
                        if (reason == SCAN_ABORTED_BY_USER && allSaved) {
                            lastScanType_ = SCAN_COMPLETED;  // the abort came after everything was written
                        } else if (reason == SCAN_ABORTED_BY_USER && readToEnd >= v.filesTotal) {
                            lastScanType_ = SCAN_ABORTED_WHILE_SAVING;
                        }
                        v.percent = last.percent;
                        v.filesDone = std::min(v.filesDone, readToEnd);
                        break;
                    default:
                        v.percent = last.percent;
                        v.filesDone = last.filesDone;
                        break;
                    }
                }
                last = v;
                showOnUi(v);
                if (finished) {
                    sawFinished_ = true;
                    break;
                }
            } catch (...) {
                // A failure while showing one event is dropped.
            }
        }
        if (quitThread_.load()) {
            break;
        }
    }
}

void OrvLibInterface::showOnUi(const ProgressValues& values)
{
    const bool endsWait = lastHandedWaiting_ && values.waitingFolder.isEmpty();
    lastHandedWaiting_ = !values.waitingFolder.isEmpty();
    bool wasEmpty = false;
    {
        std::lock_guard lock(toShowLock_);
        wasEmpty = toShow_.empty();
        if (!wasEmpty && !endsWait && !toShow_.back().endsWait &&
            OrvaneProgress::showsAlike(toShow_.back().values, values)) {
            toShow_.back().values = values;
        } else {
            toShow_.push_back({values, endsWait});
        }
    }
    // One posted call shows everything handed over until it runs; the scan's end state is posted
    // only after this thread has been joined, so it comes after the last update.
    if (wasEmpty) {
        QMetaObject::invokeMethod(this, [this] { showHandedOver(); }, Qt::QueuedConnection);
    }
}

void OrvLibInterface::showHandedOver()
{
    std::vector<ToShow> shown;
    {
        std::lock_guard lock(toShowLock_);
        shown.swap(toShow_);
    }
    for (const ToShow& show : shown) {
        try {
            progress_.UpdateProgress(show.values);
        } catch (...) {
            // A failure while showing one event is dropped.
        }
    }
}

int32_t OrvLibInterface::abort()
{
    return engine_ ? engine_->abort() : -1;
}

void OrvLibInterface::forceAbortProgress()
{
    quitThread_ = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (OrvaneScanEventListener* listener = listener_.load()) {
        listener->flushEvents();
    }
}

void OrvLibInterface::release()
{
    if (engine_) {
        engine_->release();
    }
}

QString OrvLibInterface::getBuildNumber()
{
    QString text = QStringLiteral("Build Number: 1.2.");
    if (engine_) {
        text += QString::number(static_cast<uint16_t>(engine_->getBuildNumber()));
    }
    return text;
}

QString OrvLibInterface::getDVBDatabaseVersion()
{
    QString text = QStringLiteral("DVB Identifiers: ");
    if (engine_) {
        text += QString::fromUtf8(engine_->getDVBDatabaseVersion());
    }
    return text;
}

QString OrvLibInterface::getViolationsDBSize()
{
    QString text = QStringLiteral("Violation Rules: ");
    if (engine_) {
        text += QString::number(static_cast<uint16_t>(engine_->getViolationsDBSize()));
    }
    return text;
}

QString OrvLibInterface::setSaveFoler(const QString& folder)
{
    if (!engine_) {
        return {};
    }
    const QString problem = prepareSaveFolder(folder);
    engine_->setSIFolder(engineText(withSlash(folder, kSaveSubFolders[0])).constData());
    engine_->setReportFolder(engineText(withSlash(folder, kSaveSubFolders[1])).constData());
    engine_->setDemultiplexedFolder(engineText(withSlash(folder, kSaveSubFolders[2])).constData());
    return problem;
}

QString OrvLibInterface::setDefaults(const QString& folder, OrvaneSettings& /*settings*/)
{
    if (!engine_) {
        return {};
    }
    const QString problem = setSaveFoler(folder);
    // Every switch off; the saved settings switch on what they hold afterwards.
    engine_->setProfileSI(0);
    engine_->setRawDescriptors(0);
    engine_->setCrossCarried(0);
    engine_->setScanSubsDVB(0);
    engine_->setScanTeletext(0);
    engine_->setScanVBI(0);
    engine_->setScanSSU(0);
    engine_->setScanMHEG5(0);
    engine_->setScanEITSch(0);
    engine_->setBroadcastRecordLists(0);
    engine_->setAppCarouselOption(0);
    engine_->setMetadataCarouselOption(0);
    for (const char* table : {"BAT", "EITPF", "EITSCH", "RCT", "AIT"}) {
        engine_->disableTable(table);
    }
    return problem;
}

void OrvLibInterface::changeSettings(int setting, bool on, OrvaneSettings& settings)
{
    if (!engine_) {
        return;
    }
    sendSwitch(*engine_, setting, on ? 1 : 0);
    if (bool* field = settingField(settings, setting)) {
        *field = on;
    }
    settings.saveSettings();
}

void OrvLibInterface::changeSettingsTables(int table, bool on, OrvaneSettings& settings)
{
    const char* name = tableName(table);
    if (!engine_ || name == nullptr) {
        return;
    }
    if (on) {
        engine_->enableTable(name);
    } else {
        engine_->disableTable(name);
    }
    *tableField(settings, table) = on;
    settings.saveSettings();
}

} // namespace orv
