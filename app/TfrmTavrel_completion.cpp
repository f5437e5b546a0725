// Completing the visit from the "Exit" page: the checks in their fixed order, then the lab
// orders, the encounter data, the clearing call, the record top, the flowsheet entry and the
// note, and the end of the program. A temporary save takes the same road. "File complication
// and &EXIT" files the complications alone.
//
// A save the server refuses, or one that fails part-way, never ends the program: the window
// keeps everything entered, the user reads what was saved and what was not, and the next press
// tries again. The server recognises a repeat of the same visit's save, so nothing is stored twice.
#include "app/TfrmTavrel.h"

#include "app/RemoteCalls.h"
#include "app/StartupHooks.h"
#include "app/flowsheet/FlowsheetPage.h"
#include "app/logic/completion/CommentLine.h"
#include "app/logic/completion/CompTestList.h"
#include "app/logic/completion/ComplicationField.h"
#include "app/logic/completion/ComplicationReport.h"
#include "app/logic/completion/DrawLine.h"
#include "app/logic/completion/EncounterLocation.h"
#include "app/logic/completion/EntryLine.h"
#include "app/logic/completion/FiledInr.h"
#include "app/logic/completion/VisitString.h"
#include "app/logic/completion/VisitTiming.h"
#include "app/logic/completion/VisitTypeCode.h"
#include "app/pages/ConsultPanel.h"
#include "app/pages/DemographicsPage.h"
#include "app/pages/EnterInfoPage.h"
#include "app/pages/ExitPage.h"
#include "app/pages/HeaderPanel.h"
#include "app/pages/PageKit.h"
#include "app/pages/PreferencesPage.h"
#include "base/Clock.h"
#include "base/DateTexts.h"
#include "base/MessageBox.h"
#include "base/Pieces.h"
#include "broker/BusyCursor.h"
#include "broker/SharedBroker.h"
#include "broker/Telvar.h"
#include "broker/wire/BrokerError.h"
#include "encounter/TfrmVQE.h"
#include "foundation/remote/CallFailure.h"
#include "foundation/remote/RemoteCall.h"

#include <exception>

using namespace app;

namespace {

inline constexpr int kComplexLevel = 1;

bool Connected() {
    const TTelvar* broker = SharedBroker();
    return broker && broker->Connected();
}

// The parts of a completion's save, in the order they are sent, as the user is told about them.
struct TSaveProgress {
    QStringList Saved;
    QStringList Pending;

    void Plan(const QString& part) { Pending << part; }
    void Done(const QString& part) {
        Pending.removeOne(part);
        Saved << part;
    }
};

// A call that lost the connection may have been answered quietly: the save cannot go on.
void RequireConnection() {
    if (!Connected())
        throw EBrokerError("The connection to the server is lost.", "connection lost", 0, "");
}

QString PartsText(const QStringList& parts) {
    return parts.isEmpty() ? QStringLiteral("nothing") : parts.join(QStringLiteral(", "));
}

// What a failed save tells the user: why, what the server has, what it has not, and that a
// second try stores nothing twice.
QString SaveFailedText(const QString& reason, const TSaveProgress& progress) {
    return QStringLiteral("The visit could not be saved completely.\r\n\r\n") + reason +
           QStringLiteral("\r\n\r\nSaved: ") + PartsText(progress.Saved) +
           QStringLiteral(".\r\nNot saved: ") + PartsText(progress.Pending) +
           QStringLiteral(".\r\n\r\nEverything you entered is still in the window. Press \"Complete visit\" "
                          "(or \"Temp Save\") again to try once more; what was saved already is not "
                          "stored twice.");
}

const QString kPartOrders = QStringLiteral("the lab orders");
const QString kPartEncounter = QStringLiteral("the encounter data");
const QString kPartRecord = QStringLiteral("the record (goal, indication, next draw, preferences)");
const QString kPartEntry = QStringLiteral("the flowsheet entry");
const QString kPartNote = QStringLiteral("the progress note");

} // namespace

