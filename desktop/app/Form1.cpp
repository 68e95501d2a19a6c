/*
 * Builds the main window and runs a scan through its states: at rest, scanning, ended, and at rest
 * again after Done. startScan checks the input and the save folder, then starts a thread that runs
 * the engine's scan; the thread posts its end back to the user-interface thread, where
 * scanThreadEnded joins it and SwitchScanDone shows the outcome. A joinable scanThread_ is what
 * marks a scan as running, so starting, aborting and closing all test it. The wrapper holds the
 * engine and its view adapters, and the store holds the histograms.
 */
#include "desktop/app/Form1.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "desktop/app/DialogProvider.h"
#include "desktop/app/InputCheck.h"
#include "desktop/app/OrvaneProgress.h"
#include "desktop/app/SaveFolderCheck.h"
#include "desktop/controls/OrvaneListView.h"
#include "desktop/controls/OrvaneTreeView.h"
#include "desktop/controls/ReasonLabel.h"
#include "orvane/PcrRowKey.h"

namespace orv {

// Shown when the window is built and put back by SwitchIndexResults whenever the scanner panel
// returns to rest.
const char* const kScannerTextAtRest =
    "Demultiplex DVB transport streams and report STB profile standard violations within SI, linear service "
    "components, \ncodecs, carousels, metadata, EPGs...Select an input then press 'Scan'.";

namespace {

constexpr const char* kScannerTextScanning =
    "Orvane is now scanning the selected multiplexes for DVB receiver affecting violations. Program components "
    "you\nhave configured under the Settings tab will be extracted automatically. Please wait...";
constexpr const char* kClickDone = "Click the 'Done' button to see detailed results of the scan process.";
constexpr const char* kSaveFolderRefusedTitle = "Refused - save folder cannot be written!";
// How long a program closed during a scan waits for the aborted scan to end before it ends
// without it.
constexpr int kCloseBoundMs = 700;

// The values are tab indexes, so their order must stay that of the addTab calls in buildWindow.
// lockMainTabs leaves TabScanner usable and SwitchIndexResults moves to TabResults by these
// numbers.
enum MainTab { TabScanner = 0, TabResults, TabViolations, TabSettings, TabReports, TabAbout };

// One page inside a result tab. The key names the list slot whose control fills the page.
struct InnerPage {
    const char* text;
    const char* key;  // null: the SI tree
};

// One tab of the Results page, either a list by itself or a row of inner tabs.
struct ResultPage {
    const char* text;
    std::vector<InnerPage> inner;  // one entry without text: the page shows that list alone
};

// The layout of the Results tab, in display order. A key must be one of kListSlots, since
// buildResultsTab uses the slot found for it as an index, and it may appear once, because a
// control can sit on one page at a time. Five entries have several inner pages (SI, Program
// Components, Network, DTR and Carousels), and each of them takes the next place in innerTabs_.
const std::vector<ResultPage>& resultPages()
{
    static const std::vector<ResultPage> pages = {
        {"SI", {{"Tables", nullptr}, {"Dynamic Changes", "DYNAMICCHANGES"}, {"Section Delivery", "SECTIONLIST"},
                {"Table Repetition", "REPETITION"}}},
        {"Program Components", {{"Program List", "PROGLIST"}, {"Audio", "AUDIOLIST"}, {"DVB Subtitling", "SUBTITLES"},
                                {"EBU Teletext", "TELETEXT"}, {"VBI data", "VBI"}}},
        {"Network", {{"Multiplexes", "MULTIPLEXES"}, {"Bouquets", "BOUQUETS"}, {"Actual Ts", "SERVICESACTUALTS"},
                     {"Other Ts", "SERVICESOTHERTS"}, {"Target Regions", "TARGETREGIONS"},
                     {"Network Change", "NETWORKCHANGES"}, {"Linkages", "SERVICESLINKAGE"},
                     {"Simulcasts", "SERVICESSIMULCAST"}}},
        {"PIDS", {{nullptr, "PIDLIST"}}},
        {"ECM/EMM", {{nullptr, "EMMECM"}}},
        {"PCR Monitoring", {{nullptr, "PCR"}}},
        {"TS Health", {{nullptr, "STREAMSTATS"}}},
        {"DTR", {{"EITpf", "EITPFLIST"}, {"EIT Schedule", "EITSCHLIST"}, {"CRIDs (prog)", "CRIDS"},
                 {"CRIDs (series)", "SERIESCRID"}, {"CRIDs (recommend)", "RECOMMENDCRID"},
                 {"Event Linkages", "EVENTLINKAGE"}}},
        {"Carousels", {{"Software Update", "SOFTWAREUPDATE"}, {"TVA metadata", "METADATA"}, {"MHEG5/MHP", "MHEG5"},
                       {"GUIDEPlus+", "GUIDEPLUSLIST"}, {"HbbTV", "HBBTVLIST"}}},
    };
    return pages;
}

// The engine draws a PCR interval histogram for a PID that carried more than 5 PCRs that can be
// timed; the PCR list has a row for fewer too, saying how many were sent.
constexpr int kFewestPcrsForAHistogram = 6;

// Why a row of the PCR list has no histogram, from the reason the engine gave the row in its key
// (orvane/PcrRowKey.h), never from what its cells say: the histograms of every row with enough
// PCRs that can be timed are made with the list, at the end of the input, also of an aborted scan.
QString whyNoHistogram(uint32_t key)
{
    // The cases return their own text, except Histogram: a row marked so should have one, and when
    // the store has none the general sentence at the end is given.
    switch (pcrRowReason(key)) {
    case PcrRowReason::ComparesClocks:
        return QStringLiteral("No histogram for the selected row: it compares the clocks of the PCR PIDs it names; "
                              "each PID's histogram is that of its own row.");
    case PcrRowReason::SharedAbove:
        return QStringLiteral("No histogram for the selected row: its programs share the PCR PID of the rows above, "
                              "whose histogram is theirs.");
    case PcrRowReason::NoPcrs:
        return QStringLiteral("No histogram for the selected row: it has no PCRs to draw one from.");
    case PcrRowReason::CannotBeTimed:
        return QStringLiteral("No histogram for the selected row: its PID's PCRs cannot be timed (no step from one "
                              "to the next is a clock's), so they give no intervals to draw one from.");
    case PcrRowReason::TooFewPcrs: {
        // The count is part of the key. A count of 1 gives "carried 1 PCR, too few", a count of 3
        // gives "carried 3 PCRs, too few", both followed by the minimum of 6.
        const int pcrs = pcrRowPcrCount(key);
        return QStringLiteral("No histogram for the selected row: its PID carried %1 PCR%2, too few for a histogram "
                              "(it takes at least %3).")
            .arg(pcrs)
            .arg(pcrs == 1 ? QString() : QStringLiteral("s"))
            .arg(kFewestPcrsForAHistogram);
    }
    case PcrRowReason::Histogram:
        break;
    }
    return QStringLiteral("No histogram for the selected row: the engine sent none for it.");
}

// Removes a file, or a folder with all it holds, below `top`; adds "name: reason" to problems for
// each entry that stays (its folders then stay too, as they are not empty).
void removeEntry(const std::filesystem::path& path, const std::filesystem::path& top, QStringList& problems)
{
    // Names an entry by its path below top, so /out/si/a/b.xml under /out/si is reported as
    // "a/b.xml: reason". For top itself the relative path is ".", which would tell the user
    // nothing, so the full path is used.
    const auto say = [&](const std::error_code& error) {
        const std::filesystem::path relative = path.lexically_relative(top);
        const bool inside = !relative.empty() && relative != std::filesystem::path(".");
        problems << QStringLiteral("%1: %2").arg(QFile::decodeName(inside ? relative.c_str() : path.c_str()),
                                                 QString::fromLocal8Bit(error.message().c_str()));
    };
    std::error_code error;
    // symlink_status does not follow links. A link to a folder is therefore not taken for a
    // folder: the link itself is removed and what it points to stays untouched.
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
    if (error) {
        // An entry that is gone already counts as removed, so a missing folder is no problem.
        if (error != std::errc::no_such_file_or_directory) {
            say(error);
        }
        return;
    }
    if (std::filesystem::is_directory(status)) {
        // The count before the loop shows afterwards whether something inside stayed, without a
        // return value from the recursion.
        const qsizetype before = problems.size();
        std::filesystem::directory_iterator it(path, error);
        // The iterator is advanced with increment(error) because the ++ operator would throw on a
        // read error; here the error ends the loop and is reported below.
        for (const std::filesystem::directory_iterator end; !error && it != end; it.increment(error)) {
            removeEntry(it->path(), top, problems);
        }
        if (error) {
            say(error);
            return;
        }
        // Something inside stayed and has been reported. Trying to remove this folder would fail
        // as not empty and add a second line for the same cause.
        if (problems.size() != before) {
            return;
        }
    }
    // remove gives false without an error when the entry vanished in the meantime, which is not a
    // problem to report.
    if (!std::filesystem::remove(path, error) && error) {
        say(error);
    }
}

// Removes the folder with all it holds: what stays, each "name: reason"; empty when all went.
QStringList removeFolder(const QString& folder)
{
    QStringList problems;
    // encodeName gives the name in the bytes the file system uses, so names outside ASCII reach
    // std::filesystem unchanged.
    const std::filesystem::path path(QFile::encodeName(folder).toStdString());
    removeEntry(path, path, problems);
    return problems;
}

// The index in kListSlots of the slot with this key, or -1 when no slot has it.
int slotOfKey(const char* key)
{
    for (int slot = 0; slot < kListSlotCount; ++slot) {
        if (kListSlots[slot].key == key) {
            return slot;
        }
    }
    return -1;
}

// Makes a label owned by the parent. Without an object name the label stays unnamed and cannot be
// found by name.
QLabel* label(const QString& text, QWidget* parent, const char* objectName = nullptr)
{
    auto* l = new QLabel(text, parent);
    if (objectName) {
        l->setObjectName(QString::fromLatin1(objectName));
    }
    return l;
}

// The header that opens a tab: a picture, the tab's title and its description.
QWidget* header(const QString& title, QLabel* description, QWidget* parent)
{
    // The picture keeps its own width at the top left, while the title and the description share
    // the rest of the row through the stretch of 1 given to their column.
    auto* panel = new QWidget(parent);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 4, 4, 4);
    auto* picture = new QLabel(panel);
    picture->setPixmap(panel->style()->standardIcon(QStyle::SP_FileDialogInfoView).pixmap(32, 32));
    row->addWidget(picture, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    auto* titleLabel = new QLabel(title, panel);
    QFont bold = titleLabel->font();
    bold.setBold(true);
    // Relative to the font in use, so the title grows with it: 10 points become 13.
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    titleLabel->setFont(bold);
    texts->addWidget(titleLabel);
    // The description may come without a parent, as from the Results tab, or with the page as its
    // parent, as from the Scanner tab. From here on the panel owns it.
    description->setParent(panel);
    // Wrapped where the window is too narrow for a line, so that no description loses its end.
    description->setWordWrap(true);
    texts->addWidget(description);
    row->addLayout(texts, 1);
    return panel;
}

// A page that shows one widget filling it.
QWidget* fillingPage(QWidget* content, QWidget* parent)
{
    // The content is moved from its present parent to the new page. This is how a list leaves the
    // hidden holder it was created in.
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    content->setParent(page);
    layout->addWidget(content);
    return page;
}

} // namespace

// The order matters: the folders and dialogs come first, then the widgets, then the progress
// display and the wrapper, which take those widgets. applySettings needs all of them, because
// ticking a box calls the wrapper.
Form1::Form1(const DesktopEnvironment& environment, QWidget* parent)
    : QWidget(parent), environment_(environment)
{
    documentsFolder_ = environment.documentsFolder.isEmpty()
                           ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                           : environment.documentsFolder;
    settings_ = OrvaneSettings(documentsFolder_);
    if (environment.dialogs) {
        // A provider handed in by the environment is used but not owned. Without one the window
        // makes the real dialogs and keeps them in ownDialogs_ for its own lifetime.
        dialogs_ = environment.dialogs;
    } else {
        ownDialogs_ = std::make_unique<QtDialogProvider>();
        dialogs_ = ownDialogs_.get();
    }

    buildWindow();
    abortRetry_ = new QTimer(this);
    abortRetry_->setInterval(10);
    // Asks for the abort again every 10 ms until the wrapper takes it (0) or the scan thread has
    // been joined. wrapper_ does not exist yet at this point, which is fine because requestAbort
    // is what starts the timer.
    connect(abortRetry_, &QTimer::timeout, this, [this] {
        if (!scanThread_.joinable() || wrapper_->abort() == 0) {
            abortRetry_->stop();
        }
    });

    progress_ = std::make_unique<OrvaneProgress>(scanProgressBar_, labelProgressPercentage_, labelScanFilename_,
                                                 labelTransportStreamsScanned_, labelItemsScanned_, labelViolations_,
                                                 labelCurrentlyScanning_);
    // Two things can throw here. If making the wrapper does, wrapper_ stays null and is filled
    // below; if applySettings does, the finished wrapper is kept with the settings applied so far.
    try {
        wrapper_ = std::make_unique<OrvLibInterface>(*tree_, *progress_, store_, lists_, environment.engineFactory);
        applySettings();
    } catch (...) {
        // The window opens with what was done.
    }
    // A wrapper whose factory gives no engine takes the place of the one that could not be made.
    // The rest of the class can then use wrapper_ without a null test and ask hasEngine() where it
    // matters.
    if (!wrapper_) {
        wrapper_ = std::make_unique<OrvLibInterface>(*tree_, *progress_, store_, lists_,
                                                     [](SIViewManager*) -> Orvane* { return nullptr; });
    }
    labelDatabase_->setText(wrapper_->getDVBDatabaseVersion());
    labelBuild_->setText(wrapper_->getBuildNumber());
    labelRules_->setText(wrapper_->getViolationsDBSize());
    // Comes after applySettings, which sets the save folder whose reports are listed.
    updateLogs();
}

// Ends a scan that is still running before the members go. A std::thread destroyed while joinable
// would end the program, and the thread works with the wrapper and the store until it returns.
Form1::~Form1()
{
    if (scanThread_.joinable()) {
        // The engine's scan returns once aborted; the thread's last message to this
        // window is dropped with the window.
        while (wrapper_->abort() != 0 && !scanReturned_.load()) {
            // The abort is refused while the scan has not begun, so it is repeated every
            // millisecond. scanReturned_ ends the loop when the scan finished by itself and no
            // abort can be taken any more.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        scanThread_.join();
    }
}

// Creates every widget, before the wrapper exists. Handlers are connected here, but none that uses
// wrapper_ may fire yet, so no box is ticked while building.
void Form1::buildWindow()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Orvane Desk"));
    QFont font(QStringLiteral("Segoe UI"));
    font.setPointSizeF(8.25);
    // Set on the window before its children are made, so that they inherit it.
    setFont(font);
    resize(784, 562);
    setMinimumSize(760, 535);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    auto* banner = new QLabel(QStringLiteral("  Orvane Desk"), this);
    banner->setObjectName(QStringLiteral("pictureBoxTitle"));
    banner->setFixedHeight(76);
    banner->setStyleSheet(QStringLiteral(
        "QLabel { color: white; font-size: 22pt; font-weight: bold;"
        " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #0b3d6e, stop:1 #3a8fd6); }"));
    layout->addWidget(banner);

    tabControlMain_ = new QTabWidget(this);
    tabControlMain_->setObjectName(QStringLiteral("tabControlMain"));
    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(12, 0, 12, 0);
    middle->addWidget(tabControlMain_);
    layout->addLayout(middle, 1);

    // The tree and the 34 list controls first: the pages place them.
    tree_ = new OrvaneTreeView(this);
    tree_->setObjectName(QStringLiteral("treeViewSI"));
    tree_->hide();
    auto* unplaced = new QWidget(this);  // holds the lists that are on no page
    unplaced->hide();
    // Each slot gets a control, including those on no page, so code that walks lists_ needs no
    // null test.
    for (int slot = 0; slot < kListSlotCount; ++slot) {
        lists_[slot] = newListControl(slot, unplaced);
    }

    // The pages are built without a parent and addTab takes them over. Their order must match
    // MainTab.
    tabControlMain_->addTab(buildScannerTab(), QStringLiteral("Scanner"));
    tabControlMain_->addTab(buildResultsTab(), QStringLiteral("Results"));
    tabControlMain_->addTab(buildViolationsTab(), QStringLiteral("Violations"));
    tabControlMain_->addTab(buildSettingsTab(), QStringLiteral("Settings"));
    tabControlMain_->addTab(buildReportsTab(), QStringLiteral("Reports"));
    tabControlMain_->addTab(buildAboutTab(), QStringLiteral("About"));

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    auto* exitButton = new QPushButton(QStringLiteral("Exit"), this);
    exitButton->setObjectName(QStringLiteral("buttonExit"));
    exitButton->setFixedSize(113, 27);
    // The button takes the same way as the window's own close control, so closeEvent handles a
    // running scan for both.
    connect(exitButton, &QPushButton::clicked, this, &QWidget::close);
    bottom->addWidget(exitButton);
    bottom->addSpacing(16);
    layout->addLayout(bottom);
}

// Puts the widgets of all panel states on one page: the input and scan type choice, the progress
// display, and the Abort and Done buttons. Changing state means showing one group and hiding the
// other, not changing pages.
QWidget* Form1::buildScannerTab()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabPageScanner"));
    auto* layout = new QVBoxLayout(page);
    labelScannerText_ = label(QString::fromUtf8(kScannerTextAtRest), page, "labelScannerText");
    layout->addWidget(header(QStringLiteral("Scanner"), labelScannerText_, page));

