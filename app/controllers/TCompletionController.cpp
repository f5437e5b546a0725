// A save the server refuses, or one that fails part-way, never ends the program: the user reads
// what was saved and what was not, and the next press tries again. The server recognises a
// repeat of the same visit's save, so nothing is stored twice.
#include "app/controllers/TCompletionController.h"

#include "app/logic/completion/CommentLine.h"
#include "app/logic/completion/CompTestList.h"
#include "app/logic/completion/ComplicationField.h"
#include "app/logic/completion/ComplicationReport.h"
#include "app/logic/completion/DrawLine.h"
#include "app/logic/completion/EntryLine.h"
#include "app/logic/completion/FiledInr.h"
#include "app/logic/completion/VisitString.h"
#include "app/logic/completion/VisitTiming.h"
#include "base/DateTexts.h"
#include "base/MessageBox.h"
#include "base/Pieces.h"
#include "broker/wire/BrokerError.h"
#include "foundation/remote/CallFailure.h"
#include "foundation/remote/RemoteCall.h"

#include <exception>
#include <utility>

namespace {

inline constexpr int kComplexLevel = 1;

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

// The comments as the memo holds them once the visit's line is added below them.
QStringList WithCommentLine(const QStringList& comments, QString line) {
    line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QString current = comments.join(u'\n');
    const QString text = current.isEmpty() ? line : current + u'\n' + line;
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

// The flowsheet entry of the visit and what the window shows once it is saved.
struct TEntry {
    QStringList Items;
    QStringList Comments;
    QString EntryDate;
    std::optional<QString> LastInrShown;
};

TEntry BuildEntry(const TCompletionInput& in, const TCompletionCalls::TRecordTopSaved& top) {
    const bool save = in.Run.SaveMode == u"SAVE";
    TEntry result;
    result.EntryDate = in.Run.EntryDate;
    QString inr = in.LastInrValue;

    const TOutsideLabValues& lab = in.Info.OutsideLab;
    const completion::TOutsideLab outside{lab.Location, lab.Phone, lab.Fax};
    QString labLocation;
    if (!in.Run.HistoricalEntry) {
        // Without an INR the entry keeps the visit date; the header shows no date without a
        // value (a new patient's header would read "Last INR:" and a date alone).
        if (!in.LastInrValue.isEmpty())
            result.EntryDate = in.LastInrDate;
        labLocation = completion::LabLocation(in.Run.OutsideLabEntered, outside);
    } else {
        labLocation = completion::LabLocation(true, outside);
        result.EntryDate = ShortDateText(lab.DrawDate);
        inr = lab.Inr;
        result.LastInrShown = lab.Inr;
    }

    const bool missed = in.Run.VisitTimingCode == completion::kMissedAppointment;
    if (missed && !in.Run.ClearedInrDate.isEmpty())
        result.EntryDate = in.Run.ClearedInrDate;
    completion::TCommentLineValues line;
    line.DischargedFromClinic = in.Discharged;
    line.TempSave = !save;
    line.ComplexPatient = top.ComplexityLevel == kComplexLevel;
    line.MissedAppointment = missed;
    // The comment line is read by people: the workstation's date form.
    line.NextDrawText = DisplayServerDate(top.NextDrawText);
    if (in.Exit.NextDayCallback)
        line.CallbackDate = DisplayDateText(in.Exit.NextDrawDate.addDays(1));
    line.UserCommentName = in.Run.UserCommentName;
    result.Comments = WithCommentLine(in.Info.Comments, completion::CommentLine(line));

    completion::TEntryLineValues entry;
    entry.EntryDate = result.EntryDate;
    entry.InrValue = inr;
    // A discharge without an INR of its own repeats none the flowsheet holds already (the
    // discharge on the day of a visit): its entry carries the discharge alone.
    if (in.Discharged && !in.Run.OutsideLabEntered && !in.Run.HistoricalEntry &&
        completion::InrFiledAlready(entry.InrValue, ShortDateValue(in.LastInrDate), in.FiledInrs))
        entry.InrValue.clear();
    entry.LabLocation = labLocation;
    entry.PillStrength = in.Run.PillStrength;
    entry.RecordWeeklyTotal = in.Info.RecordWeeklyTotal;
    entry.WeeklyTotal = in.Info.WeeklyTotal;
    entry.DailyMg = QStringList(in.Info.Milligrams.begin(), in.Info.Milligrams.end());
    entry.PatientNotice = in.Info.PatientNotice;
    entry.VisitDateTime = in.Run.VisitDateTime;
    entry.UserId = in.Run.UserId;
    entry.IndicationText = in.IndicationText;
    entry.GoalText = in.Goal;
    entry.VisitTimingCode = in.Run.VisitTimingCode;

    completion::TDrawLineValues draw;
    draw.NoDrawDays = in.Run.NoDrawDays;
    draw.ClinicId = in.Run.ClinicId;
    if (!lab.Hct.isEmpty())
        draw.Hct = completion::THctEntry{lab.Hct, ShortDateText(lab.DrawDate), lab.Location};

    completion::TCompTestValues list;
    list.PatientId = in.Run.PatientId;
    list.EntryLine = completion::EntryLine(entry);
    list.SaveMode = in.Run.SaveMode;
    list.DrawLine = completion::DrawLine(draw);
    list.ComplicationField = completion::ComplicationField(
        in.Info.ComplicationCode, ShortDateText(in.Info.ComplicationDate), in.Info.ComplicationsText);
    list.Comments = result.Comments;
    list.PatientInstructions = in.Run.PatientInstructions;
    result.Items = completion::CompTestList(list);
    return result;
}

TSaveProgress PlannedParts(bool orders, bool noFile, bool note) {
    TSaveProgress progress;
    if (orders)
        progress.Plan(kPartOrders);
    if (!noFile)
        progress.Plan(kPartEncounter);
    progress.Plan(kPartRecord);
    progress.Plan(kPartEntry);
    if (note)
        progress.Plan(kPartNote);
    return progress;
}

// After a failed save the record lock may have gone with it (released by the unlock tool or a
// server restart): it is taken again, or the user learns who holds it.
bool RetakeLock(const TCompletionCalls& calls, const TCompletionInput& in, const TSaveProgress& progress) {
    const QString lock =
        calls.Call(QStringLiteral("KDTV1 LOCK"), {in.Run.PatientId + u'^' + in.Run.UserId}).value(0);
    if (PieceOf(lock, u'^', 1) != u"0")
        return true;
    ShowMessageBox(
        SaveFailedText(QStringLiteral("The record of this patient is ") + PieceOf(lock, u'^', 2) + u'.',
                       progress),
        QStringLiteral("Visit Not Saved"), kMbError);
    return false;
}

// The literals of "KDTVX VQESET".
QStringList EncounterArguments(const TCompletionInput& in, const QString& cosigner, const QString& location,
                               const QString& conditions) {
    const QString visit = completion::VisitString({cosigner, in.Run.UserId, in.Site.EncounterCode,
                                                   in.Run.VisitTypeCode, in.Exit.DiagnosisCode, conditions});
    return {in.Run.PatientId,
            visit,
            location,
            in.Run.VisitDateTime,
            in.Run.VisitCategory,
            in.IndicationText,
            in.Site.AutoPrimaryIndicationCode + u'^' + in.Site.AutoPrimaryIndicationText,
            in.Site.AutoSecondaryIndicationCode + u'^' + in.Site.AutoSecondaryIndicationText};
}

// The appointments after today give way to the one this visit schedules; a failure here is
// shown and the save goes on (a lost connection does not).
void ClearLaterAppointments(const TCompletionCalls& calls, const TCompletionInput& in) {
    try {
        calls.ClearFutureAppointments(in.Run.PatientId, in.Run.DischargeClinicName);
    } catch (const EBrokerError& error) {
        if (!calls.Connected())
            throw;
        ShowCallFailure(error, QStringLiteral("Discharge Not Recorded"));
    }
}

} // namespace

completion::TVisitTypeCodes VisitTypeCodesOf(const SiteParameters& site) {
    return {site.PhoneSimpleCode,      site.PhoneComplexCode,     site.InitialOfficeCode,
            site.SubsequentOfficeCode, site.OrientationClassCode, site.LetterVisitCode};
}

completion::TEncounterLocations EncounterLocationsOf(const SiteParameters& site) {
    return {site.FaceToFaceLocation, site.PhoneLocation, site.NoCreditLocation};
}

TCompletionController::TCompletionController(TCompletionCalls calls) : FCalls(std::move(calls)) {}

TCompletionCheck TCompletionController::Check(const TCompletionInput& in, const QDate& today) const {
    TCompletionCheck check;
    check.VisitTimingCode = in.Run.VisitTimingCode;
    check.VisitTypeCode = in.Run.VisitTypeCode;
    check.VisitCategory = in.Run.VisitCategory;
    check.EncounterLocation = in.Run.EncounterLocation;
    const bool tempSave = in.Run.SaveMode == u"TEMPSAVE";
    const QDate nextDraw = in.Exit.NextDrawDate;

    if (nextDraw < today && !tempSave && !in.Discharged) {
        if (in.LastInrDate.isEmpty() || in.Run.VisitTimingCode == completion::kMissedAppointment)
            check.VisitTimingCode =
                ShowMessageBox(QStringLiteral("Record as missed appointment?"),
                               QStringLiteral("Possible No Show"), kMbQuestionYesNo) == mbYes
                    ? completion::kMissedAppointment
                    : 0;
        ShowMessageBox(
            QStringLiteral("The next lab draw date of ") + DisplayDateText(nextDraw) +
                QStringLiteral(" is NOT a future date.\r\nPlease adjust it to complete the update."),
            QStringLiteral("Invalid Date"), kMbWarning);
        return check;
    }
    // A discharged patient has no next draw (its group is hidden): an unchanged date asks nothing.
    if (!tempSave && !in.Discharged && in.Run.ScheduledDrawDate.isValid() &&
        nextDraw == in.Run.ScheduledDrawDate.date() &&
        ShowMessageBox(
            QStringLiteral("The next lab draw date of ") + DisplayDateText(nextDraw) +
                QStringLiteral(" has not been changed.\r\nIf it is incorrect, click NO and change the "
                               "date\r\nbefore completing the visit."),
            QStringLiteral("Draw Date Not Changed"), kMbQuestionYesNo) != mbYes)
        return check;
    if (tempSave && nextDraw > today) {
        check.NextDrawShown = today;
        ShowMessageBox(QStringLiteral("Next appointment date is set to TODAY on a temporary save."),
                       QStringLiteral("Next Appointment Date"), kMbWarning);
    }
    if (in.Info.Comments.isEmpty() &&
        ShowMessageBox(
            QStringLiteral("There are no comments listed.  Do you want to file remaining flowsheet data?"),
            QStringLiteral("No Comments Listed"), kMbQuestionYesNo) != mbYes)
        return check;
    check.VisitTimingCode = completion::VisitTimingCode(
        in.Run.ScheduledDrawDate.date(), ShortDateValue(in.LastInrDate), check.VisitTimingCode);
    if (in.ClinicText.isEmpty()) {
        ShowMessageBox(QStringLiteral("Must indicate the Clinic which is following this patient."),
                       QStringLiteral("No Clinic Selected"), kMbWarning);
        check.Focus = TCompletionCheck::TFocus::Clinic;
        return check;
    }
    const bool noFile = in.Exit.VisitKind.NoFile;
    if (in.Exit.DiagnosisCode.isEmpty() && !noFile) {
        const QString system = in.ICD10Active ? QStringLiteral("ICD-10-CM") : QStringLiteral("ICD-9-CM");
        ShowMessageBox(QStringLiteral("Please choose a valid ") + system +
                           QStringLiteral(" indication before proceeding"),
                       QStringLiteral("Incomplete Encounter Information"), kMbWarning);
        check.Focus = TCompletionCheck::TFocus::Indication;
        return check;
    }
    const completion::TVisitType type =
        completion::SetVisitTypeCode(in.Exit.VisitKind, VisitTypeCodesOf(in.Site), check.VisitCategory);
    check.VisitTypeCode = type.Code;
    check.VisitCategory = type.Category;
    if (check.VisitTypeCode.isEmpty() && !noFile) {
        ShowMessageBox(QStringLiteral("Please complete VQE Data before proceeding"),
                       QStringLiteral("Incomplete Encounter Information"), kMbWarning);
        return check;
    }
    if (check.EncounterLocation.isEmpty()) {
        const completion::TEncounterPlace place =
            completion::SetEClinic(in.Exit.VisitKind, EncounterLocationsOf(in.Site));
        check.EncounterLocation = place.Location;
        check.VisitCategory = place.Category;
    }
    check.Passed = true;
    return check;
}

TCompletionResult TCompletionController::Save(const TCompletionInput& in, const QDate& today) const {
    using TOutcome = TCompletionResult::TOutcome;
    const bool save = in.Run.SaveMode == u"SAVE";
    const bool noFile = in.Exit.VisitKind.NoFile;
    const bool orders = save && (in.Exit.InrOrder || (in.Exit.CbcOrder && !in.Discharged));

    TCompletionResult result;
    QString& encounterLocation = result.EncounterLocation;
    encounterLocation = in.Run.EncounterLocation;
    TSaveProgress progress = PlannedParts(orders, noFile, !in.Run.NoteId.isEmpty());

    // A call that lost the connection may have been answered quietly: the save cannot go on.
    const auto requireConnection = [this] {
        if (!FCalls.Connected())
            throw EBrokerError("The connection to the server is lost.", "connection lost", 0, "");
    };
    // A lost connection comes back here as a failure rather than ending the program at once.
    const TLostConnectionRaised raised;

    try {
        if (in.Relock && !in.Run.NewPatient) {
            if (!RetakeLock(FCalls, in, progress))
                return result;
            result.Relocked = true;
        }

        QString cosigner = in.Run.CosignerId;
        if (orders) {
            cosigner = FCalls.PlaceOrders(in.Exit.InrOrder, in.Exit.CbcOrder);
            requireConnection();
            progress.Done(kPartOrders);
        }

        if (!noFile) {
            const std::optional<QString> conditions = FCalls.AskConditions(encounterLocation);
            if (!conditions) {
                result.Outcome = TOutcome::Stopped;
                return result;
            }
            FCalls.Call(QStringLiteral("KDTVX VQESET"),
                        EncounterArguments(in, cosigner, encounterLocation, *conditions));
            requireConnection();
            progress.Done(kPartEncounter);
        }

        if (save && !in.Run.NewPatient && (in.Exit.NextDrawDate > today || in.Discharged))
            ClearLaterAppointments(FCalls, in);

        if (encounterLocation.isEmpty())
            encounterLocation = in.Site.NoCreditLocation;
        if (in.Run.NewPatient)
            FCalls.Call(QStringLiteral("KDTV1 PTENTER"), {in.Run.PatientId});
        requireConnection();
        const TCompletionCalls::TRecordTopSaved top = FCalls.SaveRecordTop();
        progress.Done(kPartRecord);

        const TEntry entry = BuildEntry(in, top);
        result.EntryItems = entry.Items;
        FCalls.SendList(QStringLiteral("KDTV1 COMPTEST"), entry.Items);
        progress.Done(kPartEntry);

        // A note signed by an earlier try is not signed again.
        if (!in.Run.NoteId.isEmpty() && !in.Run.NoteFiled) {
            FCalls.FileNote();
            requireConnection();
            progress.Done(kPartNote);
        }
        result.Outcome = TOutcome::Saved;
        result.Comments = entry.Comments;
        result.LastInrShown = entry.LastInrShown;
        result.EntryDate = entry.EntryDate;
    } catch (const std::exception& error) {
        // A lost connection is left to the caller, which offers to connect again.
        result.Outcome = FCalls.Connected() ? TOutcome::Failed : TOutcome::ConnectionLost;
        if (result.Outcome == TOutcome::Failed)
            ShowMessageBox(SaveFailedText(FailureSentence(error), progress),
                           QStringLiteral("Visit Not Saved"), kMbError);
    }
    return result;
}

bool TCompletionController::FileComplications(const TCompletionInput& in, const QDate& today) const {
    const int code = in.Info.ComplicationCode;
    if (code <= 0) {
        ShowMessageBox(QStringLiteral("Nothing to file."), QStringLiteral("No Changes Made"), kMbInformation);
        return false;
    }
    if (ShowMessageBox(QStringLiteral("This will file JUST the complications report and exit.\r\n"
                                      "No other information will be saved."),
                       QStringLiteral("File Complications Only"), kMbInfoOkCancel) == mbCancel)
        return false;
    const QString report = completion::ComplicationReport(in.Info.ComplicationsText, DisplayDateText(today),
                                                          in.Run.UserCommentName);
    try {
        FCalls.Call(QStringLiteral("KDTV3 COMPENT"), {in.Run.PatientId, in.Run.UserId, QString::number(code),
                                                      report, ShortDateText(in.Info.ComplicationDate)});
    } catch (const std::exception& error) {
        // A lost connection has been told already and ends the program.
        if (!FCalls.Connected())
            return false;
        ShowMessageBox(QStringLiteral("The complication report was not filed; nothing was saved.\r\n\r\n") +
                           FailureSentence(error) +
                           QStringLiteral("\r\n\r\nEverything you entered is still in the window. Press "
                                          "\"File complication and EXIT\" again to try once more."),
                       QStringLiteral("Complication Not Filed"), kMbError);
        return false;
    }
    if (!FCalls.Connected())
        return false;
    try {
        FCalls.Call(QStringLiteral("KDTV1 UNLOCK"), {in.Run.PatientId});
    } catch (const std::exception&) {
        // The report is filed; the server releases the lock with the session in any case.
    }
    return true;
}

bool TCompletionController::ConfirmRecordSave() const {
    return ShowMessageBox(
               QStringLiteral("This will update heading information in the file and exit the program. "
                              "No flow sheet entry will be made. OK?"),
               QStringLiteral("Update Preferences & Exit"), kMbQuestionYesNo) == mbYes;
}

TCompletionController::TRecordSave TCompletionController::SaveRecord(const TCompletionInput& in) const {
    TRecordSave result;
    try {
        // A patient not yet enrolled has no record the server would take the record top into:
        // the patient is enrolled first, with the call completion makes.
        if (in.Run.NewPatient) {
            FCalls.Call(QStringLiteral("KDTV1 PTENTER"), {in.Run.PatientId});
            result.Enrolled = true;
        }
        FCalls.SaveRecordTop();
    } catch (const std::exception& error) {
        // Nothing was saved: the program stays open so nothing typed is lost.
        ShowCallFailure(error, QStringLiteral("Record Not Saved"));
        return result;
    }
    result.Saved = true;
    if (in.Discharged) {
        try {
            FCalls.ClearFutureAppointments(in.Run.PatientId, in.Run.DischargeClinicName);
        } catch (const std::exception& error) {
            ShowCallFailure(error, QStringLiteral("Discharge Not Recorded"));
        }
    }
    return result;
}
