#pragma once

// Dialogs for the window's tests: none opens; the histograms the window asked to show are kept.

#include <vector>

#include "desktop/app/DialogProvider.h"
#include "desktop/histogram/OrvaneHistogram.h"

namespace orv::test {

struct RecordingDialogs final : DialogProvider {
    QString openFile(QWidget*, const QString&) override { return {}; }
    QString chooseFolder(QWidget*, const QString&) override { return {}; }
    bool openDocument(const QString&, QString& why) override
    {
        why = QStringLiteral("no program to open it");
        return false;
    }
    void showHistogram(const HistogramExportData& data, QWidget*) override { histograms.push_back(data); }
    std::vector<HistogramExportData> histograms;
};

} // namespace orv::test