    promptInput_ = label(QStringLiteral("Select an MPEG or DVB transport stream:"), page);
    layout->addWidget(promptInput_);
    groupFile_ = new QGroupBox(QStringLiteral("File"), page);
    auto* fileRow = new QHBoxLayout(groupFile_);
    textBoxFileFolderName_ = new QLineEdit(groupFile_);
    textBoxFileFolderName_->setObjectName(QStringLiteral("textBoxFileFolderName"));
    // Typing is not possible here; the path is set by openInput or by code, as for a file named on
    // the command line.
    textBoxFileFolderName_->setReadOnly(true);
    auto* openButton = new QPushButton(QStringLiteral("Open"), groupFile_);
    openButton->setObjectName(QStringLiteral("buttonOpen"));
    connect(openButton, &QPushButton::clicked, this, &Form1::openInput);
    fileRow->addWidget(textBoxFileFolderName_, 1);
    fileRow->addWidget(openButton);
    layout->addWidget(groupFile_);
    promptScanType_ = label(QStringLiteral("Select a scan type:"), page);
    layout->addWidget(promptScanType_);
    scanTypeIndividual_ = new QRadioButton(QStringLiteral("Scan Individual Transport Streams"), page);
    scanTypeIndividual_->setChecked(true);
    // Alone, a radio button can be unticked by a click or Space; in an exclusive group the one
    // choice stays chosen.
    auto* scanTypes = new QButtonGroup(page);
    scanTypes->addButton(scanTypeIndividual_);
    layout->addWidget(scanTypeIndividual_);
    scanTypeExplanation_ = label(
        QStringLiteral("Scan treating each transport stream as an individual stream without any relationship to others"),
        page);
    layout->addWidget(scanTypeExplanation_);
    buttonScan_ = new QPushButton(QStringLiteral("Scan"), page);
    buttonScan_->setObjectName(QStringLiteral("buttonScan"));
    connect(buttonScan_, &QPushButton::clicked, this, &Form1::startScan);
    layout->addWidget(buttonScan_, 0, Qt::AlignLeft);

