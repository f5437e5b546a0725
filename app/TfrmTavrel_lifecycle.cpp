// Activation and closing of the main window, the record lock's release, the time-out
// hooks, the version check and the call-log menu entry.
#include "app/TfrmTavrel.h"

#include "app/RemoteCalls.h"
#include "app/StartupHooks.h"
#include "app/dialogs/TfrmSplashTVL.h"
#include "app/flowsheet/FlowsheetPage.h"
#include "app/pages/DemographicsPage.h"
#include "app/pages/EnterInfoPage.h"
#include "app/pages/ExitPage.h"
#include "app/pages/HeaderPanel.h"
#include "app/pages/PreferencesPage.h"
#include "app/pages/UtilitiesPage.h"
#include "base/MessageBox.h"
#include "foundation/FileVersion.h"
#include "foundation/VersionCompare.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

using namespace app;

void TfrmTavrel::FormActivate() {
    // 1, 2
    CloseSplash();
    KeepAbove(false);
    // 3
    if (FRun.ReminderState == TReminderState::Due) {
        FRun.ReminderState = TReminderState::Set;
        ShowMessageBox(FRun.ReminderMessage, QStringLiteral("Reminder"), kMbInformation);
    }
    // 4
    UpdateNewEntry();
    // 5
    const QString location = FInfo->edtLoc->text();
    FInfo->pcInfo->setCurrentWidget(!location.isEmpty() && location != u"KWMC" ? FInfo->tsOLD
                                                                               : FInfo->tsNewFSEntry);
}

void TfrmTavrel::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && FCreateProgress >= kProgressLoaded)
        FormActivate();
}

void TfrmTavrel::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

void TfrmTavrel::FormClose() {
    if (FClosed)
        return;
    FClosed = true;
    // 1: only a lock this run took is released; an unlock before the lock (a time-out early
    // in the start-up) could release the lock of another user's session.
    if (!FRun.NewPatient && FLocked) {
        try {
            CallLine(QStringLiteral("KDTV1 UNLOCK"), {FRun.PatientId});
        } catch (const std::exception&) {
            // The reply is ignored; a failure to release is shown by nobody and ends nothing.
        }
    }
    // 2
    if (!FRun.NoteId.isEmpty()) {
        const int answer = ShowMessageBox(QStringLiteral("You have a progress note, do you want to file it?"),
                                          QStringLiteral("File Progress Note?"), kMbQuestionYesNo);
        try {
            if (answer == mbYes) {
                if (OnFileNote)
                    OnFileNote();
            } else {
                CallLines(QStringLiteral("NTQ DELETE RECORD"), {FRun.NoteId});
            }
        } catch (const std::exception&) {
        }
    }
    // 3
    FFlow->Chart()->Series().Clear();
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

void TfrmTavrel::SetBrokerCallMenu() {
    const bool allowed = StartupHooks().UserHasKey(QStringLiteral("JVPROGMODE"));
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
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    if (shown)
        show();
}

void TfrmTavrel::UpdateNewEntry() {
    FInfo->lblNEInr->setText(FHeader->lblLastINR->text());
    FInfo->lblNEInrDate->setText(FHeader->lblLastINRDate->text());
    FInfo->lblNENoteDate->setText(FRun.EntryDate);
    FInfo->lblNETWD->setText(FInfo->edtTotM->text());
}

void TfrmTavrel::SetStaticTextTabStopTrue() {
    QList<QWidget*> reachable;
    reachable << FHeader->lblPtName << FHeader->lblComplex << FHeader->lblSSN << FHeader->lblMsgMachine
              << FHeader->lblPeople << FHeader->lblAgree << FHeader->lblIncomplete << FHeader->lblLastINR
              << FHeader->lblLastINRDate << FDem->lblHomePhone << FDem->lblWorkPhone << FDem->lblHCT
              << FDem->lblHCTDate << FDem->memNewPt << FDem->chtINR << FInfo->lblNEInr << FInfo->lblNEInrDate
              << FInfo->lblNENoteDate << FInfo->lblNETWD << FInfo->edtTotT << FInfo->edtTotM;
    for (QLabel* label :
         {FHeader->lblAutoPrimCap, FHeader->lblAutoPrim, FHeader->lblAutoSecCap, FHeader->lblAutoSec})
        if (!label->isHidden())
            reachable << label;
    for (QLabel* label :
         {FDem->lblStreet1, FDem->lblStreet2, FDem->lblStreet3, FDem->lblCity, FExit->lblNoDraw})
        if (!label->text().trimmed().isEmpty())
            reachable << label;
    for (QLabel* label : FFlow->findChildren<QLabel*>())
        reachable << label;
    for (QWidget* w : reachable)
        w->setFocusPolicy(Qt::TabFocus);
    SetDosingTabOrders();
}

void TfrmTavrel::SetDosingTabOrders() {
    QList<QWidget*> order = {FInfo->edtCM[0]};
    for (int day = 1; day < 7; ++day)
        order << FInfo->edtCT[day] << FInfo->edtCM[day];
    order << FInfo->edtTotT << FInfo->edtTotM;
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);
}
