// The patient header and the record top: how the start-up replies fill the window, and
// the preferences "Apply" that the loaded record runs.
#include "app/TfrmTavrel.h"

#include "app/dialogs/TBridgeCommentDlg.h"
#include "app/flowsheet/FlowsheetPage.h"
#include "app/logic/CommandLine.h"
#include "app/logic/HeaderText.h"
#include "app/logic/PieceText.h"
#include "app/logic/RecordTop.h"
#include "app/pages/DemographicsPage.h"
#include "app/pages/EnterInfoPage.h"
#include "app/pages/ExitPage.h"
#include "app/pages/HeaderPanel.h"
#include "app/pages/PageKit.h"
#include "app/pages/PreferencesPage.h"
#include "base/Clock.h"
#include "base/MessageBox.h"
#include "foundation/controls/KDComboBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimeEdit>

using namespace app;

namespace {

// The time of day of a record-top date-time text ("12/20/2019@14:30", "12/20/2019 2:30 PM").
QTime TimeOfDateTimeText(const QString& text) {
    QString time = text.section(u'@', 1);
    if (time.isEmpty())
        time = text.section(u' ', 1);
    time = time.trimmed();
    for (const QString& format :
         {QStringLiteral("H:mm"), QStringLiteral("h:mm AP"), QStringLiteral("h:mm ap"),
          QStringLiteral("H:mm:ss"), QStringLiteral("h:mm:ss AP")}) {
        const QTime value = QTime::fromString(time, format);
        if (value.isValid())
            return value;
    }
    return {};
}

// Radio buttons of one group can only be all cleared with their exclusivity lifted.
void ClearRadios(std::initializer_list<QRadioButton*> buttons) {
    for (QRadioButton* button : buttons) {
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(true);
    }
}

} // namespace

void TfrmTavrel::LoadPatientHeader(const QString& reply) {
    FRun.PatientName = Pc(reply, 2);
    FHeader->lblPtName->setText(FRun.PatientName + u' ');
    FRun.PatientSex = Pc(reply, 3);
    FHeader->lblSSN->setText(FormatSsn(Pc(reply, 6)));
    FRun.EntryDate = EntryDateFrom(Pc(reply, 7));
    FRun.ClinicId = Pc(reply, 8);
    FRun.InitialClinicId = FRun.ClinicId;
    FRun.TimeoutSeconds = WholeNumber(Pc(reply, 9), 300);
    FRun.VisitDateTime = Pc(reply, 10);
}

void TfrmTavrel::LoadHct(const QString& reply) {
    const HctBox box = HctBoxFrom(reply);
    FDem->gbxHCT->setTitle(box.Title);
    FDem->lblHCT->setText(box.Value);
    FDem->lblHCTDate->setText(box.Date);
    FRun.LastHctIsHgb = box.IsHgb;
}

void TfrmTavrel::LoadLastInr(const QStringList& reply) {
    const QString line = LineAt(reply, 0);
    FHeader->lblLastINR->setText(Pc(line, 1));
    FHeader->lblLastINRDate->setText(Pc(line, 3));
    FHeader->lblLastINRDate->setFocusPolicy(Pc(line, 3).isEmpty() ? Qt::NoFocus
                                                                  : FHeader->lblLastINRDate->focusPolicy());
}

void TfrmTavrel::LoadAddress(const QString& reply) {
    const AddressLines lines = AddressLinesFrom(reply);
    FDem->lblStreet1->setText(lines.Street1);
    FDem->lblStreet2->setText(lines.Street2);
    FDem->lblStreet3->setText(lines.Street3);
    FDem->lblCity->setText(lines.City);
    if (lines.BadAddress)
        ShowMessageBox(QStringLiteral("Patient has a 'Bad Address Indicator' flag.\r\n"
                                      "Please confirm his/her contact information and\r\n"
                                      "correct it if necessary."),
                       QStringLiteral("Bad Address Indicator"), kMbWarning);
    if (lines.Temporary)
        FDem->gbxContact->setTitle(QStringLiteral("TEMPORARY address:"));
}