    groupBoxScanProgress_ = new QGroupBox(QStringLiteral("Progress"), page);
    groupBoxScanProgress_->setObjectName(QStringLiteral("groupBoxScanProgress"));
    auto* progressRow = new QHBoxLayout(groupBoxScanProgress_);
    scanProgressBar_ = new QProgressBar(groupBoxScanProgress_);
    scanProgressBar_->setObjectName(QStringLiteral("scanProgressBar"));
    scanProgressBar_->setRange(0, 100);
    scanProgressBar_->setTextVisible(false);
    labelProgressPercentage_ = label(QStringLiteral("100%"), groupBoxScanProgress_, "labelProgressPercentage");
    progressRow->addWidget(scanProgressBar_, 1);
    progressRow->addWidget(labelProgressPercentage_);
    layout->addWidget(groupBoxScanProgress_);
    labelCurrentlyScanning_ = label(QStringLiteral("Currently Scanning:"), page, "labelCurrentlyScanning");
    QFont bold = labelCurrentlyScanning_->font();
    bold.setBold(true);
    labelCurrentlyScanning_->setFont(bold);
    labelScanFilename_ = label(QString(), page, "labelScanFilename");
    labelScanType_ = label(QStringLiteral(" Scan Type: Individual Transport Streams"), page, "labelScanType");
    labelTransportStreamsScanned_ =
        label(QStringLiteral("Transport stream scanned: "), page, "labelTransportStreamsScanned");
    labelScanningForViolations_ = label(QStringLiteral("Scanning for violations:"), page, "labelScanningForViolations");
    labelScanningForViolations_->setFont(bold);
    labelItemsScanned_ = label(QStringLiteral("Items Scanned:"), page, "labelItemsScanned");
    labelViolations_ = label(QStringLiteral("Violations:"), page, "labelViolations");
    for (QLabel* l : {labelCurrentlyScanning_, labelScanFilename_, labelScanType_, labelTransportStreamsScanned_,
                      labelScanningForViolations_, labelItemsScanned_, labelViolations_}) {
        layout->addWidget(l);
    }
    auto* buttons = new QHBoxLayout;
    buttonAbort_ = new QPushButton(QStringLiteral("Abort Scan"), page);
    buttonAbort_->setObjectName(QStringLiteral("buttonAbort"));
    connect(buttonAbort_, &QPushButton::clicked, this, &Form1::abortScan);
    buttonDone_ = new QPushButton(QStringLiteral("Done"), page);
    buttonDone_->setObjectName(QStringLiteral("buttonDone"));
    connect(buttonDone_, &QPushButton::clicked, this, &Form1::done);
    buttons->addWidget(buttonAbort_);
    buttons->addWidget(buttonDone_);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addStretch(1);

    // The page starts at rest: the input widgets are visible, the progress group and both buttons
    // are not.
    setScanWidgetsVisible(false);
    buttonAbort_->hide();
    buttonDone_->hide();
    return page;
}

// Builds one tab per entry of resultPages() and moves the existing list controls and the tree onto
// them. No control is created here except those around the PCR list.
QWidget* Form1::buildResultsTab()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabPageResults"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(header(QStringLiteral("Results"),
                             new QLabel(QStringLiteral(
                                 "Summary results of the last multiplex scan. Any errors are highlighted in red.")),
                             page));
    tabControlResult_ = new QTabWidget(page);
    tabControlResult_->setObjectName(QStringLiteral("tabControlResult"));
    layout->addWidget(tabControlResult_, 1);
    std::size_t inner = 0;
    for (const ResultPage& rp : resultPages()) {
        const QString text = QString::fromUtf8(rp.text);
        // A single entry without text shows its list directly, since a row of inner tabs with one
        // tab would add nothing.
        if (rp.inner.size() == 1 && rp.inner.front().text == nullptr) {
            OrvaneListView* list = lists_[slotOfKey(rp.inner.front().key)];
            // The PCR list is the one with histograms, so its page also gets the button and the
            // label that says why a row has none.
            if (list == lists_[kPcrListSlot]) {
                auto* pcrPage = new QWidget(tabControlResult_);
                auto* pcrLayout = new QVBoxLayout(pcrPage);
                list->setParent(pcrPage);
                pcrLayout->addWidget(list, 1);
                auto* show = new QPushButton(QStringLiteral("Show Histogram"), pcrPage);
                show->setObjectName(QStringLiteral("buttonShowHistogram"));
                connect(show, &QPushButton::clicked, this, &Form1::openHistograms);
                labelHistogramHelp_ = label(QString(), pcrPage, "labelHistogramHelp");
                setLabelColour(labelHistogramHelp_, Qt::red);
                auto* showRow = new QHBoxLayout;
                showRow->addWidget(labelHistogramHelp_, 1);
                showRow->addWidget(show);
                pcrLayout->addLayout(showRow);
                // A double click does the same as the button. The signal's index is dropped
                // because openHistograms works from the selected rows.
                connect(list, &QAbstractItemView::doubleClicked, this, [this] { openHistograms(); });
                // Tool tip events of an item view arrive at its viewport, not at the view, so the
                // filter is installed there and eventFilter compares against the viewport.
                list->viewport()->installEventFilter(this);
                list->viewport()->setMouseTracking(true);
                tabControlResult_->addTab(pcrPage, text);
            } else {
                tabControlResult_->addTab(fillingPage(list, tabControlResult_), text);
            }
            continue;
        }
        auto* tabs = new QTabWidget(tabControlResult_);
        // Kept so that SwitchIndexResults can bring each inner row back to its first tab after a
        // scan.
        innerTabs_[inner++] = tabs;
        for (const InnerPage& ip : rp.inner) {
            // The cast gives both branches the common type QWidget*; a list pointer and a tree
            // pointer have none by themselves.
            QWidget* content = ip.key ? static_cast<QWidget*>(lists_[slotOfKey(ip.key)]) : tree_;
            tabs->addTab(fillingPage(content, tabs), QString::fromUtf8(ip.text));
        }
        tabControlResult_->addTab(tabs, text);
    }
    return page;
}

