#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include <QString>
#include <QWidget>

#include "desktop/app/OrvLibInterface.h"
#include "desktop/app/OrvaneSettings.h"
#include "desktop/histogram/OrvaneHistogram.h"
#include "desktop/views/ListSlots.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;
class QTreeWidget;

namespace orv {

class DialogProvider;
class OrvaneListView;
class OrvaneProgress;
class OrvaneTreeView;

// What the main window takes from its surroundings; tests replace each part.
struct DesktopEnvironment {
    // The user's documents folder; empty for the desktop's own.
    QString documentsFolder;
    // The dialogs; null for the real ones.
    DialogProvider* dialogs = nullptr;
    // The engine; empty for the engine library's newOrvane.
    EngineFactory engineFactory;
    // Whether closing the window quits the application.
    bool quitOnClose = true;
    // Gives the memory a scan freed back to the system, once the scan has ended and its results are
    // all shown; empty for giveFreedMemoryBack.
    std::function<void()> giveFreedMemoryBack;
};

// The program's one window, "Orvane Desk": pick a transport stream file, scan it
// with live progress, browse the SI tree, the result lists, the PCR histograms and
// the SI tree reports, and change the settings.
class Form1 : public QWidget {
    Q_OBJECT

public:
    enum class PanelState { AtRest, Scanning, Ended };

    explicit Form1(const DesktopEnvironment& environment = {}, QWidget* parent = nullptr);
    ~Form1() override;

    // The handlers, callable by tests as the buttons call them.
    void openInput();
    void startScan();
    void abortScan();
    void done();
    void openHistograms();
    void openSelectedReports();
    void deleteSelectedReports();
    void deleteAllReports();
    void chooseSaveLocation();
    void updateLogs();

    PanelState panelState() const { return state_; }
    // Whether the last scan read its input to the end: false after an abort while it read, a
    // refusal or a scan that did not start; true after an abort while its results were saved.
    bool lastScanCompleted() const { return lastScanCompleted_; }
    bool scanRunning() const { return scanThread_.joinable(); }
    // Whether the window was closed while a scan ran (the close aborted it).
    bool closedDuringScan() const { return closing_; }
    // The title of the scanner panel, which says how the last scan ended ("Completed.", "Aborted at
    // 20 %", ...).
    QString scanTitle() const;
    // Why the file named at the last Scan was refused before any scan began (the words the window
    // shows); empty when the file was taken.
    const QString& inputRefusedBecause() const { return inputRefusedBecause_; }
    // The status the program ends with when the window closes it; 0 unless set.
    void setExitStatus(int status) { exitStatus_ = status; }
    const QString& saveFolderPath() const { return saveFolderPath_; }
    const OrvaneSettings& settings() const { return settings_; }
    OrvLibInterface& wrapper() { return *wrapper_; }
    OrvaneHistogram& histograms() { return store_; }
    OrvaneTreeView* tree() const { return tree_; }
    OrvaneListView* list(int slot) const { return lists_[static_cast<std::size_t>(slot)]; }
    QTabWidget* mainTabs() const { return tabControlMain_; }
    QTabWidget* resultTabs() const { return tabControlResult_; }
    QTreeWidget* reportList() const { return listViewXML_; }
    QLineEdit* pathBox() const { return textBoxFileFolderName_; }

signals:
    // The scanner panel reached its end state.
    void scanEnded();
    // The window closes for good (the program ends with it), after any scan has returned: emitted
    // once, before the engine is let go.
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    QWidget* buildScannerTab();
    QWidget* buildResultsTab();
    QWidget* buildViolationsTab();
    QWidget* buildSettingsTab();
    QWidget* buildReportsTab();
    QWidget* buildAboutTab();
    QCheckBox* addSwitchBox(QWidget* page, const char* objectName, const QString& text, int setting);
    QCheckBox* addTableBox(QWidget* page, const char* objectName, const QString& text, int table);
    void applySettings();