void TfrmTavrel::LoadPhones(const QString& reply) {
    FDem->lblHomePhone->setText(HomePhoneText(reply));
    FDem->lblWorkPhone->setText(WorkPhoneText(reply));
}

bool TfrmTavrel::LoadRecordTop(const QStringList& reply) {
    const RecordTopLoad top = ReadRecordTop(reply);

    // Line 6: bridging. Ticked by the program, so no dialog opens.
    {
        const QSignalBlocker block(FUp->ckbBridge);
        FUp->ckbBridge->setChecked(top.BridgingEligible);
    }
    FRun.BridgingComments = top.BridgingComments;
    FUp->ckbBridgeView->setVisible(!top.BridgingComments.isEmpty());
    // The save sends the dialog's text: it must hold the loaded comments even when the
    // dialog is never opened, or saving the record would erase them.
    if (FBridgeDlg)
        FBridgeDlg->SetLines(top.BridgingComments);

    // Line 5: reminder text.
    FDem->memReminder->setPlainText(top.ReminderLines.join(u'\n'));
    FRun.ReminderMessage = top.ReminderJoined;

    // Line 4: the record top, piece by piece; an empty piece leaves its field alone.
    if (!top.Goal.isEmpty()) {
        const QSignalBlocker block(FHeader->cbxINRGoal);
        FHeader->cbxINRGoal->setCurrentText(top.Goal);
        FFlow->SetGoal(top.Goal);
    }
    if (!top.IndicationName.isEmpty() || !top.IndicationCode.isEmpty()) {
        FHeader->cbxIndic->SetTextAutoComplete(top.IndicationName);
        if (FExit->edtICD9->text().isEmpty())
            FExit->edtICD9->setText(top.IndicationCode);
    }
    if (!top.NextDraw.isEmpty()) {
        const QDate date = ShortDateValue(top.NextDraw);
        const QTime time = TimeOfDateTimeText(top.NextDraw);
        if (date.isValid()) {
            FRun.ScheduledDrawDate = QDateTime(date, time.isValid() ? time : QTime(0, 0));
            FExit->dtpNextApp->setDate(date);
        }
        if (FSite.AppointmentTimeEnabled() && time.isValid() && time != QTime(0, 0))
            FExit->dtpAppTime->setTime(time);
    }
    if (!top.StartDate.isEmpty())
        FUp->edtStart->setText(top.StartDate);
    if (!top.StopDate.isEmpty())
        ApplyStopDate(top.StopDate);
    if (!top.Duration.isEmpty())
        FUp->edtDuration->setText(top.Duration);
    if (top.SignedAgreement == u"Y")
        FUp->ckbAgree->setChecked(true);
    else if (top.SignedAgreement == u"N")
        FHeader->lblAgree->setText(QStringLiteral("NO signed agreement."));
    if (!top.OrientationDate.isEmpty())
        FUp->edtOrient->setText(top.OrientationDate);
    if (!top.Complexity.isEmpty())
        ApplyComplexity(WholeNumber(top.Complexity, 0));
    if (WholeNumber(top.MessagePermission, 0) == 2) {
        FUp->ckbMsgMachine->setChecked(true);
        ApplyPreferences();
    }
    if (WholeNumber(top.MorningMeds, 0) == 1) {
        FUp->ckbAMMeds->setChecked(true);
        ApplyPreferences();
    }
    if (!top.RecordStatus.isEmpty())
        FRun.RecordStatus = top.RecordStatus;
    if (!top.FeeBasis.isEmpty())
        FRun.FeeBasisKind = WholeNumber(top.FeeBasis, 0);
    (FRun.FeeBasisKind == 1   ? FInfo->rbFeePrimary
     : FRun.FeeBasisKind == 2 ? FInfo->rbFeeSecondary
                              : FInfo->rbFeeNo)
        ->setChecked(true);
    if (const QDate expires = ShortDateValue(top.FeeBasisExpires); expires.isValid())
        FInfo->dtpFeeExpires->setDate(expires);
    if (const QDate expires = ShortDateValue(top.StandingOrderExpires); expires.isValid())
        FInfo->dtpStandingOrder->setDate(expires);
    if (const QDate reminder = ShortDateValue(top.ReminderDate); reminder.isValid()) {
        FDem->dtpReminder->setDate(reminder);
        FDem->btnReminder->setText(QStringLiteral("View &Reminder"));
        FRun.ReminderState = TReminderState::Set;
        if (reminder <= Today()) {
            FRun.ReminderMessage = QStringLiteral("Anticoagulation Reminder message for ") +
                                   FRun.PatientName + QStringLiteral(": ") + QStringLiteral("\r\n") +
                                   top.ReminderJoined;
            FRun.ReminderState = TReminderState::Due;
        }
    }
    if (top.LockedByOther) {
        ShowMessageBox(QStringLiteral("Chart for ") + FRun.PatientName +
                           QStringLiteral(" not accessible; in use by ") + top.LockHolder + u'.',
                       QStringLiteral("Chart Unavailable"), kMbError);
        return false;
    }
    ApplyNoDrawDays(top.NoDrawDays);

    // Lines 3, 2, 1.
    FUp->memPeople->setPlainText(top.People.join(u'\n'));
    FUp->memRisks->setPlainText(top.Risks.join(u'\n'));
    FUp->memSpecial->setPlainText(top.SpecialInstructions.join(u'\n'));
    // Filling the memos is not an edit by the user.
    FRun.PeopleChanged = false;
    FRun.RisksChanged = false;
    FRun.SpecialInstructionsChanged = false;
    return true;
}