QWidget* Form1::buildViolationsTab()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabPageViolations"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(header(QStringLiteral("Violations"), new QLabel(QString()), page));
    // Slot 0 is the list of this tab. It is taken out of the hidden holder directly, because the
    // page has a header above the list and fillingPage would leave no room for one.
    lists_[0]->setParent(page);
    layout->addWidget(lists_[0], 1);
    return page;
}

// Adds a box for one engine setting to the page, which must have its layout already. The setting
// number serves both as the identifier sent to the wrapper and as the index in switchBoxes_,
// through which applySettings finds the box again.
QCheckBox* Form1::addSwitchBox(QWidget* page, const char* objectName, const QString& text, int setting)
{
    auto* box = new QCheckBox(text, page);
    box->setObjectName(QString::fromLatin1(objectName));
    page->layout()->addWidget(box);
    // toggled also fires when code changes the box, which clicked would not. applySettings relies
    // on this: its setChecked calls send the stored settings through the same handler as a click.
    connect(box, &QCheckBox::toggled, this, [this, setting](bool on) {
        wrapper_->changeSettings(setting, on, settings_);
    });
    switchBoxes_[setting] = box;
    return box;
}

// The counterpart of addSwitchBox for the SI tables in the report. Tables have their own numbers,
// so they are kept in tableBoxes_ and sent with changeSettingsTables.
QCheckBox* Form1::addTableBox(QWidget* page, const char* objectName, const QString& text, int table)
{
    auto* box = new QCheckBox(text, page);
    box->setObjectName(QString::fromLatin1(objectName));
    page->layout()->addWidget(box);
    connect(box, &QCheckBox::toggled, this, [this, table](bool on) {
        wrapper_->changeSettingsTables(table, on, settings_);
    });
    tableBoxes_[table] = box;
    return box;
}

QWidget* Form1::buildSettingsTab()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabPageSettings"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(header(QStringLiteral("Settings"),
                             new QLabel(QStringLiteral(
                                 "Customise the Orvane scanner for the set of components and carousels to be "
                                 "scanned. Changing certain settings may impact scan time and memory requirements "
                                 "on your PC.")),
                             page));
    auto* tabs = new QTabWidget(page);
    tabs->setObjectName(QStringLiteral("tabControlSettings"));
    layout->addWidget(tabs, 1);

    auto* scanner = new QWidget(tabs);
    // A layout made with the page as its parent installs itself there. addSwitchBox and
    // addTableBox reach it through page->layout(), so it must exist before the first box.
    new QVBoxLayout(scanner);
    scanner->layout()->addWidget(label(
        QStringLiteral("Change file folder destination used to save reports and demultiplexed data during a scan:"),
        scanner));
    scanner->layout()->addWidget(label(QStringLiteral("Note. folder requires 2GB minimum free space."), scanner));
    auto* saveGroup = new QGroupBox(QStringLiteral("Save Location"), scanner);
    auto* saveRow = new QHBoxLayout(saveGroup);
    textBoxSaveLocation_ = new QLineEdit(saveGroup);
    textBoxSaveLocation_->setObjectName(QStringLiteral("textBoxSaveLocation"));
    textBoxSaveLocation_->setReadOnly(true);
    auto* saveButton = new QPushButton(QStringLiteral("Save"), saveGroup);
    saveButton->setObjectName(QStringLiteral("buttonSaveLocation"));
    connect(saveButton, &QPushButton::clicked, this, &Form1::chooseSaveLocation);
    saveRow->addWidget(textBoxSaveLocation_, 1);
    saveRow->addWidget(saveButton);
    scanner->layout()->addWidget(saveGroup);
    labelSaveLocationProblem_ = label(QString(), scanner, "labelSaveLocationProblem");
    labelSaveLocationProblem_->setWordWrap(true);
    setLabelColour(labelSaveLocationProblem_, Qt::red);
    labelSaveLocationProblem_->hide();
    scanner->layout()->addWidget(labelSaveLocationProblem_);
    addSwitchBox(scanner, "checkBoxHiddenPids", QStringLiteral("Automatically extract hidden CAS PIDs"),
                 SETTINGS_HIDDEN_PIDS);
    // Disabled for the user, yet applySettings still ticks it when the stored settings say so, and
    // the setting is then sent like the others.
    addSwitchBox(scanner, "checkBoxSIProfile",
                 QStringLiteral("Private SI Table Profile Mode. Note. ignores standard PIDs"), SETTINGS_PROFILE_SI)
        ->setEnabled(false);
    // layout() returns a plain QLayout, which has no addStretch, hence the cast back to the type
    // made above.
    static_cast<QVBoxLayout*>(scanner->layout())->addStretch(1);
    tabs->addTab(scanner, QStringLiteral("Scanner Settings"));

    auto* components = new QWidget(tabs);
    new QVBoxLayout(components);
    addSwitchBox(components, "checkBoxScanDVB", QStringLiteral("Scan DVB Subtitles"), SETTINGS_SCAN_SUBS_DVB);
    addSwitchBox(components, "checkBoxITUTeletext", QStringLiteral("Scan ITU Teletext System B pages"),
                 SETTINGS_SCAN_TELETEXT);
    addSwitchBox(components, "checkBoxVBIData", QStringLiteral("Scan VBI Data Streams"), SETTINGS_SCAN_VBI);
    addSwitchBox(components, "checkBoxSSU", QStringLiteral("Scan Software Update Carousels"), SETTINGS_SCAN_SSU);
    addSwitchBox(components, "checkBoxMHEG5", QStringLiteral("Scan Interactive Application Carousels"),
                 SETTINGS_SCAN_MHEG5);
    addSwitchBox(components, "checkBoxDTR", QStringLiteral("Scan Digital TV Recorder (DTR) Signalling"),
                 SETTINGS_SCAN_EIT_SCH);
    addSwitchBox(components, "checkBoxBRL", QStringLiteral("Scan TV-Anytime Metadata Carousels"),
                 SETTINGS_BROADCAST_RECORD_LISTS);
    addSwitchBox(components, "checkBoxAudioCodec", QStringLiteral("Scan Audio Codec"), SETTINGS_AUDIO_CODEC);
    auto* video = new QCheckBox(QStringLiteral("Scan Video Codec"), components);
    video->setObjectName(QStringLiteral("checkBoxVideoCodec"));
    video->setEnabled(false);
    components->layout()->addWidget(video);
    components->layout()->addWidget(label(
        QStringLiteral("Note. Carousel scanning may slow overall scan times and consume large amounts of CPU RAM and "
                       "disk space. Disable if not required."),
        components));
    static_cast<QVBoxLayout*>(components->layout())->addStretch(1);
    tabs->addTab(components, QStringLiteral("Component Scanner Settings "));

    auto* si = new QWidget(tabs);
    new QVBoxLayout(si);
    addSwitchBox(si, "checkBoxRawDescriptors", QStringLiteral("Show raw descriptor bytes"), SETTINGS_RAW_DESCRIPTORS);
    addSwitchBox(si, "checkBoxCrossCarried", QStringLiteral("Include cross carried tables e.g. SDT other, NIT other"),
                 SETTINGS_CROSS_CARRIED);
    addTableBox(si, "checkBoxBATs", QStringLiteral("Include BATs"), SETTINGS_TABLE_BAT);
    addTableBox(si, "checkBoxEITpf", QStringLiteral("Include EITpf"), SETTINGS_TABLE_EITPF);
    addTableBox(si, "checkBoxEITSchedule", QStringLiteral("Include EIT schedule"), SETTINGS_TABLE_EITSCH);
    addTableBox(si, "checkBoxRCT", QStringLiteral("Include RCT"), SETTINGS_TABLE_RCT);
    addTableBox(si, "checkBoxAIT", QStringLiteral("Include AIT"), SETTINGS_TABLE_AIT);
    static_cast<QVBoxLayout*>(si->layout())->addStretch(1);
    tabs->addTab(si, QStringLiteral("SI Report Settings "));
    return page;
}

