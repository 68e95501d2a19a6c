/*
 * Puts a scan's events into the scanner panel, one ProgressValues at a time. UpdateProgress writes
 * the bar and labels, and turns to showWait and endWait when the scan is held up by its output
 * folder; waitShown_ is the only state carried from one event to the next. showsAlike tells a
 * caller when an event may be dropped in favour of a later one, so it has to be kept in step with
 * what UpdateProgress writes. Widgets may be absent or already destroyed, hence the test before
 * each use.
 */
#include "desktop/app/OrvaneProgress.h"

#include <QLabel>
#include <QProgressBar>

#include "desktop/controls/ReasonLabel.h"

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
        // The bar is held to 0 to 100, while the percentage label further down prints the number
        // as it came: 104 gives the bar 100 and the label "104%".
        scanProgressBar_->setValue(qBound(0, v.percent, 100));
    }
    if (!v.waitingFolder.isEmpty()) {
        showWait(v.waitingFolder);
    } else if (waitShown_) {
        // The scan names its input once it begins to read it, after the wait: until then its
        // events carry the name the scan before left.
        endWait();
    } else if (v.percent != 100 && labelScanFilename_) {
        // At 100 percent the name of the last input stays.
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
        // Set at each event, black included, so that a count of zero in the next scan takes the
        // red away again.
        setLabelColour(labelViolations_, v.violations > 0 ? QColor(Qt::red) : QColor(Qt::black));
    }
    // Stays after the blocks above, because its texts must replace the file name they may just
    // have written.
    if (v.saving) {
        if (labelCurrentlyScanning_) {
            labelCurrentlyScanning_->setText(QStringLiteral("Saving Results"));
        }
        if (labelScanFilename_) {
            labelScanFilename_->setText(QStringLiteral("Saving Reports and decoded components. Please wait..."));
        }
    }
}

bool OrvaneProgress::showsAlike(const ProgressValues& earlier, const ProgressValues& later)
{
    // From 40 to 100 percent is not alike: at 100 no name is written, so dropping the earlier
    // event would lose its file name. From 40 to 60 the later event writes its own name.
    return earlier.saving == later.saving && earlier.waitingFolder == later.waitingFolder &&
           (later.percent != 100 || earlier.percent == 100);
}

void OrvaneProgress::showWait(const QString& folder)
{
    if (labelCurrentlyScanning_) {
        labelCurrentlyScanning_->setText(QStringLiteral("Waiting for the output folder"));
    }
    if (labelScanFilename_) {
        showReason(labelScanFilename_,
                   QStringLiteral("The scan waits for its output folder %1, held by another program: it begins when "
                                  "that program lets the folder go. Click 'Abort Scan' to end the wait.")
                       .arg(folder));
    }
    waitShown_ = true;
}

void OrvaneProgress::endWait()
{
    if (labelCurrentlyScanning_) {
        labelCurrentlyScanning_->setText(QStringLiteral("Currently Scanning:"));
    }
    if (labelScanFilename_) {
        labelScanFilename_->clear();
        // QLabel::clear leaves the tooltip alone, so one set during the wait would outlive its
        // text.
        labelScanFilename_->setToolTip(QString());
    }
    waitShown_ = false;
}

} // namespace orv
