// The save folder check when others make the same folders at the same moment: the window's check
// and a scan's, or two checks of one folder. A folder someone else made between a look and the
// making is a folder like any other, never a refusal.

#include <QtTest>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <latch>
#include <thread>
#include <vector>

#include "desktop/app/SaveFolderCheck.h"

using namespace orv;

namespace {

class SaveFolderCheckTest : public QObject {
    Q_OBJECT

private slots:
    // Several checks of a new save folder start together, round after round: every one takes
    // the folder, and its three folders are there.
    void checksOfOneNewFolderAtOnceAllTakeIt()
    {
        constexpr int kThreads = 8;
        constexpr int kRounds = 150;
        QTemporaryDir drive;
        QVERIFY(drive.isValid());
        int refused = 0;
        QString firstReason;
        for (int round = 0; round < kRounds; ++round) {
            const QString folder = drive.filePath(QStringLiteral("save%1").arg(round));
            QVERIFY(QDir().mkpath(folder));
            std::vector<QString> reasons(kThreads);
            std::latch start(kThreads);
            std::vector<std::thread> threads;
            for (int i = 0; i < kThreads; ++i) {
                threads.emplace_back([&, i] {
                    start.arrive_and_wait();
                    reasons[i] = prepareSaveFolder(folder);
                });
            }
            for (std::thread& thread : threads) {
                thread.join();
            }
            for (const QString& reason : reasons) {
                if (!reason.isEmpty() && refused++ == 0) {
                    firstReason = reason;
                }
            }
            for (const char* sub : kSaveSubFolders) {
                QVERIFY2(QFileInfo(QDir(folder).filePath(QString::fromLatin1(sub))).isDir(), sub);
            }
        }
        QVERIFY2(refused == 0, qPrintable(QStringLiteral("%1 of %2 checks refused, first: %3")
                                              .arg(refused)
                                              .arg(kThreads * kRounds)
                                              .arg(firstReason)));
    }
};

} // namespace

QTEST_GUILESS_MAIN(SaveFolderCheckTest)
#include "SaveFolderCheck_test.moc"
