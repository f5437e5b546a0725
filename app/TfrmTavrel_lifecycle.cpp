// Activation and closing of the main window, the record lock's release, the time-out
// hooks, the version check and the call-log menu entry.
#include "app/TfrmTavrel.h"

#include "app/RemoteCalls.h"
#include "app/StartupHooks.h"
#include "app/dialogs/TfrmSplashTVL.h"
#include "app/flowsheet/FlowsheetPage.h"
#include "app/logic/PendingNote.h"
#include "app/logic/notes/UnsignedNoteNotice.h"
#include "app/pages/DemographicsPage.h"
#include "app/pages/EnterInfoPage.h"
#include "app/pages/ExitPage.h"
#include "app/pages/HeaderPanel.h"
#include "base/MessageBox.h"
#include "foundation/FileVersion.h"
#include "foundation/VersionCompare.h"
#include "foundation/remote/CallFailure.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QWindow>

#include <utility>

using namespace app;

// The splash goes and the window stops staying above the others; a due reminder is
// announced once, and so are the user's unsigned notes waiting for this patient; the new
// entry is refreshed. The first activation also chooses its sub-page by the lab location;
// later ones (every message box's closing among them) leave the user's sub-page alone.
void TfrmTavrel::FormActivate() {
    CloseSplash();
    KeepAbove(false);
    if (FRun.ReminderState == TReminderState::Due) {
        FRun.ReminderState = TReminderState::Set;
        ShowMessageBox(FRun.ReminderMessage, QStringLiteral("Reminder"), kMbInformation);
    }
    if (!FRun.UnsignedNoteNotice.isEmpty()) {
        // Cleared first: the box's closing activates the window again.
        const QString notice = std::exchange(FRun.UnsignedNoteNotice, QString());
        ShowMessageBox(notice, QString::fromUtf16(kUnsignedNoteCaption), kMbInformation);
    }
    UpdateNewEntry();
    if (!std::exchange(FSubPageChosen, true))
        FInfo->SelectSubPageForLabLocation();
}

void TfrmTavrel::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && FCreateProgress >= kProgressLoaded)
        FormActivate();
}

void TfrmTavrel::closeEvent(QCloseEvent* event) {
    // A typed visit is saved, discarded or kept open first, as the user chooses.
    if (!FClosed && !SettleTypedVisit()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TfrmTavrel::FormClose() {
    if (FClosed)
        return;
    FClosed = true;
    ReleaseRecordLock();
    SettlePendingNote();
    FFlow->Chart()->Series().Clear();
}

// Only a lock this run took is released; an unlock before the lock (a time-out early in the
// start-up) could release the lock of another user's session.
void TfrmTavrel::ReleaseRecordLock() {
    if (FRun.NewPatient || !FLocked)
        return;
    try {
        CallLine(QStringLiteral("KDTV1 UNLOCK"), {FRun.PatientId});
    } catch (const std::exception&) {
        // The reply is ignored; the server releases the lock with the session in any case.
    }
}

// A note created in this run and not yet signed is filed or deleted, as the user chooses.
// A note filed already (the visit was completed and a consult waits) is no longer pending.
void TfrmTavrel::SettlePendingNote() {
    if (FRun.NoteId.isEmpty() || FRun.NoteFiled)
        return;
    const int answer = ShowMessageBox(QStringLiteral("You have a progress note, do you want to file it?"),
                                      QStringLiteral("File Progress Note?"), kMbQuestionYesNo);
    if (answer != mbYes) {
        try {
            CallLines(QStringLiteral("NTQ DELETE RECORD"), {FRun.NoteId});
        } catch (const std::exception&) {
            // The reply is ignored: an unsigned note left on the server stays in the user's list.
        }
        return;
    }
    try {
        if (OnFileNote)
            OnFileNote();
    } catch (const std::exception& error) {
        // The window is closing: the user must know the note is still waiting to be signed.
        ShowMessageBox(PendingNoteNotFiledText(FailureSentence(error)),
                       QString::fromUtf16(kPendingNoteNotFiledCaption), kMbError);
    } catch (...) {
        ShowMessageBox(PendingNoteNotFiledText({}), QString::fromUtf16(kPendingNoteNotFiledCaption),
                       kMbError);
    }
}

void TfrmTavrel::TimeOutAction() {
    try {
        close();
        // A question of the start-up may be open: the program ends with the window.
        if (FCreateProgress < kProgressLoaded)
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
    } catch (...) {
        StartupHooks().EndProcess();
    }
}

bool TfrmTavrel::GetTimedOut() const {
    return StartupHooks().InactivityTimedOut();
}

bool TfrmTavrel::CheckVersion() {
    const QString path = QCoreApplication::applicationFilePath();
    const QString version = FileVersionValue(path, QStringLiteral("FileVersion"));
    const QString required = CallLine(QStringLiteral("KDWU PARAM"), {QStringLiteral("KDTV GUI VERSION")});
    if (VersionNotLater(version, required))
        return true;
    ShowMessageBox(QStringLiteral("Unable to start %1.\r\rThis version '%2' is not the correct version.\r\r"
                                  "'%3' is the required version.")
                       .arg(path, version, required),
                   QStringLiteral("Version Mismatch"), kMbError);
    return false;
}

void TfrmTavrel::SetBrokerCallMenu(bool allowed) {
    FLastBrokerCall->setVisible(allowed);
    FLastBrokerCall->setEnabled(allowed);
}

void TfrmTavrel::KeepAbove(bool above) {
    if (above) {
        FKeptAbove = true;
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
        return;
    }
    if (!FKeptAbove)
        return;
    FKeptAbove = false;
    // Changed on the native window in place: setWindowFlag on a shown window hides it and makes
    // it again, which here runs inside the window's own activation and leaves the program with
    // no active window (its fields never report the focus) until another window comes and goes.
    const Qt::WindowFlags flags = windowFlags() & ~Qt::WindowStaysOnTopHint;
    overrideWindowFlags(flags);
    if (QWindow* native = windowHandle())
        native->setFlags(flags);
}

void TfrmTavrel::UpdateNewEntry() {
    FInfo->ShowEntrySummary(FHeader->LastInrValue(), FHeader->LastInrDate(), FRun.EntryDate);
}

void TfrmTavrel::SetStaticTextTabStopTrue() {
    FHeader->MakeStaticTextsReachable();
    FDem->MakeStaticTextsReachable();
    FInfo->MakeStaticTextsReachable();
    FExit->MakeStaticTextsReachable();
    FFlow->MakeStaticTextsReachable();
}