void TfrmTavrel::ApplyStopDate(const QString& stop) {
    FUp->edtStop->setText(stop);
    if (stop == u"Indefinite") {
        FUp->ckbUndetermined->setChecked(true);
    } else if (stop == u"Inactive") {
        FUp->ckbDC->setChecked(true); // runs the discharge handling
        FHeader->lblComplex->setText(QStringLiteral("Inactive Patient"));
    }
}

void TfrmTavrel::ApplyComplexity(int level) {
    if (level == 0) {
        FHeader->lblComplex->hide();
        FUp->rbStandard->setChecked(true);
        FRun.ComplexityLevel = 0;
    } else if (level == 1) {
        FHeader->lblComplex->setText(QStringLiteral("Complex Patient"));
        FHeader->lblComplex->show();
        FUp->rbComplex->setChecked(true);
        FRun.ComplexityLevel = 1;
    } else if (level == 2) {
        FHeader->lblComplex->setText(QStringLiteral("Inactive Patient"));
        FHeader->lblComplex->show();
        ClearRadios({FUp->rbComplex, FUp->rbStandard});
        FExit->dtpNextApp->hide();
        FExit->gbxNextDraw->hide();
        FUp->ckbDC->setChecked(true);
        FRun.ComplexityLevel = 2;
    }
}

