// The help-file manager: a local help file is used where it lies; one on a network file system is
// copied to <data>/Tavrel behind the download dialog unless a current copy is there; Abort keeps
// the help file in use and the older copy; a failure offers Abort, Retry and Ignore.
#include "help/HelpFileCopy.h"
#include "help/NetworkFileSystem.h"
#include "help/TfrmHelpDownload.h"
#include "help/U_HelpMGR.h"

#include "gui/GuiHarness.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Runs LocalizeHelpFile against two temporary folders, one posing as the network share and one as
// the user's data folder, and judges it by the application help file, the local copy and the
// number of copies made. The fixture swaps in a file system probe and a copier, and a test can set
// Copier to hold the copy or break it off. Message boxes and the modal dialog are answered from
// code that has to be in place before the call, which returns only when the copy has ended. The
// last tests call LocalHelpFolder and CopyFileWithProgress directly.
constexpr unsigned long kExt4 = 0xEF53;
constexpr unsigned long kCifs = 0xFF534D42;

QByteArray Bytes(int size, char fill) {
    return QByteArray(size, fill);
}

bool WriteFile(const QString& path, const QByteArray& data, const QDateTime& modified = {}) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return false;
    file.close();
    if (modified.isValid()) {
        // The time is set through a second opening, after the data is closed, because a later
        // write would move it again. ReadWrite keeps the content; WriteOnly alone would truncate
        // the file.
        QFile touched(path);
        return touched.open(QIODevice::ReadWrite) &&
               touched.setFileTime(modified, QFileDevice::FileModificationTime);
    }
    return true;
}

// A file that cannot be opened reads as empty, so comparing the result with non-empty content also
// proves that the file exists.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class TLocalizeHelpFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureGuiApplication();
        QCoreApplication::setApplicationName(QStringLiteral("Tavrel"));
        ASSERT_TRUE(Share.isValid() && Data.isValid());
        FPreviousData = qgetenv("XDG_DATA_HOME");
        // Moves the user's data folder into Data, so the copies land in a folder that goes away
        // with the test.
        qputenv("XDG_DATA_HOME", QFile::encodeName(Data.path()));
        // The share counts as a network file system, everything else as a local disk.
        FPreviousProbe =
            SetFileSystemTypeProbe([this](const QString& folder) -> std::optional<unsigned long> {
                return folder.startsWith(Share.path()) ? kCifs : kExt4;
            });
        FPreviousCopier =
            SetHelpFileCopier([this](const QString& from, const QString& to, const THelpCopyReport& report) {
                // Counted before the copy runs, so a copy that fails or is aborted counts too.
                // Copier is looked up at each call, so a test can set it after SetUp; while it is
                // empty the real copy runs.
                ++Copies;
                return Copier ? Copier(from, to, report) : CopyFileWithProgress(from, to, report);
            });
        // The flag outlives a test, so it is cleared here and again in TearDown.
        ResetHelpCopyCancelled();
        NetworkFile = Share.filePath(QStringLiteral("Tavrel_help_file.qch"));
        LocalCopy = Data.filePath(QStringLiteral("Tavrel/Tavrel_help_file.qch"));
        // A marker value: it shows whether a call kept the help file in use or replaced it.
        SetApplicationHelpFile(QStringLiteral("previous.qch"));
    }
    void TearDown() override {
        // The installed probe and copier hold this fixture's pointer, so they must be gone before
        // the fixture is destroyed.
        SetFileSystemTypeProbe(FPreviousProbe);
        SetHelpFileCopier(FPreviousCopier);
        qputenv("XDG_DATA_HOME", FPreviousData);
        ResetHelpCopyCancelled();
    }

    QTemporaryDir Share;
    QTemporaryDir Data;
    QString NetworkFile;
    QString LocalCopy;
    int Copies = 0;
    THelpFileCopier Copier;
    // Whole seconds, so the time read back from the copy compares equal without needing a finer
    // file time.
    const QDateTime Published = QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53));

private:
    QByteArray FPreviousData;
    TFileSystemTypeProbe FPreviousProbe;
    THelpFileCopier FPreviousCopier;
};

