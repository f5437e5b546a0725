#include "help/U_HelpMGR.h"

#include "help/HelpFileCopy.h"
#include "help/NetworkFileSystem.h"
#include "help/TfrmHelpDownload.h"

#include "base/MessageBox.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>

#include <atomic>
#include <exception>

namespace {

constexpr char kHelpFileProperty[] = "helpFile";
// Abort, Retry, Ignore with the error icon.
constexpr int kMbErrorAbortRetryIgnore = 16 + 2;

// Set by the user interface when the user aborts; read by the copy at each progress report.
std::atomic<bool> GCancelled{false};

class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

} // namespace

// The worker of one copy. Progress and its end go to the dialog through queued calls, so only the
// user-interface thread touches the dialog; fSuccess is read only after the thread has finished.
class tRetrivalThread : public QThread {
public:
    tRetrivalThread(QString from, QString to, std::atomic<bool>* abort, TfrmHelpDownload* form)
        : fFrom(std::move(from)), fTo(std::move(to)), fAbort(abort), fForm(form) {}

    bool fSuccess = false;
    std::atomic<bool> fDone{false};

protected:
    void run() override {
        try {
            fSuccess = CopyHelpFile(fFrom, fTo, [this](qint64 copied, qint64 total) {
                if (fAbort->load())
                    return false;
                QMetaObject::invokeMethod(
                    fForm,
                    [form = fForm, copied, total] {
                        if (form)
                            form->ShowProgress(copied, total);
                    },
                    Qt::QueuedConnection);
                return true;
            });
        } catch (...) {
            fSuccess = false;
        }
        fDone = true;
        if (!fAbort->load()) {
            QMetaObject::invokeMethod(
                fForm,
                [form = fForm] {
                    if (form && form->isVisible())
                        form->done(QDialog::Accepted);
                },
                Qt::QueuedConnection);
        }
    }

private:
    QString fFrom;
    QString fTo;
    std::atomic<bool>* fAbort;
    QPointer<TfrmHelpDownload> fForm;
};

namespace {

bool CopyWithProgress(const QString& from, const QString& to) {
    // A new request copies afresh: an abort earlier in the run does not stop this one.
    GCancelled = false;
    TfrmHelpDownload dialog(QApplication::activeWindow());
    tRetrivalThread worker(from, to, &GCancelled, &dialog);
    // Abort (the button, Escape or closing the box) stops the copy at its next report.
    QObject::connect(&dialog, &QDialog::rejected, &dialog, [] { GCancelled = true; });
    worker.start();
    // The hourglass of the check gives way to the pointer while the user may press Abort.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int result = dialog.exec();
    QApplication::restoreOverrideCursor();
    if (result != QDialog::Accepted)
        GCancelled = true;
    if (!worker.isFinished()) {
        // The copy stops at its next report once cancelled; the window stays responsive meanwhile.
        QEventLoop loop;
        QObject::connect(&worker, &QThread::finished, &loop, &QEventLoop::quit);
        if (!worker.isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    worker.wait();
    return worker.fSuccess;
}

bool SameFileData(const QFileInfo& a, const QFileInfo& b) {
    return a.exists() && b.exists() && a.size() == b.size() && a.lastModified() == b.lastModified();
}

// Steps 3 to 5: true when the local copy is (now) current; `local` names it.
bool LocalizeNetworkFile(const QString& fullName, QString& local) {
    const QFileInfo network(fullName);
    if (!network.exists())
        return false;
    local = QDir(LocalHelpFolder()).filePath(network.fileName());
    if (SameFileData(QFileInfo(local), network))
        return true;
    return CopyWithProgress(fullName, local);
}

} // namespace

QString ApplicationHelpFile() {
    return qApp ? qApp->property(kHelpFileProperty).toString() : QString();
}

void SetApplicationHelpFile(const QString& path) {
    if (qApp)
        qApp->setProperty(kHelpFileProperty, path);
}

bool HelpCopyCancelled() {
    return GCancelled.load();
}

void ResetHelpCopyCancelled() {
    GCancelled = false;
}

QString LocalHelpFolder() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString folder = QDir(data).filePath(QApplication::applicationName());
    if (QDir(folder).exists() || QDir().mkpath(folder))
        return folder;
    return data;
}

void LocalizeHelpFile(const QString& path) {
    QString fullName = path;
    if (!path.contains(u'/'))
        fullName = QDir(QCoreApplication::applicationDirPath()).filePath(path);
    fullName = QFileInfo(fullName).absoluteFilePath();

    bool success = false;
    QString local;
    try {
        TWaitCursor wait;
        if (!IsOnNetworkFileSystem(fullName)) {
            SetApplicationHelpFile(fullName);
            return;
        }
        success = LocalizeNetworkFile(fullName, local);
    } catch (const std::exception&) {
        success = false;
    }
    // An aborted copy is no failure: the help file in use stays as it was.
    if (GCancelled.load())
        return;
    if (success) {
        SetApplicationHelpFile(local);
        return;
    }
    switch (ShowMessageBox(QStringLiteral("Error while trying to open \"Thin Client\" help."),
                           QStringLiteral("Help File"), kMbErrorAbortRetryIgnore)) {
    case mbAbort:
        SetApplicationHelpFile(QString());
        break;
    case mbRetry:
        LocalizeHelpFile(fullName);
        break;
    default:
        break;
    }
}
