#pragma once

#include <cstdint>

#include <QColor>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QString>

namespace orv {

// What one scan event shows in the scanner panel.
struct ProgressValues {
    int32_t percent = 0;
    QString fileName;
    int32_t filesDone = 0;
    int32_t filesTotal = 0;
    int32_t items = 0;
    int32_t violations = 0;
    bool saving = false;
    // The output folder the scan waits for, held by another program; empty when it waits for none.
    QString waitingFolder;
};

// The scanner panel's progress widgets. Runs on the user-interface thread only.
class OrvaneProgress {
public:
    OrvaneProgress(QProgressBar* scanProgressBar, QLabel* labelProgressPercentage, QLabel* labelScanFilename,
                   QLabel* labelTransportStreamsScanned, QLabel* labelItemsScanned, QLabel* labelViolations,
                   QLabel* labelCurrentlyScanning);

    // Shows one event.
    void UpdateProgress(const ProgressValues& v);
    // Whether showing `earlier` and then `later` leaves the panel as showing `later` alone does, for
    // an `earlier` that does not end a wait for the output folder: the same saving mark and folder
    // waited for, and `later` shows its name wherever `earlier` showed one. Events that differ only
    // in their counts are alike.
    static bool showsAlike(const ProgressValues& earlier, const ProgressValues& later);

    QLabel* titleLabel() const { return labelCurrentlyScanning_; }

private:
    // Says that the scan waits for the folder, and that "Abort Scan" ends the wait.
    void showWait(const QString& folder);
    // The wait is over: the panel as a scan starts.
    void endWait();

    QPointer<QProgressBar> scanProgressBar_;
    QPointer<QLabel> labelProgressPercentage_;
    QPointer<QLabel> labelScanFilename_;
    QPointer<QLabel> labelTransportStreamsScanned_;
    QPointer<QLabel> labelItemsScanned_;
    QPointer<QLabel> labelViolations_;
    QPointer<QLabel> labelCurrentlyScanning_;
    // The panel says that the scan waits for a folder.
    bool waitShown_ = false;
};

// Sets a label's text colour.
void setLabelColour(QLabel* label, const QColor& colour);

} // namespace orv
