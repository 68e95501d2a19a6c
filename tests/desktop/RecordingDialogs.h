#pragma once

// Dialogs for the window's tests: none opens; the histograms the window asked to show are kept.
// Reports are opened by the desktop's own opener when a test asks for it, and not at all otherwise.

#include <vector>

#include "desktop/app/DialogProvider.h"
#include "desktop/histogram/OrvaneHistogram.h"

namespace orv::test {

struct RecordingDialogs final : DialogProvider {
    QString openFile(QWidget*, const QString&) override { return {}; }
    QString chooseFolder(QWidget*, const QString&) override { return {}; }
    void openDocument(const QString& path, std::function<void(const QString&)> done) override
    {
        if (realOpener) {
            opener.openDocument(path, std::move(done));
            return;
        }
        done(QStringLiteral("no program to open it"));
    }
    void showHistogram(const HistogramExportData& data, QWidget*) override { histograms.push_back(data); }
    std::vector<HistogramExportData> histograms;
    bool realOpener = false;
    QtDialogProvider opener;
};

} // namespace orv::test