TEST_F(TLocalizeHelpFileTest, ALocalHelpFileIsUsedWhereItLies) {
    QTemporaryDir local;
    const QString file = local.filePath(QStringLiteral("Tavrel_help_file.qch"));
    ASSERT_TRUE(WriteFile(file, Bytes(100, 'l')));
    TScriptedMessageBoxes boxes;
    LocalizeHelpFile(file);
    EXPECT_EQ(ApplicationHelpFile(), file);
    EXPECT_EQ(Copies, 0);
    EXPECT_FALSE(QFileInfo::exists(LocalCopy));
}

TEST_F(TLocalizeHelpFileTest, ANetworkFileIsCopiedWithItsTimeThenTheCurrentCopyIsUsedWithoutCopying) {
    // 716803 bytes, an odd number, so the last block is a partial one for any even block size.
    const QByteArray content = Bytes(700 * 1024 + 3, 'n');
    ASSERT_TRUE(WriteFile(NetworkFile, content, Published));
    TScriptedMessageBoxes boxes;
    LocalizeHelpFile(NetworkFile);
    EXPECT_EQ(Copies, 1);
    EXPECT_EQ(ApplicationHelpFile(), LocalCopy);
    EXPECT_EQ(ReadFile(LocalCopy), content);
    EXPECT_EQ(QFileInfo(LocalCopy).lastModified(), Published);

    // Same time and size: current, no second copy (and so no dialog).
    SetApplicationHelpFile(QStringLiteral("previous.qch"));
    // The help file was set back to the marker, so the check below proves that this call chose the
    // copy again.
    LocalizeHelpFile(NetworkFile);
    EXPECT_EQ(Copies, 1);
    EXPECT_EQ(ApplicationHelpFile(), LocalCopy);

    // A newer file on the share replaces the copy.
    const QByteArray newer = Bytes(2048, 'm');
    // The new file differs from the copy in both time, one day later, and size, 2048 bytes.
    ASSERT_TRUE(WriteFile(NetworkFile, newer, Published.addDays(1)));
    LocalizeHelpFile(NetworkFile);
    EXPECT_EQ(Copies, 2);
    EXPECT_EQ(ReadFile(LocalCopy), newer);
}

TEST_F(TLocalizeHelpFileTest, TheDialogShowsTheSizesWhileTheWorkerCopies) {
    ASSERT_TRUE(WriteFile(NetworkFile, Bytes(3000, 'p'), Published));
    // Starts at zero, so the worker stops at acquire until the dialog has been read; 3000 bytes
    // could otherwise be copied before the driver looks.
    QSemaphore release;
    Copier = [&](const QString& from, const QString& to, const THelpCopyReport& report) {
        bool first = true;
        return CopyFileWithProgress(from, to, [&](qint64 copied, qint64 total) {
            // The report goes to the dialog before the worker waits, otherwise there would be no
            // text to read.
            const bool go = report(copied, total);
            if (first) {
                first = false;
                release.acquire();
            }
            return go;
        });
    };
    QString caption;
    QString message;
    QString shown;
    TScriptedMessageBoxes boxes;
    auto driver =
        DriveNextModal<TfrmHelpDownload>(QStringLiteral("frmHelpDownload"), [&](TfrmHelpDownload* dialog) {
            caption = dialog->windowTitle();
            message = dialog->findChild<QLabel*>(QStringLiteral("lblMessage"))->text();
            // An expectation rather than an assertion: an assertion would leave the lambda before
            // the release below, and the worker would wait forever.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->ProgressText().isEmpty(); }, 10000));
            shown = dialog->ProgressText();
            EXPECT_TRUE(dialog->isVisible());
            release.release();
        });
    LocalizeHelpFile(NetworkFile);
    EXPECT_TRUE(driver->Done());
    EXPECT_EQ(caption, QStringLiteral("Downloading Help File"));
    EXPECT_EQ(message,
              QStringLiteral("Retrieving help file for Tavrel\nPress \"ABORT\" to cancel this process"));
    // The first report comes before any byte is copied, and 3000 / 1024 = 2.9297 is shown as 2.93.
    EXPECT_EQ(shown, QStringLiteral("0 bytes out of 2.93 KB"));
    EXPECT_EQ(ApplicationHelpFile(), LocalCopy);
}