    void MyThreadScan();
    void scanThreadEnded();
    void SwitchScanDone();
    // The scanner panel as a scan starts: input hidden, progress at 0, main tabs locked.
    void showScanPanel();
    // Ends a scan that cannot start because of the save folder, saying why.
    void refuseScan(const QString& problem);
    // Empties the result lists, the SI tree and the histograms: the results of a scan that read
    // nothing.
    void clearResults();
    // The line under the save location; hidden when empty.
    void showSaveFolderProblem(const QString& text);
    void SwitchIndexResults();
    void setInputWidgetsVisible(bool visible);
    void setScanWidgetsVisible(bool visible);
    void lockMainTabs(bool locked);
    void setDrawingSuspended(bool suspended);
    void exitSequence();
    void closeBoundPassed();
    void requestAbort();

    DesktopEnvironment environment_;
    std::unique_ptr<DialogProvider> ownDialogs_;
    DialogProvider* dialogs_ = nullptr;
    QString documentsFolder_;
    QString saveFolderPath_;
    OrvaneSettings settings_;
    OrvaneHistogram store_;
    std::unique_ptr<OrvaneProgress> progress_;
    std::unique_ptr<OrvLibInterface> wrapper_;
    std::thread scanThread_;
    // Set by the scan thread once the engine's scan has returned.
    std::atomic<bool> scanReturned_{false};
    // Asks the engine again for an abort it refused because its scan had not begun.
    QTimer* abortRetry_ = nullptr;
    PanelState state_ = PanelState::AtRest;
    bool lastScanCompleted_ = false;
    bool closing_ = false;
    QString inputRefusedBecause_;
    bool exited_ = false;
    int exitStatus_ = 0;
    // Set while the check boxes follow the loaded settings at start.
    bool settingsApplied_ = false;

    // Widgets.
    QTabWidget* tabControlMain_ = nullptr;
    QTabWidget* tabControlResult_ = nullptr;
    std::array<QTabWidget*, 6> innerTabs_{};
    OrvaneTreeView* tree_ = nullptr;
    std::array<OrvaneListView*, kListSlotCount> lists_{};
    QLabel* labelScannerText_ = nullptr;
    QLabel* promptInput_ = nullptr;
    QGroupBox* groupFile_ = nullptr;
    QLineEdit* textBoxFileFolderName_ = nullptr;
    QLabel* promptScanType_ = nullptr;
    QRadioButton* scanTypeIndividual_ = nullptr;
    QLabel* scanTypeExplanation_ = nullptr;
    QPushButton* buttonScan_ = nullptr;
    QGroupBox* groupBoxScanProgress_ = nullptr;
    QProgressBar* scanProgressBar_ = nullptr;
    QLabel* labelProgressPercentage_ = nullptr;
    QLabel* labelCurrentlyScanning_ = nullptr;
    QLabel* labelScanFilename_ = nullptr;
    QLabel* labelScanType_ = nullptr;
    QLabel* labelTransportStreamsScanned_ = nullptr;
    QLabel* labelScanningForViolations_ = nullptr;
    QLabel* labelItemsScanned_ = nullptr;
    QLabel* labelViolations_ = nullptr;
    QPushButton* buttonAbort_ = nullptr;
    QPushButton* buttonDone_ = nullptr;
    QLineEdit* textBoxSaveLocation_ = nullptr;
    QLabel* labelSaveLocationProblem_ = nullptr;
    QLabel* labelHistogramHelp_ = nullptr;
    QLabel* labelReportsProblem_ = nullptr;
    QTreeWidget* listViewXML_ = nullptr;
    QLabel* labelDatabase_ = nullptr;
    QLabel* labelBuild_ = nullptr;
    QLabel* labelRules_ = nullptr;
    std::array<QCheckBox*, SETTINGS_COUNT> switchBoxes_{};
    std::array<QCheckBox*, SETTINGS_TABLES_COUNT> tableBoxes_{};
};

// The description of the scanner tab at rest.
extern const char* const kScannerTextAtRest;

} // namespace orv