void TfrmTavrel::WireCompletion() {
    connect(FExit, &TExitPage::CompleteClicked, this, &TfrmTavrel::btnCompClick);
    connect(FExit, &TExitPage::TempSaveClicked, this, &TfrmTavrel::btnTempSaveClick);
    connect(FInfo, &TEnterInfoPage::FileComplicationClicked, this, &TfrmTavrel::btnFileCClick);
}

void TfrmTavrel::SetVQEDialog(TfrmVQE* dialog) {
    FVQEDlg = dialog;
}

TfrmVQE& TfrmTavrel::VQEDialog() {
    if (!FVQEDlg)
        FVQEDlg = new TfrmVQE(this);
    return *FVQEDlg;
}

void TfrmTavrel::SetVisitTypeCode() {
    const completion::TVisitTypeCodes codes{FSite.PhoneSimpleCode,      FSite.PhoneComplexCode,
                                            FSite.InitialOfficeCode,    FSite.SubsequentOfficeCode,
                                            FSite.OrientationClassCode, FSite.LetterVisitCode};
    const completion::TVisitType type =
        completion::SetVisitTypeCode(FExit->VisitKindChoice(), codes, FRun.VisitCategory);
    FRun.VisitTypeCode = type.Code;
    FRun.VisitCategory = type.Category;
}

void TfrmTavrel::SetEClinic() {
    const completion::TEncounterPlace place = completion::SetEClinic(
        FExit->VisitKindChoice(), {FSite.FaceToFaceLocation, FSite.PhoneLocation, FSite.NoCreditLocation});
    FRun.EncounterLocation = place.Location;
    FRun.VisitCategory = place.Category;
}

void TfrmTavrel::btnTempSaveClick() {
    FRun.SaveMode = QStringLiteral("TEMPSAVE");
    FExit->CheckNoFile();
    btnCompClick();
}

void TfrmTavrel::btnCompClick() {
    // A second press while the first completion waits in one of its boxes, or after the program
    // was asked to end, does nothing.
    if (FCompleting || FClosed)
        return;
    // A filed visit is not sent again: only the consult choice was left, and the user is done.
    if (FVisitFiled) {
        ShowMessageBox(QStringLiteral("This visit is filed already; nothing is sent again.\r\n\r\n"
                                      "The program ends now. Pending consults not resolved with the note "
                                      "stay open on the server."),
                       QStringLiteral("Visit Filed"), kMbInformation);
        close();
        return;
    }
    FCompleting = true;
    FRun.CosignMode = 0;
    const bool noFile = FExit->VisitKindChoice().NoFile;
    bool saved = false;
    if (CompletionChecks()) {
        const TSaveOutcome outcome = SaveVisit(FRun.SaveMode, noFile);
        saved = outcome == TSaveOutcome::Saved ||
                (outcome == TSaveOutcome::ConnectionLost && ReconnectAndSave(FRun.SaveMode, noFile));
    }
    FCompleting = false;
    if (!saved || !Connected())
        return;
    ForgetKeptVisit();
    // Pending consults a start note may resolve keep the window open for their choice.
    if (ConsultsPending()) {
        FVisitFiled = true;
        ShowVisitFiled();
        return;
    }
    // The closing steps do not run: the note is filed and the server ends the session's lock.
    FClosed = true;
    RequestTermination();
}

void TfrmTavrel::ShowVisitFiled() {
    const bool choosing = FExit->ConsultPanel()->isVisible();
    ShowMessageBox(QStringLiteral("The visit is filed: the record, the flowsheet entry") +
                       (FRun.NoteFiled ? QStringLiteral(" and the progress note") : QString()) +
                       QStringLiteral(" are saved.\r\n\r\nLeft: the pending consult(s) of this patient. ") +
                       (choosing ? QStringLiteral("Choose the consult to resolve with the note and press OK, "
                                                  "or press Cancel to leave them open.")
                                 : QStringLiteral("They stay open on the server; close the window to end.")),
                   QStringLiteral("Visit Filed"), kMbInformation);
}