QWidget* Form1::buildReportsTab()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabPageReports"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(header(
        QStringLiteral("Reports"),
        new QLabel(QStringLiteral("Double click to view SI Table reports (XML) using your installed browser. You can "
                                  "find other demultiplexed data and\nreports stored on your PC in the save folder "
                                  "location configured by the settings tab.")),
        page));
    auto* tabs = new QTabWidget(page);
    listViewXML_ = new QTreeWidget;
    listViewXML_->setObjectName(QStringLiteral("listViewXML"));
    listViewXML_->setHeaderLabels({QStringLiteral("Items")});
    listViewXML_->setRootIsDecorated(false);
    listViewXML_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The clicked item and column are dropped: the double click has selected the item, and
    // openSelectedReports works from the selection.
    connect(listViewXML_, &QTreeWidget::itemDoubleClicked, this, [this] { openSelectedReports(); });
    tabs->addTab(fillingPage(listViewXML_, tabs), QStringLiteral("SI Tables Report"));
    layout->addWidget(tabs, 1);
    labelReportsProblem_ = label(QString(), page, "labelReportsProblem");
    labelReportsProblem_->setWordWrap(true);
    setLabelColour(labelReportsProblem_, Qt::red);
    layout->addWidget(labelReportsProblem_);
    auto* buttons = new QHBoxLayout;
    // The handlers share one signature, so a table of texts and member pointers makes the buttons.
    // The array order is the order on screen.
    const std::array<std::pair<const char*, void (Form1::*)()>, 3> actions = {{
        {"Open File", &Form1::openSelectedReports},
        {"Delete File", &Form1::deleteSelectedReports},
        {"Delete All Files", &Form1::deleteAllReports},
    }};
    for (const auto& [text, handler] : actions) {
        auto* button = new QPushButton(QString::fromLatin1(text), page);
        connect(button, &QPushButton::clicked, this, handler);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    return page;
}

QWidget* Form1::buildAboutTab()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabPageAbout"));
    auto* layout = new QVBoxLayout(page);
    auto* picture = new QLabel(page);
    picture->setPixmap(page->style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(64, 64));
    layout->addWidget(picture);
    labelDatabase_ = label(QStringLiteral("SI Identifiers Database:"), page, "labelDatabase");
    labelBuild_ = label(QStringLiteral("Build Number:"), page, "labelBuild");
    labelRules_ = label(QStringLiteral("Violations Count:"), page, "labelRules");
    layout->addWidget(labelDatabase_);
    layout->addWidget(labelBuild_);
    layout->addWidget(labelRules_);
    layout->addStretch(1);
    return page;
}

// Loads the stored settings and brings the wrapper, the save folder and the boxes in line with
// them. It is called once, from the constructor, while all boxes are still cleared.
void Form1::applySettings()
{
    QString settingsProblem;
    settings_ = settings_.loadSettings(&settingsProblem);
    if (!settingsProblem.isEmpty()) {
        // Said once: the file is set aside or written again, so the next start reads it whole.
        showReason(labelScannerText_, settingsProblem);
        setLabelColour(labelScannerText_, Qt::red);
    }
    // A stored folder that is gone stays the save folder, and the Settings tab says so: taking
    // another one in its place would put the output where the user does not look for it. Scans
    // are refused until it is back or another one is chosen. Only the default folder is made
    // (the first run).
    const QString fallback = defaultSaveFolder(documentsFolder_);
    saveFolderPath_ = settings_.outputPath.isEmpty() ? fallback : settings_.outputPath;
    // Without an engine nothing can be scanned, so no folder is made either. A stored path equal
    // to the default one is made again here too.
    if (saveFolderPath_ == fallback && wrapper_->hasEngine()) {
        QDir().mkpath(fallback);
    }
    textBoxSaveLocation_->setText(saveFolderPath_);
    // Gives the wrapper the folder and settings, and returns why the folder cannot be used, or an
    // empty text. Either result goes to the label, so an empty one hides it.
    const QString problem = wrapper_->setDefaults(saveFolderPath_, settings_);
    showSaveFolderProblem(problem.isEmpty() ? QString()
                                            : QStringLiteral("The save folder cannot be used: %1. Scans are refused "
                                                             "until it can be written or another folder is chosen.")
                                                  .arg(problem));
    if (!wrapper_->hasEngine()) {
        return;  // without an engine the boxes change nothing, so they stay cleared
    }
    // Every box is cleared, so each true field ticks its box and its handler sends
    // the setting and saves the file.
    const OrvaneSettings loaded = settings_;
    // Pairs each stored value with its box, in the order the settings are sent. A new setting
    // needs a box made in buildSettingsTab, an entry here and the array size raised, or its stored
    // value is not applied at start.
    const std::array<std::pair<bool, QCheckBox*>, 17> order = {{
        {loaded.rawDescriptors, switchBoxes_[SETTINGS_RAW_DESCRIPTORS]},
        {loaded.crossCarried, switchBoxes_[SETTINGS_CROSS_CARRIED]},
        {loaded.hiddenPIDs, switchBoxes_[SETTINGS_HIDDEN_PIDS]},
        {loaded.profileSI, switchBoxes_[SETTINGS_PROFILE_SI]},
        {loaded.tableBAT, tableBoxes_[SETTINGS_TABLE_BAT]},
        {loaded.tableEITpf, tableBoxes_[SETTINGS_TABLE_EITPF]},
        {loaded.tableEITSch, tableBoxes_[SETTINGS_TABLE_EITSCH]},
        {loaded.tableAIT, tableBoxes_[SETTINGS_TABLE_AIT]},
        {loaded.tableRCT, tableBoxes_[SETTINGS_TABLE_RCT]},
        {loaded.scanTeletext, switchBoxes_[SETTINGS_SCAN_TELETEXT]},
        {loaded.scanVBI, switchBoxes_[SETTINGS_SCAN_VBI]},
        {loaded.scanMHEG5, switchBoxes_[SETTINGS_SCAN_MHEG5]},
        {loaded.scanEITSch, switchBoxes_[SETTINGS_SCAN_EIT_SCH]},
        {loaded.scanSSU, switchBoxes_[SETTINGS_SCAN_SSU]},
        {loaded.scanSubsDVB, switchBoxes_[SETTINGS_SCAN_SUBS_DVB]},
        {loaded.broadcastRecordLists, switchBoxes_[SETTINGS_BROADCAST_RECORD_LISTS]},
        {loaded.audioCodec, switchBoxes_[SETTINGS_AUDIO_CODEC]},
    }};
    for (const auto& [on, box] : order) {
        // A false value changes nothing on a cleared box, so toggled does not fire and nothing is
        // sent for it.
        box->setChecked(on);
    }
}

void Form1::openInput()
{
    const QString path = dialogs_->openFile(this, inputFileDialogFilter());
    // An empty path means the user cancelled, and the file chosen before stays. Whether the file
    // can be scanned is not tested here but in startScan.
    if (!path.isEmpty()) {
        textBoxFileFolderName_->setText(QFileInfo(path).absoluteFilePath());
    }
}