void TfrmTavrel::SetDischarged(bool discharged) {
    if (discharged) {
        FUp->ckbUndetermined->setChecked(false);
        FUp->edtDuration->setEnabled(false);
        FUp->edtStop->setEnabled(true);
        FUp->edtStop->setText(ShortDateText(Today()));
        FHeader->lblComplex->setText(QStringLiteral("Inactive Patient"));
        FHeader->lblComplex->show();
        FExit->dtpNextApp->hide();
        FExit->gbxNextDraw->hide();
        ClearRadios({FUp->rbComplex, FUp->rbStandard});
        FUp->rbComplex->setEnabled(false);
        FUp->rbStandard->setEnabled(false);
        for (QCheckBox* order : {FExit->ckbOrderINR, FExit->ckbOrderCBC}) {
            order->setChecked(false);
            order->setEnabled(false);
        }
        FRun.ComplexityLevel = 2;
        return;
    }
    FUp->edtDuration->setEnabled(true);
    FUp->edtStop->clear();
    FUp->edtStop->setEnabled(false);
    FHeader->lblComplex->setText(QStringLiteral("Complex Patient"));
    FHeader->lblComplex->hide();
    FUp->rbComplex->setEnabled(true);
    FUp->rbStandard->setEnabled(true);
    FUp->rbStandard->setChecked(true);
    FRun.ComplexityLevel = 0;
    FExit->dtpNextApp->show();
    FExit->gbxNextDraw->show();
    const bool inr = !FSite.InrOrderItem.isEmpty();
    FExit->ckbOrderINR->setEnabled(inr);
    FExit->ckbOrderINR->setChecked(inr);
    FExit->ckbOrderCBC->setEnabled(!FSite.CbcOrderItem.isEmpty());
    FExit->ckbOrderCBC->setChecked(false);
    FExit->dtpNextApp->setDate(FRun.ScheduledDrawDate.isValid() ? FRun.ScheduledDrawDate.date() : Today());
}

void TfrmTavrel::ApplyNoDrawDays(const QString& digits) {
    if (digits.isEmpty())
        return;
    const std::pair<QChar, QCheckBox*> days[] = {{u'1', FUp->ckbNoM},
                                                 {u'2', FUp->ckbNoT},
                                                 {u'3', FUp->ckbNoW},
                                                 {u'4', FUp->ckbNoTh},
                                                 {u'5', FUp->ckbNoF}};
    for (const auto& [digit, box] : days)
        if (digits.contains(digit))
            box->setChecked(true);
    FExit->lblNoDraw->setText(NoDrawTextFor(digits));
    FRun.NoDrawDays = digits;
    FExit->pnlNoDraw->show();
    {
        const QSignalBlocker block(FUp->ckbRestrict);
        FUp->ckbRestrict->setChecked(true);
    }
    FUp->pnlRestrict->show();
    FUp->btnRestrict->setFixedWidth(50);
    FUp->btnRestrict->setText(QStringLiteral("&Revise"));
}

void TfrmTavrel::ApplyPreferences() {
    // 1
    FRun.MorningMeds = FUp->ckbAMMeds->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    FInfo->lblAMMeds->setVisible(FUp->ckbAMMeds->isChecked());
    // 2
    if (FUp->ckbMsgMachine->isChecked()) {
        FRun.MessagePermission = QStringLiteral("2");
        FHeader->lblMsgMachine->setText(
            QStringLiteral("OK to leave anticoag information on answering machine. "));
    } else {
        FRun.MessagePermission = QStringLiteral("1");
        FHeader->lblMsgMachine->setText(
            QStringLiteral("Pt has not given permission to leave anticoag messages on answering machine. "));
    }
    // 3
    if (FUp->rbStandard->isChecked()) {
        FHeader->lblComplex->hide();
        FRun.ComplexityLevel = 0;
    } else if (FUp->rbComplex->isChecked()) {
        FHeader->lblComplex->show();
        FRun.ComplexityLevel = 1;
    }
    if (FUp->ckbDC->isChecked())
        FRun.ComplexityLevel = 2;
    // 4
    if (FUp->ckbAgree->isChecked()) {
        FRun.SignedAgreement = QStringLiteral("Y");
        FHeader->lblAgree->setText(QStringLiteral("Pt has a signed agreement."));
    } else {
        FRun.SignedAgreement = QStringLiteral("N");
        FHeader->lblAgree->setText(QStringLiteral("NO signed agreement"));
    }
    // 5
    if (!FUp->ckbPeople->isChecked()) {
        FRun.PeopleChanged = false;
        return;
    }
    FHeader->lblPeople->show();
    const QString people = FUp->memPeople->toPlainText();
    if (people.isEmpty()) {
        FUp->ckbPeople->setChecked(false);
        FRun.PeopleChanged = false;
        return;
    }
    const QStringList lines = people.split(u'\n');
    if (lines.first().isEmpty()) {
        FHeader->lblPeople->clear();
        ShowMessageBox(QStringLiteral("Please enter person(s) allowed to take message"),
                       QStringLiteral("Identify Person(s)"), kMbWarning);
        return;
    }
    QString sentence;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (i < lines.size() - 1) {
            if (!line.endsWith(u','))
                line += u',';
            line += u' ';
        } else {
            if (lines.size() > 1 && !line.startsWith(u'&'))
                line = QStringLiteral(" & ") + line;
            if (!line.endsWith(u'.'))
                line += u'.';
        }
        sentence += line;
    }
    FRun.PeopleSentence = sentence;
    FHeader->lblPeople->setText(QStringLiteral("OK to leave anticoag message with ") + sentence);
}

