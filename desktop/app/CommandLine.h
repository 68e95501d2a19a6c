#pragma once
// The program's command line: a file to open, a file to scan at start, and the headless route
// (scan, then save the window as a picture and quit), which is how a machine without a display
// sees anything of the program.

#include <QString>
#include <QStringList>

namespace orv {

class Form1;

struct DeskOptions {
    QString openFile;    // a file named alone: put into the window, not scanned
    QString scanFile;    // --scan FILE: put into the window and scanned once it is up
    QString screenshot;  // --screenshot PNG: with --scan, the window saved after the scan
    bool help = false;   // -h, --help
    QString error;       // why the command line cannot be followed; empty when it can
};

// The options of a command line (the program's name first). Qt's own options must have been
// taken out (QApplication does it).
DeskOptions parseDeskOptions(const QStringList& arguments);

// What --help prints.
QString deskHelpText();

// Looked for before the application is made, since neither needs a window: the help, and whether
// a screenshot is wanted (without a display the program then draws off screen).
bool asksForHelp(const QStringList& arguments);
bool asksForScreenshot(const QStringList& arguments);

// Opens or scans the file of the options in the window once the event loop runs. After a scan
// with a screenshot, saves the window and ends the event loop: 0 when the scan read the file to the
// end (Done pressed: the picture shows the results) and the picture was saved; 1 when the picture
// was not saved, or the file was refused, the scan refused or aborted (the picture then shows the
// scanner panel saying why), or the window was closed before the picture was taken (during the
// scan, which the close aborts, or after it). Each 1 comes with a line on stderr that says which.
void applyDeskOptions(Form1& window, const DeskOptions& options);

} // namespace orv