// Shows or hides the widgets for choosing an input, the Scan button among them, so no second scan
// can be started from the panel while one is shown.
void Form1::setInputWidgetsVisible(bool visible)
{
    for (QWidget* w : std::initializer_list<QWidget*>{groupFile_, promptInput_, promptScanType_, scanTypeIndividual_,
                                                      scanTypeExplanation_, buttonScan_}) {
        w->setVisible(visible);
    }
}

// The other half of the panel. The Abort and Done buttons are not part of it, because which of
// them is visible depends on the state.
void Form1::setScanWidgetsVisible(bool visible)
{
    for (QWidget* w : std::initializer_list<QWidget*>{groupBoxScanProgress_, labelCurrentlyScanning_,
                                                      labelScanFilename_, labelScanType_,
                                                      labelTransportStreamsScanned_, labelScanningForViolations_,
                                                      labelItemsScanned_, labelViolations_}) {
        w->setVisible(visible);
    }
}

void Form1::lockMainTabs(bool locked)
{
    // Disabled tabs refuse both the mouse and the keyboard.
    for (int i = 0; i < tabControlMain_->count(); ++i) {
        // The Scanner tab stays enabled: the progress and the Abort and Done buttons are there.
        if (i != TabScanner) {
            tabControlMain_->setTabEnabled(i, !locked);
        }
    }
}

// Stops the painting of the PID list and the tree while a scan fills them; the content is still
// taken in. Whoever suspends must see that it is resumed: startScan does so when the input is
// refused, and otherwise refuseScan, abortScan or done.
void Form1::setDrawingSuspended(bool suspended)
{
    lists_[kPidListSlot]->setUpdatesEnabled(!suspended);
    tree_->setUpdatesEnabled(!suspended);
}

void Form1::startScan()
{
    const QString path = textBoxFileFolderName_->text();
    // Ignored without a path, while a scan runs, and once the window is closing. The thread stays
    // joinable until scanThreadEnded has joined it, so a new scan cannot replace one whose end is
    // still queued.
    if (path.isEmpty() || scanThread_.joinable() || closing_) {
        return;
    }
    inputRefusedBecause_.clear();
    setDrawingSuspended(true);
    for (OrvaneListView* list : lists_) {
        // done() fitted the columns to the last results, so they go back to the standard width
        // before new rows arrive.
        list->setAllColumnWidths(OrvaneListView::kColumnWidth);
    }
    wrapper_->resetSearch();
    if (wrapper_->addInputFile(path) != 0) {
        // Not scanned: the panel stays ready for another file and says why, in words.
        setDrawingSuspended(false);
        inputRefusedBecause_ = QStringLiteral("The file was not scanned: the analysis engine could not be started.");
        // With an engine present the refusal concerns the file, so the first text is replaced by
        // the reason found for that file.
        if (wrapper_->hasEngine()) {
            inputRefusedBecause_ = whyInputRefused(path);
        }
        showReason(labelScannerText_, inputRefusedBecause_);
        setLabelColour(labelScannerText_, Qt::red);
        return;
    }
    // An earlier refusal or a settings problem may have left the text red.
    setLabelColour(labelScannerText_, Qt::black);
    // The save folder may have gone, or turned read-only, since it was chosen.
    if (const QString problem = prepareSaveFolder(saveFolderPath_); !problem.isEmpty()) {
        refuseScan(problem);
        return;
    }
    showSaveFolderProblem(QString());  // a folder that was gone may be back
    labelHistogramHelp_->clear();  // the histograms it spoke of go with the last scan
    // Handed over before the thread starts. As view calls keep their order, the old tree is
    // emptied before the first node of the new scan is added.
    wrapper_->treeAdapter().reset();
    showReason(labelScannerText_, QString::fromUtf8(kScannerTextScanning));
    showScanPanel();
    // After showScanPanel, which hides both buttons.
    buttonAbort_->show();
    state_ = PanelState::Scanning;
    lastScanCompleted_ = false;
    // Cleared before the thread starts, since the thread sets it when the scan returns; clearing
    // it later could wipe out that answer and leave the destructor's loop waiting for an abort
    // that is no longer possible.
    scanReturned_ = false;
    scanThread_ = std::thread([this] { MyThreadScan(); });
}

// Brings up an empty progress panel, for a scan about to run and for one refused over its save
// folder. Both buttons end up hidden, and the caller shows the one that fits: Abort in startScan,
// Done in refuseScan.
void Form1::showScanPanel()
{
    setInputWidgetsVisible(false);
    buttonDone_->hide();
    buttonAbort_->hide();
    scanProgressBar_->setValue(0);
    labelProgressPercentage_->setText(QStringLiteral("0%"));
    labelScanFilename_->clear();
    // Red after a low-space end; every scan starts black.
    setLabelColour(labelCurrentlyScanning_, Qt::black);
    setScanWidgetsVisible(true);
    // The other tabs stay locked until Done calls SwitchIndexResults, so results and settings
    // cannot be opened in between.
    lockMainTabs(true);
}

// Takes the panel straight to its ended state without starting a thread. The user leaves it with
// Done, as after a real scan, and those waiting for scanEnded hear of it the same way.
void Form1::refuseScan(const QString& problem)
{
    // Refused as a scan that ran out of space is: the panel in its end state, the reason in red.
    setDrawingSuspended(false);
    showScanPanel();
    showReason(labelScannerText_,
               QStringLiteral("The scan was refused: %1.\nChoose a save folder that can be written under the Settings "
                              "tab.")
                   .arg(problem));
    // scanTitle() returns this text, so the command line can name the reason as well.
    labelCurrentlyScanning_->setText(QString::fromLatin1(kSaveFolderRefusedTitle));
    setLabelColour(labelCurrentlyScanning_, Qt::red);
    labelScanFilename_->setText(
        QStringLiteral("Nothing was scanned. Click the 'Done' button, then change the save folder under the Settings "
                       "tab."));
    labelTransportStreamsScanned_->setText(QStringLiteral("Transport streams scanned: 0 out of 1"));
    labelItemsScanned_->setText(QStringLiteral("Items Scanned: 0"));
    labelViolations_->setText(QStringLiteral("Violations: 0"));
    setLabelColour(labelViolations_, Qt::black);
    buttonDone_->show();
    showSaveFolderProblem(QStringLiteral("The save folder cannot be used: %1.").arg(problem));
    clearResults();
    state_ = PanelState::Ended;
    lastScanCompleted_ = false;
    // Announced from the event loop, as the end of a scan that ran is.
    QMetaObject::invokeMethod(this, [this] { emit scanEnded(); }, Qt::QueuedConnection);
}

void Form1::clearResults()
{
    // A scan that read nothing has no results: its lists still hold the file before (the engine
    // clears its views only when it scans) or only the rows the engine wrote while it refused
    // ("No SI Violations detected"), and Done would show either as this scan's. They are emptied,
    // with the tree; nothing of the engine runs now.
    for (OrvaneListView* list : lists_) {
        // Called on the control directly, as this runs on the user-interface thread.
        list->ResetListMethod();
    }
    wrapper_->treeAdapter().reset();
    // The histograms go with the lists, or a later look at the PCR page could still find those of
    // the file before.
    store_.clearAll();
    labelHistogramHelp_->clear();
}

// An empty text clears the message and hides its label, so callers need no separate call to take
// it away.
void Form1::showSaveFolderProblem(const QString& text)
{
    showReason(labelSaveLocationProblem_, text);
    labelSaveLocationProblem_->setVisible(!text.isEmpty());
}

// The body of the scan thread. It touches no widget itself: what the window must do at the end is
// posted to the user-interface thread.
void Form1::MyThreadScan()
{
    // An exception leaving the function of a std::thread would end the program, so nothing may
    // pass this block.
    try {
        store_.clearAll();
        wrapper_->doScan();
    } catch (...) {
        // Dropped: the scan still reaches its end state.
    }
    // Set after a failed scan too, as the destructor may be waiting for it.
    scanReturned_ = true;
    // The end state follows every progress update, which doScan posted before it returned.
    QMetaObject::invokeMethod(this, [this] { scanThreadEnded(); }, Qt::QueuedConnection);
}

