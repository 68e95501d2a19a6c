#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include <QObject>
#include <QString>

#include "desktop/adapters/GraphViewInterface.h"
#include "desktop/adapters/ListViewInterface.h"
#include "desktop/adapters/TreeViewInterface.h"
#include "desktop/app/OrvaneProgress.h"
#include "desktop/controls/UiDispatcher.h"
#include "desktop/views/ListSlots.h"
#include "orvane/Orvane.h"

namespace orv {

class OrvaneHistogram;
class OrvaneSettings;
class OrvaneTreeView;
class SIViewManagerImpl;

// Why the last scan ended, as its events said.
enum SCAN_TYPE_t : int32_t {
    SCAN_COMPLETED = 0,
    SCAN_TYPE_1 = 1,
    SCAN_ABORTED_BY_USER = 2,
    SCAN_TYPE_3 = 3,
    SCAN_LOW_DISK_SPACE = 4,
    // The desktop's own: the engine did not scan at all (its scan returned -1: no input taken).
    SCAN_NOT_STARTED = 5,
    // The desktop's own: the user aborted once the input had been read to its end, while its
    // results were being saved (the engine says aborted; its events before the abort said saving).
    SCAN_ABORTED_WHILE_SAVING = 6,
};

// The engine switches and the optional tables, by the numbers of their check boxes.
enum SETTINGS_t : int {
    SETTINGS_HIDDEN_PIDS = 0,
    SETTINGS_PROFILE_SI,
    SETTINGS_RAW_DESCRIPTORS,
    SETTINGS_CROSS_CARRIED,
    SETTINGS_SCAN_SUBS_DVB,
    SETTINGS_SCAN_TELETEXT,
    SETTINGS_SCAN_VBI,
    SETTINGS_SCAN_SSU,
    SETTINGS_SCAN_MHEG5,
    SETTINGS_SCAN_EIT_SCH,
    SETTINGS_BROADCAST_RECORD_LISTS,
    SETTINGS_AUDIO_CODEC,
    SETTINGS_COUNT
};
enum SETTINGS_TABLES_t : int {
    SETTINGS_TABLE_BAT = 0,
    SETTINGS_TABLE_EITPF,
    SETTINGS_TABLE_EITSCH,
    SETTINGS_TABLE_RCT,
    SETTINGS_TABLE_AIT,
    SETTINGS_TABLES_COUNT
};

// Makes the engine over a view manager; null when it cannot.
using EngineFactory = std::function<Orvane*(SIViewManager*)>;

// The desktop's one door to the engine: makes the views the engine writes into,
// creates the engine over them, sends it the settings, and runs each scan (the
// caller's thread blocks in the engine's scan while a progress thread shows the
// scan's events on the user-interface thread). Make it on the user-interface
// thread; it and its views live until the process ends.
class OrvLibInterface : public QObject {
    Q_OBJECT

public:
    OrvLibInterface(OrvaneTreeView& tree, OrvaneProgress& progress, OrvaneHistogram& store,
                    std::span<OrvaneListView* const, kListSlotCount> lists, const EngineFactory& factory = {});
    ~OrvLibInterface() override;

    bool hasEngine() const { return engine_ != nullptr; }
    Orvane* engine() const { return engine_; }
    TreeViewInterface& treeAdapter() { return treeAdapter_; }
    UiDispatcher& dispatcher() { return dispatcher_; }

    // The engine's answer: 0 taken, -1 refused (or no engine).
    int32_t addInputFile(const QString& path);
    void resetSearch();
    // Runs one scan on the calling thread and returns when it is over, after its
    // progress thread has shown every event and ended. The result is the engine's
    // (-1 when no scan ran).
    int32_t doScan();
    // The engine's answer: 0 taken, -1 refused (no scan running yet or any more, or no engine).
    int32_t abort();
    // Wakes and ends a progress thread still waiting for events (at exit).
    void forceAbortProgress();
    void release();

    QString getBuildNumber();
    QString getDVBDatabaseVersion();
    QString getViolationsDBSize();
    SCAN_TYPE_t getLastScanType() const { return lastScanType_.load(); }

    // Settings: the start-up sequence, the save folder, one switch, one table. The first two make
    // the folders the engine writes into in an existing save folder (never the save folder itself)
    // and give why the save folder cannot take a scan's output (prepareSaveFolder), or empty.
    QString setDefaults(const QString& folder, OrvaneSettings& settings);
    QString setSaveFoler(const QString& folder);
    void changeSettings(int setting, bool on, OrvaneSettings& settings);
    void changeSettingsTables(int table, bool on, OrvaneSettings& settings);

private:
    void progressLoop(OrvaneScanEventListener* listener);
    // Hands an event's values to the user-interface thread (progress thread).
    void showOnUi(const ProgressValues& values);
    // Shows what was handed over since the last time (user-interface thread).
    void showHandedOver();

    // One event's values waiting to be shown, and whether they are the first after a wait for the
    // output folder (the panel then ends the wait with them).
    struct ToShow {
        ProgressValues values;
        bool endsWait = false;
    };

    OrvaneProgress& progress_;
    UiDispatcher dispatcher_;
    TreeViewInterface treeAdapter_;
    std::array<std::unique_ptr<ListViewInterface>, kListSlotCount> listAdapters_;
    GraphViewInterface graph_;
    std::unique_ptr<SIViewManagerImpl> viewManager_;
    Orvane* engine_ = nullptr;
    std::atomic<OrvaneScanEventListener*> listener_{nullptr};
    std::atomic<bool> quitThread_{false};
    std::atomic<SCAN_TYPE_t> lastScanType_{SCAN_COMPLETED};
    // The engine's scan result once it returned, for a scan that ends without its
    // finished event.
    std::atomic<int32_t> scanResult_{0};
    std::atomic<bool> sawFinished_{false};
    // The events the user-interface thread has not shown yet. Events that come while it is busy are
    // folded into the last one when showing both would show the same as showing the last (they
    // differ only in their counts): it shows the latest counts once a turn, however many events came.
    std::mutex toShowLock_;
    std::vector<ToShow> toShow_;        // guarded by toShowLock_
    bool lastHandedWaiting_ = false;    // progress thread only
};

// The engine operation of each switch, and the table name of each table.
void sendSwitch(Orvane& engine, int setting, uint8_t on);
const char* tableName(int table);

} // namespace orv