bool TfrmTavrel::ReconnectAndSave(const QString& saveMode, bool noFile) {
    for (;;) {
        const QString question = QStringLiteral(
            "The connection to the server was lost while the visit was being saved.\r\n\r\n"
            "Everything you typed is still in the window. Retry connects again (sign on "
            "when asked) and saves the visit; what was saved already is not stored twice.\r\n\r\n"
            "Cancel ends the program. What you typed for this patient is kept on this "
            "computer and offered when the program next starts for the patient.");
        if (ShowMessageBox(question, QStringLiteral("Connection Lost"), kMbWarning | 5) != mbRetry)
            break;
        if (!ReconnectBroker()) {
            const TTelvar* broker = SharedBroker();
            ShowMessageBox(QStringLiteral("The server could not be reached.\r\n\r\n") +
                               (broker ? broker->TelvarError() : QString()),
                           QStringLiteral("Connection Lost"), kMbError);
            continue;
        }
        switch (SaveVisit(saveMode, noFile)) {
        case TSaveOutcome::Saved:
            return true;
        case TSaveOutcome::ConnectionLost:
            continue;
        case TSaveOutcome::Stopped:
        case TSaveOutcome::Failed:
            return false;
        }
    }
    KeepTypedVisit();
    ShowMessageBox(QString::fromLatin1(kLostConnectionText), QString::fromLatin1(kLostConnectionCaption),
                   kMbError);
    FClosed = true;
    RequestTermination();
    return false;
}

// Steps 1 to 9: every check that can stop the completion before anything is sent.
bool TfrmTavrel::CompletionChecks() {
    const QDate today = Today();
    const bool tempSave = FRun.SaveMode == u"TEMPSAVE";
    const bool discharged = FUp->Discharged();
    const QDate nextDraw = FExit->NextDrawDate();

    if (nextDraw < today && !tempSave && !discharged) {
        if (FHeader->LastInrDate().isEmpty() || FRun.VisitTimingCode == completion::kMissedAppointment)
            FRun.VisitTimingCode =
                ShowMessageBox(QStringLiteral("Record as missed appointment?"),
                               QStringLiteral("Possible No Show"), kMbQuestionYesNo) == mbYes
                    ? completion::kMissedAppointment
                    : 0;
        ShowMessageBox(
            QStringLiteral("The next lab draw date of ") + DisplayDateText(nextDraw) +
                QStringLiteral(" is NOT a future date.\r\nPlease adjust it to complete the update."),
            QStringLiteral("Invalid Date"), kMbWarning);
        return false;
    }
    // A discharged patient has no next draw (its group is hidden): an unchanged date asks nothing.
    if (!tempSave && !discharged && FRun.ScheduledDrawDate.isValid() &&
        nextDraw == FRun.ScheduledDrawDate.date() &&
        ShowMessageBox(
            QStringLiteral("The next lab draw date of ") + DisplayDateText(nextDraw) +
                QStringLiteral(" has not been changed.\r\nIf it is incorrect, click NO and change the "
                               "date\r\nbefore completing the visit."),
            QStringLiteral("Draw Date Not Changed"), kMbQuestionYesNo) != mbYes)
        return false;
    if (tempSave && nextDraw > today) {
        FExit->ShowNextDraw(today);
        ShowMessageBox(QStringLiteral("Next appointment date is set to TODAY on a temporary save."),
                       QStringLiteral("Next Appointment Date"), kMbWarning);
    }
    if (FInfo->Comments().isEmpty() &&
        ShowMessageBox(
            QStringLiteral("There are no comments listed.  Do you want to file remaining flowsheet data?"),
            QStringLiteral("No Comments Listed"), kMbQuestionYesNo) != mbYes)
        return false;
    FRun.VisitTimingCode = completion::VisitTimingCode(
        FRun.ScheduledDrawDate.date(), ShortDateValue(FHeader->LastInrDate()), FRun.VisitTimingCode);
    if (FHeader->ClinicText().isEmpty()) {
        ShowMessageBox(QStringLiteral("Must indicate the Clinic which is following this patient."),
                       QStringLiteral("No Clinic Selected"), kMbWarning);
        SelectPage(FDem, false);
        FHeader->FocusClinic();
        return false;
    }
    const bool noFile = FExit->VisitKindChoice().NoFile;
    if (FExit->DiagnosisCode().isEmpty() && !noFile) {
        const QString system = FICD10Active ? QStringLiteral("ICD-10-CM") : QStringLiteral("ICD-9-CM");
        ShowMessageBox(QStringLiteral("Please choose a valid ") + system +
                           QStringLiteral(" indication before proceeding"),
                       QStringLiteral("Incomplete Encounter Information"), kMbWarning);
        FHeader->FocusIndication();
        return false;
    }
    SetVisitTypeCode();
    if (FRun.VisitTypeCode.isEmpty() && !noFile) {
        ShowMessageBox(QStringLiteral("Please complete VQE Data before proceeding"),
                       QStringLiteral("Incomplete Encounter Information"), kMbWarning);
        return false;
    }
    if (FRun.EncounterLocation.isEmpty())
        SetEClinic();
    return true;
}