TEST_F(TLocalizeHelpFileTest, AbortKeepsTheHelpFileInUseAndTheOlderCopy) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(LocalCopy).path()));
    const QByteArray older = Bytes(500, 'o');
    // Thirty days older and of another size than the share's file, so it does not pass as current
    // and a copy is started.
    ASSERT_TRUE(WriteFile(LocalCopy, older, Published.addDays(-30)));
    ASSERT_TRUE(WriteFile(NetworkFile, Bytes(900 * 1024, 'n'), Published));
    QSemaphore release;
    Copier = [&](const QString& from, const QString& to, const THelpCopyReport& report) {
        bool first = true;
        return CopyFileWithProgress(from, to, [&](qint64 copied, qint64 total) {
            if (first) {
                first = false;
                // Here the wait comes before the report, the reverse of the test above: Abort is
                // clicked before the dialog is first asked whether to go on, so the copy cannot
                // finish first.
                release.acquire();
            }
            return report(copied, total);
        });
    };
    TScriptedMessageBoxes boxes; // no failure box after an abort
    auto driver =
        DriveNextModal<TfrmHelpDownload>(QStringLiteral("frmHelpDownload"), [&](TfrmHelpDownload* dialog) {
            dialog->findChild<QPushButton*>(QStringLiteral("btnAbort"))->click();
            release.release();
        });
    LocalizeHelpFile(NetworkFile);
    EXPECT_TRUE(driver->Done());
    EXPECT_TRUE(HelpCopyCancelled());
    EXPECT_EQ(ApplicationHelpFile(), QStringLiteral("previous.qch"));
    EXPECT_EQ(ReadFile(LocalCopy), older);
    // Lists the whole folder to show that the broken-off copy left no temporary file beside the
    // older one.
    EXPECT_EQ(QDir(QFileInfo(LocalCopy).path()).entryList(QDir::Files),
              QStringList{QStringLiteral("Tavrel_help_file.qch")});

    // The next request copies afresh.
    Copier = {};
    // The cancelled flag is still set from the abort and the test does not clear it; the request
    // has to copy all the same.
    LocalizeHelpFile(NetworkFile);
    EXPECT_EQ(ApplicationHelpFile(), LocalCopy);
    EXPECT_EQ(QFileInfo(LocalCopy).size(), 900 * 1024);
}

struct TFailureCase {
    TMessageButton Answer;
    const char* HelpFileAfter;
};

class TLocalizeFailureTest : public TLocalizeHelpFileTest,
                             public ::testing::WithParamInterface<TFailureCase> {};

TEST_P(TLocalizeFailureTest, AMissingNetworkFileOffersAbortRetryIgnore) {
    // The share's folder is there, the file is not.
    TScriptedMessageBoxes boxes;
    boxes.Expect(QStringLiteral("Help File"), GetParam().Answer,
                 QStringLiteral("Error while trying to open \"Thin Client\" help."));
    LocalizeHelpFile(NetworkFile);
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_EQ(boxes.Shown()[0].Kind, TMessageKind::Error);
    EXPECT_EQ(boxes.Shown()[0].Buttons, (QList<TMessageButton>{mbAbort, mbRetry, mbIgnore}));
    EXPECT_EQ(ApplicationHelpFile(), QString::fromLatin1(GetParam().HelpFileAfter));
}

// Retry cannot be a row here: the file stays missing, so the box would come up again. It has its
// own test below.
INSTANTIATE_TEST_SUITE_P(Answers, TLocalizeFailureTest,
                         ::testing::Values(TFailureCase{mbAbort, ""},
                                           TFailureCase{mbIgnore, "previous.qch"}));

