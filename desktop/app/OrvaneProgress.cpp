#include "desktop/app/OrvaneProgress.h"

#include <QLabel>
#include <QProgressBar>

namespace orv {

void setLabelColour(QLabel* label, const QColor& colour)
{
    if (label == nullptr) {
        return;
    }
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

OrvaneProgress::OrvaneProgress(QProgressBar* scanProgressBar, QLabel* labelProgressPercentage,
                               QLabel* labelScanFilename, QLabel* labelTransportStreamsScanned,
                               QLabel* labelItemsScanned, QLabel* labelViolations, QLabel* labelCurrentlyScanning)
    : scanProgressBar_(scanProgressBar),
      labelProgressPercentage_(labelProgressPercentage),
      labelScanFilename_(labelScanFilename),
      labelTransportStreamsScanned_(labelTransportStreamsScanned),
      labelItemsScanned_(labelItemsScanned),
      labelViolations_(labelViolations),
      labelCurrentlyScanning_(labelCurrentlyScanning)
{
}

void OrvaneProgress::UpdateProgress(const ProgressValues& v)
{
    if (scanProgressBar_) {
        scanProgressBar_->setValue(qBound(0, v.percent, 100));
    }
    // At 100 percent the name of the last input stays.
    if (v.percent != 100 && labelScanFilename_) {
        labelScanFilename_->setText(v.fileName);
    }
    if (labelProgressPercentage_) {
        labelProgressPercentage_->setText(QString::number(v.percent) + QLatin1Char('%'));
    }
    if (labelTransportStreamsScanned_) {
        labelTransportStreamsScanned_->setText(QStringLiteral("Transport streams scanned: ") +
                                               QString::number(v.filesDone) + QStringLiteral(" out of ") +
                                               QString::number(v.filesTotal));
    }
    if (labelItemsScanned_) {
        labelItemsScanned_->setText(QStringLiteral("Items Scanned: ") + QString::number(v.items));
    }
    if (labelViolations_) {
        labelViolations_->setText(QStringLiteral("Violations: ") + QString::number(v.violations));
        setLabelColour(labelViolations_, v.violations > 0 ? QColor(Qt::red) : QColor(Qt::black));
    }
    if (v.saving) {
        if (labelCurrentlyScanning_) {
            labelCurrentlyScanning_->setText(QStringLiteral("Saving Results"));
        }
        if (labelScanFilename_) {
            labelScanFilename_->setText(QStringLiteral("Saving Reports and decoded components. Please wait..."));
        }
    }
}

} // namespace orv