// Runs on the user-interface thread as the last message of the scan thread. It joins the thread
// first, so that from here on a new scan can start and the window can close.
void Form1::scanThreadEnded()
{
    if (scanThread_.joinable()) {
        // Returns almost at once, since posting this call was the last thing the thread did.
        scanThread_.join();
    }
    abortRetry_->stop();
    if (closing_) {
        // A close during the scan was put off by closeEvent. With the thread joined, this second
        // close takes the other branch there and is carried through.
        close();  // the window is gone already: nothing of the end state is shown
        return;
    }
    // The rows and nodes the engine wrote may not all be shown yet: the end state comes after them.
    wrapper_->dispatcher().post([this] {
        // The order counts: reports are listed and the tree expanded first, then the panel changes
        // state, and scanEnded comes last, so that its receivers find lastScanCompleted_ and the
        // title already set.
        updateLogs();
        wrapper_->treeAdapter().expandAll();
        SwitchScanDone();
        emit scanEnded();
    });
}

// Shows the end of a scan in the panel, with texts chosen by the scan type the wrapper reports.
// Drawing stays suspended and the tabs stay locked, as both wait for Done.
void Form1::SwitchScanDone()
{
    // Only a scan in progress can end; a refused one has already been put into its ended state.
    if (state_ != PanelState::Scanning) {
        return;
    }
    buttonDone_->show();
    buttonAbort_->hide();
    const SCAN_TYPE_t type = wrapper_->getLastScanType();
    // Completed means that the file was read to its end, so SCAN_ABORTED_WHILE_SAVING counts as
    // completed while the other abort, the scan that was not started and the low-space end do not.
    lastScanCompleted_ = type != SCAN_ABORTED_BY_USER && type != SCAN_NOT_STARTED && type != SCAN_LOW_DISK_SPACE;
    switch (type) {
    case SCAN_ABORTED_BY_USER:
        // The bar keeps the percentage the scan had reached; the title says it in words.
        showReason(labelScannerText_, QStringLiteral("The scan was aborted by user."));
        // A scan stopped with the bar at 42 gives "Aborted at 42 %".
        labelCurrentlyScanning_->setText(QStringLiteral("Aborted at %1 %").arg(scanProgressBar_->value()));
        labelScanFilename_->setText(QString::fromLatin1(kClickDone));
        break;
    case SCAN_ABORTED_WHILE_SAVING:
        // The whole file was read, so it counts as scanned; the abort stopped the decoding still
        // under way, and the saving of a file with far more SI than a broadcast carries, whose
        // results may lack what was left to do.
        showReason(labelScannerText_,
                   QStringLiteral("The file was read to its end; the scan was aborted by user while its results were "
                                  "saved. The SI tables and lists\ncover the whole file (those of a file with far more "
                                  "SI than a broadcast carries only as far as they were saved),\nbut decoded components "
                                  "(subtitles, teletext, audio, carousels) may lack what was still being decoded."));
        labelCurrentlyScanning_->setText(QStringLiteral("Read to the end; aborted while saving."));
        labelScanFilename_->setText(QString::fromLatin1(kClickDone));
        break;
    case SCAN_NOT_STARTED:
        // The engine took the file but would not scan it: nothing was read, and no one aborted.
        showReason(labelScannerText_, whyInputRefused(textBoxFileFolderName_->text()));
        labelCurrentlyScanning_->setText(QStringLiteral("Not scanned."));
        clearResults();
        labelScanFilename_->setText(QString::fromLatin1(kClickDone));
        break;
    case SCAN_LOW_DISK_SPACE:
        // The engine refuses before it reads a byte; what it put in the lists while refusing ("No
        // SI Violations detected") would read as the clean result of a scan that never ran.
        showReason(labelScannerText_, QStringLiteral(
            "WARNING! The scan was aborted due to low space on the output drive: nothing was scanned. Change the "
            "output folder under the settings\ntab or clean up some space. Note. Orvane requires 2GB free space "
            "minimum."));
        labelCurrentlyScanning_->setText(QStringLiteral("Aborted - low space on drive!"));
        setLabelColour(labelCurrentlyScanning_, Qt::red);
        clearResults();
        labelScanFilename_->setText(QStringLiteral(
            "Nothing was scanned. Click the 'Done' button, then free up space on the output drive."));
        break;
    default:
        showReason(labelScannerText_,
                   QStringLiteral("The scanner has completed. Click the 'Done' button to see the results."));
        labelCurrentlyScanning_->setText(QStringLiteral("Completed."));
        labelScanFilename_->setText(QString::fromLatin1(kClickDone));
        break;
    }
    // The tree was hidden when the window was built, so the first scan to end makes it visible;
    // later calls change nothing.
    tree_->show();
    state_ = PanelState::Ended;
}

QString Form1::scanTitle() const
{
    return labelCurrentlyScanning_->text();
}

// Drawing is resumed at once so that the user sees what was found so far. The panel keeps its
// scanning state until the thread has ended and SwitchScanDone runs.
void Form1::abortScan()
{
    requestAbort();
    setDrawingSuspended(false);
}

void Form1::requestAbort()
{
    // The engine refuses an abort while its scan has not begun (right after Scan was pressed);
    // left at that, the whole file would be scanned. It is asked again until it takes the abort
    // or the scan is over.
    if (wrapper_->abort() != 0 && scanThread_.joinable()) {
        // The next tries follow 10, 20, 30 ms later and so on. scanThreadEnded stops the timer if
        // the scan ends first.
        abortRetry_->start();
    }
}

// Leaves the ended state for the results. The columns are fitted here, once all rows are in,
// rather than with every row during the scan.
void Form1::done()
{
    setDrawingSuspended(false);
    for (OrvaneListView* list : lists_) {
        list->fitColumnsToContents();
    }
    SwitchIndexResults();
}

// Puts the scanner panel back as it was before the scan and opens the first results page. Labels
// that the progress display or SwitchScanDone filled get their starting texts again.
void Form1::SwitchIndexResults()
{
    setInputWidgetsVisible(true);
    showReason(labelScannerText_, QString::fromUtf8(kScannerTextAtRest));
    buttonDone_->hide();
    buttonAbort_->hide();
    setScanWidgetsVisible(false);
    labelCurrentlyScanning_->setText(QStringLiteral("Currently Scanning:"));
    labelItemsScanned_->setText(QStringLiteral("Items Scanned:"));
    labelViolations_->setText(QStringLiteral("Violations:"));
    state_ = PanelState::AtRest;
    lockMainTabs(false);
    tabControlResult_->setCurrentIndex(0);
    for (QTabWidget* tabs : innerTabs_) {
        // innerTabs_ is filled from the front by buildResultsTab, so places beyond the last inner
        // row are null.
        if (tabs) {
            tabs->setCurrentIndex(0);
        }
    }
    tabControlMain_->setCurrentIndex(TabResults);
}