// Steps 10 to 14. After a failure the window shows what it showed before: a refused save has
// been told to the user; a lost connection is left to the caller, which offers to reconnect.
TfrmTavrel::TSaveOutcome TfrmTavrel::SaveVisit(const QString& saveMode, bool noFile) {
    const bool save = saveMode == u"SAVE";
    const bool discharged = FUp->Discharged();
    const bool orders = save && (FExit->InrOrderChecked() || (FExit->CbcOrderChecked() && !discharged));

    TSaveProgress progress;
    if (orders)
        progress.Plan(kPartOrders);
    if (!noFile)
        progress.Plan(kPartEncounter);
    progress.Plan(kPartRecord);
    progress.Plan(kPartEntry);
    if (!FRun.NoteId.isEmpty())
        progress.Plan(kPartNote);

    // What the record save changes in the window, put back when the save fails so that a second
    // try starts from what the user sees.
    const QStringList comments = FInfo->Comments();
    const QString headerInr = FHeader->LastInrValue();
    const QString headerInrDate = FHeader->LastInrDate();
    const QString entryDate = FRun.EntryDate;
    const auto putBack = [&] {
        FInfo->SetComments(comments);
        FHeader->ShowLastInr(headerInr, headerInrDate);
        FRun.EntryDate = entryDate;
        FSaveInterrupted = true;
    };
    // A lost connection comes back here as a failure rather than ending the program at once.
    const TLostConnectionRaised raised;

    try {
        // After a failed save the record lock may have gone with it (released by the unlock
        // tool or a server restart): it is taken again, or the user learns who holds it.
        if (FSaveInterrupted && !FRun.NewPatient) {
            const QString lock =
                CallLine(QStringLiteral("KDTV1 LOCK"), {FRun.PatientId + u'^' + FRun.UserId});
            if (PieceOf(lock, u'^', 1) == u"0") {
                ShowMessageBox(SaveFailedText(QStringLiteral("The record of this patient is ") +
                                                  PieceOf(lock, u'^', 2) + u'.',
                                              progress),
                               QStringLiteral("Visit Not Saved"), kMbError);
                return TSaveOutcome::Failed;
            }
            FLocked = true;
        }

        if (orders) {
            FRun.CosignMode = 2;
            if (CheckCosignature() == u"0") {
                if (FExit->InrOrderChecked())
                    OrderLab(FRun.PatientId, FRun.UserId, QStringLiteral("INR"));
                if (FExit->CbcOrderChecked())
                    OrderLab(FRun.PatientId, FRun.UserId, QStringLiteral("CBC"));
            }
            RequireConnection();
            progress.Done(kPartOrders);
        }

        if (!noFile) {
            TfrmVQE& conditions = VQEDialog();
            conditions.SetScreenReaderActive(StartupHooks().ScreenReaderActive &&
                                             StartupHooks().ScreenReaderActive());
            conditions.Initialize(FRun.PatientId, FRun.VisitDateTime, FRun.EncounterLocation);
            if (conditions.AskAny() && !AskVisitConditions(conditions))
                return TSaveOutcome::Stopped;
            const QString indication = FHeader->IndicationText();
            const QString visit = completion::VisitString({FRun.CosignerId, FRun.UserId, FSite.EncounterCode,
                                                           FRun.VisitTypeCode, FExit->DiagnosisCode(),
                                                           conditions.GetSCString()});
            CallLines(QStringLiteral("KDTVX VQESET"),
                      {FRun.PatientId, visit, FRun.EncounterLocation, FRun.VisitDateTime, FRun.VisitCategory,
                       indication, FSite.AutoPrimaryIndicationCode + u'^' + FSite.AutoPrimaryIndicationText,
                       FSite.AutoSecondaryIndicationCode + u'^' + FSite.AutoSecondaryIndicationText});
            RequireConnection();
            progress.Done(kPartEncounter);
        }

        const QDate nextDraw = FExit->NextDrawDate();
        if (save && !FRun.NewPatient && (nextDraw > Today() || discharged)) {
            // The appointments after today give way to the one this visit schedules; a failure
            // here is shown and the save goes on.
            try {
                ClearFutureAppointments(FRun.PatientId, FRun.DischargeClinicName);
            } catch (const EBrokerError& error) {
                if (!Connected())
                    throw;
                ShowCallFailure(error, QStringLiteral("Discharge Not Recorded"));
            }
        }

        if (FRun.EncounterLocation.isEmpty())
            FRun.EncounterLocation = FSite.NoCreditLocation;
        if (FRun.NewPatient)
            CallLines(QStringLiteral("KDTV1 PTENTER"), {FRun.PatientId});
        RequireConnection();
        {
            // The record top and the entry go on the broker directly, past the call layer's cursor.
            const TBusyCursor busy;
            AddTop();
        }
        progress.Done(kPartRecord);

        const TOutsideLabValues lab = FInfo->OutsideLab();
        const completion::TOutsideLab outside{lab.Location, lab.Phone, lab.Fax};
        QString labLocation;
        if (!FRun.HistoricalEntry) {
            // Without an INR the entry keeps the visit date; the header shows no date without a
            // value (a new patient's header would read "Last INR:" and a date alone).
            if (!FHeader->LastInrValue().isEmpty())
                FRun.EntryDate = FHeader->LastInrDate();
            labLocation = completion::LabLocation(FRun.OutsideLabEntered, outside);
        } else {
            labLocation = completion::LabLocation(true, outside);
            FRun.EntryDate = ShortDateText(lab.DrawDate);
            FHeader->ShowLastInr(lab.Inr, FHeader->LastInrDate());
        }

        const bool missed = FRun.VisitTimingCode == completion::kMissedAppointment;
        if (missed && !FRun.ClearedInrDate.isEmpty())
            FRun.EntryDate = FRun.ClearedInrDate;
        completion::TCommentLineValues line;
        line.DischargedFromClinic = discharged;
        line.TempSave = !save;
        line.ComplexPatient = FRun.ComplexityLevel == kComplexLevel;
        line.MissedAppointment = missed;
        // The comment line is read by people: the workstation's date form.
        line.NextDrawText = DisplayServerDate(FRun.NextDrawText);
        if (FExit->NextDayCallback())
            line.CallbackDate = DisplayDateText(FExit->NextDrawDate().addDays(1));
        line.UserCommentName = FRun.UserCommentName;
        FInfo->AppendComment(completion::CommentLine(line));

        completion::TEntryLineValues entry;
        entry.EntryDate = FRun.EntryDate;
        entry.InrValue = FHeader->LastInrValue();
        // A discharge without an INR of its own repeats none the flowsheet holds already (the
        // discharge on the day of a visit): its entry carries the discharge alone.
        if (discharged && !FRun.OutsideLabEntered && !FRun.HistoricalEntry) {
            QList<QPair<QDate, QString>> filed;
            for (const TFlowsheetEntry& row : FFlow->Record().Entries)
                filed << qMakePair(ParseDisplayDate(row.DateText()), row.Inr());
            if (completion::InrFiledAlready(entry.InrValue, ShortDateValue(FHeader->LastInrDate()), filed))
                entry.InrValue.clear();
        }
        entry.LabLocation = labLocation;
        entry.PillStrength = FRun.PillStrength;
        entry.RecordWeeklyTotal = FInfo->RecordTotalWeeklyDose();
        entry.WeeklyTotal = FInfo->TotalMilligrams();
        const TDayTexts milligrams = FInfo->Milligrams();
        entry.DailyMg = QStringList(milligrams.begin(), milligrams.end());
        entry.PatientNotice = FInfo->PatientNotice();
        entry.VisitDateTime = FRun.VisitDateTime;
        entry.UserId = FRun.UserId;
        entry.IndicationText = FHeader->IndicationText();
        entry.GoalText = FHeader->Goal();
        entry.VisitTimingCode = FRun.VisitTimingCode;

        completion::TDrawLineValues draw;
        draw.NoDrawDays = FRun.NoDrawDays;
        draw.ClinicId = FRun.ClinicId;
        if (!lab.Hct.isEmpty())
            draw.Hct = completion::THctEntry{lab.Hct, ShortDateText(lab.DrawDate), lab.Location};

        completion::TCompTestValues list;
        list.PatientId = FRun.PatientId;
        list.EntryLine = completion::EntryLine(entry);
        list.SaveMode = saveMode;
        list.DrawLine = completion::DrawLine(draw);
        list.ComplicationField = completion::ComplicationField(
            FInfo->ComplicationCode(), ShortDateText(FInfo->ComplicationDate()), FInfo->ComplicationsText());
        list.Comments = FInfo->Comments();
        list.PatientInstructions = FRun.PatientInstructions;
        SendVisitSave(completion::CompTestList(list));
        progress.Done(kPartEntry);

        // A note signed by an earlier try is not signed again.
        if (!FRun.NoteId.isEmpty() && !FRun.NoteFiled) {
            FileProgressNote();
            RequireConnection();
            progress.Done(kPartNote);
        }
    } catch (const std::exception& error) {
        putBack();
        if (!Connected())
            return TSaveOutcome::ConnectionLost;
        ShowMessageBox(SaveFailedText(FailureSentence(error), progress), QStringLiteral("Visit Not Saved"),
                       kMbError);
        return TSaveOutcome::Failed;
    }
    FSaveInterrupted = false;
    return TSaveOutcome::Saved;
}