void TfrmTavrel::ShowPillStrength(float strength) {
    FRun.PillStrength = strength;
    const QString text = FormatShortest(strength);
    int index = -1;
    for (int i = 0; i < FInfo->cboPS->Count() && index < 0; ++i)
        if (FInfo->cboPS->DisplayText(i) == text)
            index = i;
    if (index >= 0)
        FInfo->cboPS->SetItemIndex(index);
    else {
        // A strength outside the list is shown as it is, with no item selected.
        FInfo->cboPS->SetItemIndex(-1);
        FInfo->cboPS->SetText(text);
    }
}

void TfrmTavrel::ApplyPrefill() {
    const std::optional<TNewestEntryPrefill> prefill =
        FFlow->Prefill(static_cast<float>(FSite.DefaultPillStrength));
    if (!prefill)
        return;
    if (prefill->LabPhone)
        FInfo->edtLPhone->setText(*prefill->LabPhone);
    if (prefill->LabFax)
        FInfo->edtLFax->setText(*prefill->LabFax);
    FInfo->edtLoc->setText(prefill->OutsideLabLocation);
    if (prefill->SelectOutsideLabPage)
        FInfo->pcInfo->setCurrentWidget(FInfo->tsOLD);

    FRun.LastDailySchedule = prefill->LastDailySchedule;
    for (int day = 0; day < 7; ++day) {
        FInfo->edtCM[day]->setText(prefill->Milligrams[day]);
        FInfo->edtCT[day]->setText(prefill->Tablets[day]);
    }
    FInfo->edtTotM->setText(prefill->TotalMilligrams);
    FInfo->edtTotT->setText(prefill->TotalTablets);
    ShowPillStrength(prefill->PillStrength);
    if (prefill->RememberedPillStrength)
        FRun.RememberedPillStrength = *prefill->RememberedPillStrength;
    FInfo->gbxDailyDosing->setTitle(prefill->DosingCaption);
    if (prefill->EntryTimingCode)
        FRun.EntryTimingCode = *prefill->EntryTimingCode;
}

void TfrmTavrel::ApplyEntryInProgress() {
    const std::optional<TEntryInProgress> entry = FFlow->EntryInProgress(FRun.RecordStatus);
    if (!entry)
        return;
    FPages->setCurrentWidget(FInfo);
    FInfo->pnlNewCom->show();
    FInfo->btnNEntry->show();
    if (entry->VisitTimingCode)
        FRun.VisitTimingCode = *entry->VisitTimingCode;
    FInfo->lblNewHead->setText(QString::fromUtf16(kEntryInProgressHeading));
    FInfo->memNCom->setPlainText(entry->CommentLines.join(u'\n'));
    FHeader->lblIncomplete->show();
    if (entry->RestoreOutsideLab) {
        FInfo->edtLoc->setText(entry->LabLocation);
        FInfo->edtLPhone->setText(entry->LabPhone);
        FInfo->edtLFax->setText(entry->LabFax);
    }
    if (entry->RestoreOutsideInr) {
        FInfo->edtNewInr->setText(entry->OutsideInr);
        if (entry->OutsideInrDate.isValid())
            FInfo->dtpINR->setDate(entry->OutsideInrDate);
    }
    FInfo->edtPtNote->setText(entry->PatientNotice);
}
