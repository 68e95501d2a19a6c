#pragma once

#include <functional>
#include <vector>

#include <QString>

class QProcess;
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
    // Opens the file with the desktop's default application without waiting for it. `done` is
    // called once, on the user-interface thread, possibly before this returns: with an empty text
    // when the file was opened, else with why not (the end of a sentence). Nothing goes to the
    // console.
    virtual void openDocument(const QString& path, std::function<void(const QString& why)> done) = 0;
    // Shows one histogram modally over the parent and returns when it is closed.
    virtual void showHistogram(const HistogramExportData& data, QWidget* parent) = 0;
};

// The real dialogs of the desktop.
class QtDialogProvider final : public DialogProvider {
public:
    QtDialogProvider() = default;
    ~QtDialogProvider() override;
    QtDialogProvider(const QtDialogProvider&) = delete;
    QtDialogProvider& operator=(const QtDialogProvider&) = delete;

    QString openFile(QWidget* parent, const QString& filter) override;
    QString chooseFolder(QWidget* parent, const QString& start) override;
    void openDocument(const QString& path, std::function<void(const QString& why)> done) override;
    void showHistogram(const HistogramExportData& data, QWidget* parent) override;

private:
    // The openers still running, watched for their exit.
    std::vector<QProcess*> openers_;
};

} // namespace orv