// "KDTV1 COMPTEST" carries one list whose subscripts are the entries' numbers from 0, so it is
// loaded on the broker directly.
void TfrmTavrel::SendVisitSave(const QStringList& items) {
    const TBusyCursor busy;
    TTelvar& broker = EnsureSharedBroker();
    broker.SetClearParameters(true);
    broker.SetRemoteProcedure(QStringLiteral("KDTV1 COMPTEST"));
    TParamRecord& list = broker.Param()[0];
    list.PType = TParamType::list;
    for (qsizetype i = 0; i < items.size(); ++i)
        list.Mult.Set(QString::number(i), items[i]);
    broker.Call();
}

void TfrmTavrel::btnFileCClick() {
    if (FClosed)
        return;
    const int code = FInfo->ComplicationCode();
    if (code <= 0) {
        ShowMessageBox(QStringLiteral("Nothing to file."), QStringLiteral("No Changes Made"), kMbInformation);
        return;
    }
    if (ShowMessageBox(QStringLiteral("This will file JUST the complications report and exit.\r\n"
                                      "No other information will be saved."),
                       QStringLiteral("File Complications Only"), kMbInfoOkCancel) == mbCancel)
        return;
    const QString report = completion::ComplicationReport(FInfo->ComplicationsText(),
                                                          DisplayDateText(Today()), FRun.UserCommentName);
    try {
        CallLines(QStringLiteral("KDTV3 COMPENT"), {FRun.PatientId, FRun.UserId, QString::number(code),
                                                    report, ShortDateText(FInfo->ComplicationDate())});
    } catch (const std::exception& error) {
        if (!Connected())
            return;
        ShowMessageBox(QStringLiteral("The complication report was not filed; nothing was saved.\r\n\r\n") +
                           FailureSentence(error) +
                           QStringLiteral("\r\n\r\nEverything you entered is still in the window. Press "
                                          "\"File complication and EXIT\" again to try once more."),
                       QStringLiteral("Complication Not Filed"), kMbError);
        return;
    }
    if (!Connected())
        return;
    try {
        CallLines(QStringLiteral("KDTV1 UNLOCK"), {FRun.PatientId});
    } catch (const std::exception&) {
        // The report is filed; the server releases the lock with the session in any case.
    }
    // The user chose to file the complications alone: a visit kept from an earlier run goes too.
    ForgetKeptVisit();
    FClosed = true;
    RequestTermination();
}
