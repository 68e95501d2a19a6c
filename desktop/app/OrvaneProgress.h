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
};

// The scanner panel's progress widgets. Runs on the user-interface thread only.
class OrvaneProgress {
public:
    OrvaneProgress(QProgressBar* scanProgressBar, QLabel* labelProgressPercentage, QLabel* labelScanFilename,
                   QLabel* labelTransportStreamsScanned, QLabel* labelItemsScanned, QLabel* labelViolations,
                   QLabel* labelCurrentlyScanning);

    // Shows one event.
    void UpdateProgress(const ProgressValues& v);

    QLabel* titleLabel() const { return labelCurrentlyScanning_; }

private:
    QPointer<QProgressBar> scanProgressBar_;
    QPointer<QLabel> labelProgressPercentage_;
    QPointer<QLabel> labelScanFilename_;
    QPointer<QLabel> labelTransportStreamsScanned_;
    QPointer<QLabel> labelItemsScanned_;
    QPointer<QLabel> labelViolations_;
    QPointer<QLabel> labelCurrentlyScanning_;
};

// Sets a label's text colour.
void setLabelColour(QLabel* label, const QColor& colour);

} // namespace orv
