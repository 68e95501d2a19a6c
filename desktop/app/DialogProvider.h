#pragma once

#include <QString>

class QWidget;

namespace orv {

struct HistogramExportData;

// Everything the main window asks of the user or of the desktop outside it: the
// file and folder pickers, opening a report with its default application and the
// histogram dialog. The window calls only this, so a test can answer without a
// modal dialog blocking it.
class DialogProvider {
public:
    virtual ~DialogProvider() = default;

    // The chosen file's full path, or empty when the user cancelled.
    virtual QString openFile(QWidget* parent, const QString& filter) = 0;
    // The chosen folder, or empty when the user cancelled.
    virtual QString chooseFolder(QWidget* parent, const QString& start) = 0;
    // Opens the file with the desktop's default application; false when that failed, with why
    // (the end of a sentence) in `why`. Nothing goes to the console.
    virtual bool openDocument(const QString& path, QString& why) = 0;
    // Shows one histogram modally over the parent and returns when it is closed.
    virtual void showHistogram(const HistogramExportData& data, QWidget* parent) = 0;
};

// The real dialogs of the desktop.
class QtDialogProvider final : public DialogProvider {
public:
    QString openFile(QWidget* parent, const QString& filter) override;
    QString chooseFolder(QWidget* parent, const QString& start) override;
    bool openDocument(const QString& path, QString& why) override;
    void showHistogram(const HistogramExportData& data, QWidget* parent) override;
};

} // namespace orv