TEST_F(TLocalizeHelpFileTest, RetryStartsAgainFromTheBeginning) {
    int boxes = 0;
    // A handler of its own, because it has to change the share while the box is open. It refers to
    // local variables, so the previous one is put back before the test ends.
    const TMessageBoxHandler previous = SetMessageBoxHandler([&](const TMessageBoxRequest& request) {
        ++boxes;
        EXPECT_EQ(request.Caption, QStringLiteral("Help File"));
        // The file is put on the share while the user reads the message.
        EXPECT_TRUE(WriteFile(NetworkFile, Bytes(1500, 'r'), Published));
        return int(mbRetry);
    });
    LocalizeHelpFile(NetworkFile);
    SetMessageBoxHandler(previous);
    EXPECT_EQ(boxes, 1);
    // One copy for two attempts: the missing file was noticed before the copier was called.
    EXPECT_EQ(Copies, 1);
    EXPECT_EQ(ApplicationHelpFile(), LocalCopy);
}

TEST_F(TLocalizeHelpFileTest, AFailedCopyOffersTheBoxAndLeavesNoPartialFile) {
    ASSERT_TRUE(WriteFile(NetworkFile, Bytes(4096, 'f'), Published));
    Copier = [](const QString& from, const QString& to, const THelpCopyReport& report) {
        // A copy that breaks off half-way, as a dropped share would.
        return CopyFileWithProgress(
            from, to, [&](qint64 copied, qint64 total) { return report(copied, total) && copied == 0; });
    };
    TScriptedMessageBoxes boxes;
    boxes.Expect(QStringLiteral("Help File"), mbIgnore);
    LocalizeHelpFile(NetworkFile);
    EXPECT_EQ(ApplicationHelpFile(), QStringLiteral("previous.qch"));
    EXPECT_FALSE(QFileInfo::exists(LocalCopy));
    EXPECT_FALSE(HelpCopyCancelled());
}

TEST_F(TLocalizeHelpFileTest, TheDataFolderItselfServesWhenItsTavrelFolderCannotBeMade) {
    EXPECT_EQ(LocalHelpFolder(), Data.filePath(QStringLiteral("Tavrel")));
    ASSERT_TRUE(QDir(Data.filePath(QStringLiteral("Tavrel"))).removeRecursively());
    // A plain file now holds the folder's name, so the folder cannot be created. Any folder left
    // by the first call had to be removed before this.
    ASSERT_TRUE(WriteFile(Data.filePath(QStringLiteral("Tavrel")), "a file in the way"));
    EXPECT_EQ(LocalHelpFolder(), Data.path());
}

TEST(HelpFileCopyTest, CopiesEveryByteReportsToTheTotalAndCancelsWithoutTouchingTheTarget) {
    QTemporaryDir dir;
    const QString from = dir.filePath(QStringLiteral("from.qch"));
    const QString to = dir.filePath(QStringLiteral("to.qch"));
    QByteArray content;
    // The pattern repeats every 251 bytes, a prime, so blocks swapped or written twice at
    // power-of-two sizes would show up in the comparison.
    for (int i = 0; i < 600 * 1024; ++i)
        content.append(char(i % 251));
    ASSERT_TRUE(WriteFile(from, content));
    QList<qint64> reports;
    EXPECT_TRUE(CopyFileWithProgress(from, to, [&](qint64 copied, qint64 total) {
        EXPECT_EQ(total, content.size());
        reports << copied;
        return true;
    }));
    EXPECT_EQ(ReadFile(to), content);
    ASSERT_GE(reports.size(), 2);
    EXPECT_EQ(reports.first(), 0);
    EXPECT_EQ(reports.last(), content.size());
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));

    ASSERT_TRUE(WriteFile(to, "older"));
    // Stops at the first report of 1000 bytes or more. The target must still hold its old five
    // bytes, so it may not be opened for writing before the copy is complete.
    EXPECT_FALSE(CopyFileWithProgress(from, to, [](qint64 copied, qint64) { return copied < 1000; }));
    EXPECT_EQ(ReadFile(to), QByteArray("older"));
    EXPECT_FALSE(CopyFileWithProgress(dir.filePath(QStringLiteral("missing.qch")), to, {}));
}

} // namespace