// Lists the XML reports in the folder "si" below the save folder, reading the disk afresh each
// time. It runs at start, when the window is shown, after a scan, after deletions and when the
// save folder changes.
void Form1::updateLogs()
{
    // Cleared before the folder is tested, so a folder that is missing leaves an empty list and
    // not the old one.
    listViewXML_->clear();
    const QDir si(QDir(saveFolderPath_).filePath(QStringLiteral("si")));
    // A relative save folder names no folder of its own: it is refused, and nothing below the
    // folder the program was started in is listed as its reports.
    if (saveFolderPath_.isEmpty() || QDir::isRelativePath(saveFolderPath_) || !si.exists()) {
        return;
    }
    const QStringList names =
        si.entryList({QStringLiteral("*.xml")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString& name : names) {
        // The item's text is the full path; opening and deleting read it back from there.
        listViewXML_->addTopLevelItem(new QTreeWidgetItem(QStringList{si.filePath(name)}));
    }
}

void Form1::openSelectedReports()
{
    const QList<QTreeWidgetItem*> selected = listViewXML_->selectedItems();
    // Starts a new message, so a failure from an earlier try does not stay beside the result of
    // this one.
    labelReportsProblem_->setText(selected.isEmpty() ? QStringLiteral("Select a report in the list first.")
                                                     : QString());
    for (QTreeWidgetItem* item : selected) {
        // The opener answers when it ends, later; a failure moves on to the next report.
        const QString name = QFileInfo(item->text(0)).fileName();
        // The answer can come after the window has been destroyed. The guarded pointer is null by
        // then and the answer is dropped.
        const QPointer<QLabel> said = labelReportsProblem_;
        dialogs_->openDocument(item->text(0), [said, name](const QString& why) {
            if (said && !why.isEmpty()) {
                const QString line = QStringLiteral("%1 was not opened: %2.").arg(name, why);
                // Answers come separately, so each failure is added below those already shown. The
                // tool tip is preferred to the label's own text as the message so far.
                const QString before = said->toolTip().isEmpty() ? said->text() : said->toolTip();
                showReason(said, before.isEmpty() ? line : before + QLatin1Char('\n') + line);
            }
        });
    }
}

// Removes the selected files from the disk, not just from the list. Files that could not be
// removed are named with the reason, and the others are still handled.
void Form1::deleteSelectedReports()
{
    const QList<QTreeWidgetItem*> selected = listViewXML_->selectedItems();
    QStringList problems;
    if (selected.isEmpty()) {
        problems << QStringLiteral("Select a report in the list first.");
    }
    for (QTreeWidgetItem* item : selected) {
        QFile file(item->text(0));
        if (!file.remove()) {
            problems << QStringLiteral("%1 was not deleted: %2.").arg(QFileInfo(file).fileName(), file.errorString());
        }
    }
    // After the loop, since refilling the list destroys the items that selected points to. A file
    // that could not be deleted appears again because it is still on the disk.
    updateLogs();
    showReason(labelReportsProblem_, problems.join(QLatin1Char('\n')));
}

// Empties the report folder by removing "si" with everything in it, not just the XML files listed,
// and making it again.
void Form1::deleteAllReports()
{
    // A relative path would be resolved against the folder the program was started in, and the
    // removal would strike there.
    if (QDir::isRelativePath(saveFolderPath_)) {
        showReason(labelReportsProblem_, QStringLiteral("Nothing was deleted: the save folder %1 is not a full path.")
                                             .arg(saveFolderPath_));
        return;
    }
    const QString si = QDir(saveFolderPath_).filePath(QStringLiteral("si"));
    const QStringList problems = removeFolder(si);
    std::error_code made;
    // No error when the folder is still there because something in it could not be removed. The
    // overload with an error code is used so that a failure becomes a message and not an
    // exception.
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(si).toStdString()), made);
    updateLogs();
    QStringList said;
    if (!problems.isEmpty()) {
        constexpr qsizetype kNamed = 3;
        QString named = problems.mid(0, kNamed).join(QStringLiteral("; "));
        // Keeps the message short: of five problems three are named, followed by "; and 2 more".
        if (problems.size() > kNamed) {
            named += QStringLiteral("; and %1 more").arg(problems.size() - kNamed);
        }
        said << QStringLiteral("The reports in %1 were not all deleted: %2.").arg(si, named);
    }
    if (made) {
        said << QStringLiteral("The folder %1 could not be made again: %2.")
                    .arg(si, QString::fromLocal8Bit(made.message().c_str()));
    }
    showReason(labelReportsProblem_, said.join(QLatin1Char('\n')));
}

// Shows the histograms of the selected PCR rows one after another; each dialog must be closed
// before the next row is handled. When several rows have none, the label ends up with the reason
// of the last of them.
void Form1::openHistograms()
{
    OrvaneListView* pcr = lists_[kPcrListSlot];
    const QList<int> rows = pcr->selectedRows();
    QString problem;
    if (rows.isEmpty()) {
        problem = QStringLiteral("Select a row of the list first: \"Show Histogram\" shows the histogram of the "
                                 "selected rows.");
    }
    for (int row : rows) {
        bool ok = false;
        // The row name holds the histogram key as a signed decimal number. Keys above the signed
        // range appear as negative numbers, and the cast restores them: "-1" becomes 4294967295.
        const uint32_t key = static_cast<uint32_t>(pcr->rowName(row).toInt(&ok));
        HistogramExportData data;
        // Filled into a local object that is handed to the dialog.
        if (ok && store_.getHistogramInstance(key, data)) {
            labelHistogramHelp_->clear();
            dialogs_->showHistogram(data, this);
        } else {
            problem = whyNoHistogram(key);
        }
    }
    // Written after the loop, so it stays empty when every selected row had a histogram.
    labelHistogramHelp_->setText(problem);
}

// Takes a new save folder. It is tested before anything is changed, so a folder that is refused
// leaves the wrapper, the settings and the display on the old one.
void Form1::chooseSaveLocation()
{
    const QString folder = dialogs_->chooseFolder(this, saveFolderPath_);
    if (folder.isEmpty()) {
        return;
    }
    if (const QString problem = prepareSaveFolder(folder); !problem.isEmpty()) {
        // The folder in use stays.
        showSaveFolderProblem(QStringLiteral("Not taken: %1. The save folder is still %2.").arg(problem,
                                                                                              saveFolderPath_));
        return;
    }
    showSaveFolderProblem(QString());
    textBoxSaveLocation_->setText(folder);
    wrapper_->setSaveFoler(folder);
    saveFolderPath_ = folder;
    settings_.outputPath = folder;
    // Stored at once, so the next start uses the folder as well.
    settings_.saveSettings();
    // The reports shown must be those of the new folder.
    updateLogs();
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ToolTip && watched == lists_[kPcrListSlot]->viewport()) {
        // The hint makes sense once a row is selected, because a double click shows the histograms
        // of the selection.
        if (!lists_[kPcrListSlot]->selectedRows().isEmpty()) {
            QToolTip::showText(QCursor::pos(), QStringLiteral("Double click to display histogram"),
                               lists_[kPcrListSlot]);
        }
        // The event is consumed with or without a selection, so the list shows no tool tip of its
        // own here.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Form1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Reports may have been added or removed on the disk while the window was not visible.
    updateLogs();
}

// Closes in two steps when a scan runs. The first close is refused, aborts the scan and hides the
// window; scanThreadEnded then closes again, and with no thread left this call goes through to the
// end below.
void Form1::closeEvent(QCloseEvent* event)
{
    if (scanThread_.joinable()) {
        // Closing during a scan aborts it. The window goes at once, and with it every widget
        // update still queued for it; the end of the scan thread closes the window again, which
        // ends the program.
        event->ignore();
        // Further close requests while waiting are refused too, but must not start a second abort
        // or a second time limit.
        if (!closing_) {
            closing_ = true;
            requestAbort();
            hide();
            wrapper_->dispatcher().beginShutdown();
            QTimer::singleShot(kCloseBoundMs, this, &Form1::closeBoundPassed);
        }
        return;
    }
    // Emitted before exitSequence releases the engine, so that a receiver can still ask the
    // wrapper how the last scan ended. A second close after the end does not announce it again.
    if (!exited_) {
        emit closing();
    }
    exitSequence();
    event->accept();
    if (environment_.quitOnClose) {
        // Read after closing() was emitted, because a receiver may set the exit status in answer
        // to it.
        QCoreApplication::exit(exitStatus_);
    }
}

void Form1::closeBoundPassed()
{
    // Nothing to do when the scan ended within the limit. Where the window does not end the
    // program on closing, the wait for the thread goes on instead.
    if (!scanThread_.joinable() || !environment_.quitOnClose) {
        return;
    }
    // The engine still saves what the aborted scan found, which takes long on a large capture; the
    // user closed the program and does not wait for it. What it has not written stays unwritten,
    // and the temporary files of what it was writing go (quick_exit runs the engine's removal; no
    // destructor runs under the engine's threads).
    wrapper_->forceAbortProgress();
    std::fputs("OrvaneDesk: closed during a scan; the aborted scan's results were not all saved.\n", stderr);
    // quick_exit is not bound to write out buffered streams, so all of them are flushed first.
    std::fflush(nullptr);
    // The failure code tells the caller that the results are incomplete.
    std::quick_exit(EXIT_FAILURE);
}

// Stops the engine's work, then the view calls, then releases the engine. closeEvent calls it with
// no scan thread left, and exited_ makes a second call do nothing.
void Form1::exitSequence()
{
    if (exited_) {
        return;
    }
    exited_ = true;
    wrapper_->forceAbortProgress();
    wrapper_->dispatcher().beginShutdown();
    wrapper_->release();
}

} // namespace orv
