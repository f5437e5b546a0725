/*
 * Loads a patient's record through a fixed chain of remote calls that fill one load structure,
 * FLoad, from which later steps take their arguments. The patient reply supplies the id, clinic
 * and visit time, the user reply the name under which the chart is locked, and the flowsheet the
 * INR list for the outside INR call. Finished stages are passed to the window callback as the
 * chain goes along. It stops when a step answers false or the call layer reports that it has
 * ended. LoadSite can also be called on its own and then works on the same structure.
 */
#include "app/controllers/TStartupController.h"

#include "app/logic/CommandLine.h"
#include "app/logic/PieceText.h"
#include "app/logic/notes/UnsignedNoteNotice.h"
#include "base/Clock.h"
#include "base/DateTexts.h"
#include "base/MessageBox.h"
#include "base/Pieces.h"
#include "broker/wire/BrokerError.h"
#include "foundation/remote/CallFailure.h"

using namespace app;

namespace {

const QString kConfigurationCaption = QStringLiteral("Configuration Required");

} // namespace

TStartupController::TStartupController(IStartupCalls& calls, TShow show)
    : FCalls(calls), FShow(std::move(show)) {}

// An empty callback is allowed: the load then runs without telling a window. The callback sees the
// whole structure, so fields of stages not yet reached still hold their earlier or default values.
void TStartupController::Show(TStartupStage stage) {
    if (FShow)
        FShow(stage, FLoad);
}

bool TStartupController::Run(const TStartupInput& input) {
    // A second run starts from default values, so nothing of an earlier patient, such as the
    // NewPatient flag, carries over.
    FLoad = {};
    try {
        return Sequence(input);
    } catch (const std::exception& error) {
        // A failure the call layer hands on (the server refused a call): start-up cannot go on.
        ShowCallFailure(error, QStringLiteral("Tavrel Cannot Start"));
        return false;
    }
}

// Every step that ends the program returns false at once; no later step runs.
bool TStartupController::Sequence(const TStartupInput& input) {
    // A false answer from the step means its box has already been shown; Ended stops the chain
    // without a further box.
    if (!StepPatient(input.PatientId) || FCalls.Ended())
        return false;
    if (!StepPatientCheck() || FCalls.Ended())
        return false;
    // Must come before StepRecordTop, which sends the user's id with the lock call.
    StepUser();
    if (!StepClinics() || FCalls.Ended())
        return false;
    if (!StepSite() || FCalls.Ended())
        return false;
    StepHeaderData();
    if (FCalls.Ended())
        return false;
    // An enrolled patient's record top and history; a new patient is enrolled instead.
    if (!FLoad.NewPatient) {
        if (!StepRecordTop())
            return false;
        StepFlowsheet();
    }
    if (FCalls.Ended())
        return false;
    // A new patient reaches this point too, with the record top, lock and flowsheet skipped, so
    // StepHistory then works with the default flowsheet values.
    Show(TStartupStage::RecordReady);
    StepHistory(input.PercentInGoalFlag);
    return !FCalls.Ended();
}

bool TStartupController::StepPatient(const QString& patientId) {
    const QString reply = FCalls.Line(QStringLiteral("KDTV PATIENT"), {patientId});
    TPatientLoad& patient = FLoad.Patient;
    patient.Id = Pc(reply, 1);
    // An empty id and "0" both mean that no patient is selected; the start ends before the other
    // pieces are read or the Patient stage is shown.
    if (patient.Id.isEmpty() || patient.Id == u"0") {
        ShowMessageBox(QStringLiteral("No patient selected in your name.\r\n"
                                      "Please sign into Nuvrel and then activate this tool."),
                       QStringLiteral("No Patient Selected"), kMbError);
        return false;
    }
    patient.Name = Pc(reply, 2);
    patient.Sex = Pc(reply, 3);
    patient.Ssn = FormatSsn(Pc(reply, 6));
    patient.EntryDate = EntryDateFrom(Pc(reply, 7));
    patient.ClinicId = Pc(reply, 8);
    patient.TimeoutSeconds = WholeNumber(Pc(reply, 9), 300);
    patient.VisitDateTime = Pc(reply, 10);
    patient.UnsignedNoteNotice = UnsignedNoteNotice(Pc(reply, 11), DisplayServerDate(Pc(reply, 12)));
    // The patient's own clinic is only the starting value; StepClinics replaces it when the site
    // has a single clinic.
    FLoad.ClinicId = patient.ClinicId;
    Show(TStartupStage::Patient);
    // The interval is passed in milliseconds: a timeout of 300 seconds becomes 300000.
    FCalls.SetInactivityInterval(patient.TimeoutSeconds * 1000);
    return true;
}

// 1: not enrolled (the user is asked to enrol); 99: the clinic cannot enrol; else enrolled.
bool TStartupController::StepPatientCheck() {
    // The fallback 999 matches neither code tested below, so it takes the path of an enrolled
    // patient.
    const int check = WholeNumber(FCalls.Line(QStringLiteral("KDTV1 PTCHECK"), {FLoad.Patient.Id}), 999);
    if (check == 1) {
        // Set before the question, so the window already shows the patient as not enrolled while
        // the box is open. The flag also makes Sequence skip the record top, the lock and the
        // flowsheet.
        FLoad.NewPatient = true;
        Show(TStartupStage::NotEnrolled);
        return ShowMessageBox(QStringLiteral("Patient is NOT in Anticoagulation database.\r\n"
                                             "Add patient to file and continue?"),
                              QStringLiteral("New Anticoagulation Patient"), kMbQuestionYesNo) == mbYes;
    }
    if (check == 99) {
        ShowMessageBox(QStringLiteral("Tavrel parameters must be set\r\nbefore patient data can be added"),
                       kConfigurationCaption, kMbError);
        return false;
    }
    return true;
}

void TStartupController::StepUser() {
    FLoad.User.CallLogAllowed = FCalls.UserHasKey(QStringLiteral("JVPROGMODE"));
    const QString user = FCalls.Line(QStringLiteral("KDTV PROVIDER"));
    FLoad.User.Id = Pc(user, 1);
    FLoad.User.LetterName = Pc(user, 2);
    FLoad.User.CommentName = Pc(user, 3);
    Show(TStartupStage::User);
}

bool TStartupController::StepClinics() {
    const QStringList clinics = FCalls.Lines(QStringLiteral("KDTVSET GETCLINS"));
    // A first line of "0" stands for no clinic set up; otherwise that line is the header dropped
    // below.
    if (LineAt(clinics, 0) == u"0") {
        ShowMessageBox(QStringLiteral("Tavrel Parameters must be set\r\nprior to using this program."),
                       kConfigurationCaption, kMbError);
        return false;
    }
    // Line 1 is a header. With one clinic only, that clinic is the visit's.
    FLoad.ClinicLines = clinics.mid(1);
    // A reply of a header and one clinic line leaves a list of one, and the second piece of that
    // line becomes the clinic id. With two or more clinics the one from the patient reply stays.
    if (FLoad.ClinicLines.size() == 1)
        FLoad.ClinicId = Pc(FLoad.ClinicLines.first(), 2);
    Show(TStartupStage::Clinics);
    return true;
}

bool TStartupController::StepSite() {
    // Only the presence of the result counts here, since LoadSite has already stored the values in
    // FLoad.
    return LoadSite(FLoad.ClinicId, FLoad.Patient.VisitDateTime).has_value();
}

// The parameters are fetched first because their automatic primary and secondary codes are needed
// to build the indication list. A clinic that is not set up leaves the previous site values
// untouched. An unusable indication list is told to the user, but the site is still returned, with
// its Indications absent. FLoad.ClinicId is not changed here.
std::optional<TSiteLoad> TStartupController::LoadSite(const QString& clinicId, const QString& visitDateTime) {
    const QStringList record = FCalls.Lines(QStringLiteral("KDTVSET GET"), {clinicId, visitDateTime});
    if (!IsClinicSetUp(record)) {
        ShowMessageBox(QStringLiteral("Tavrel Parameters must be set prior to using this program."),
                       kConfigurationCaption, kMbError);
        return std::nullopt;
    }
    // The indications are emptied together with the new parameters, so the Site stage does not
    // show another clinic's list beside them.
    FLoad.Site = {ParseSiteParameters(record), std::nullopt};
    Show(TStartupStage::Site);

    const SiteParameters& site = FLoad.Site.Site;
    const QStringList reply = FCalls.Lines(QStringLiteral("KDTVSET INDICS"), {visitDateTime});
    FLoad.Site.Indications =
        IndicationItemsFrom(reply, site.AutoPrimaryIndicationCode, site.AutoSecondaryIndicationCode);
    if (!FLoad.Site.Indications)
        ShowMessageBox(QStringLiteral("KDTV INDICATIONS FOR CARE Parameter is corrupt.\r\nContact IRM."),
                       kConfigurationCaption, kMbError);
    Show(TStartupStage::Indications);
    return FLoad.Site;
}

// HCT, local INRs, address and phones: a failed local INR call is told and the start goes on.
void TStartupController::StepHeaderData() {
    const QString& patient = FLoad.Patient.Id;
    FLoad.Hct = HctBoxFrom(FCalls.Line(QStringLiteral("KDTV HCT"), {patient}));
    Show(TStartupStage::Hct);
    // Only a broker error of this one call is absorbed, and LocalInrs then keeps the default value
    // set by Run. Other exceptions go up to Run and end the start.
    try {
        FLoad.LocalInrs = FCalls.Lines(QStringLiteral("KDTV INR"), {patient});
    } catch (const EBrokerError&) {
        ShowMessageBox(QStringLiteral("A problem was encountered communicating with the server."),
                       QStringLiteral("Connection Error"), kMbError);
    }
    Show(TStartupStage::LocalInrs);
    FLoad.Address = AddressLinesFrom(FCalls.Line(QStringLiteral("KDTV3 PTADR"), {patient}));
    Show(TStartupStage::Address);
    const QString phones = FCalls.Line(QStringLiteral("KDTV3 PTFONE"), {patient});
    FLoad.HomePhone = HomePhoneText(phones);
    FLoad.WorkPhone = WorkPhoneText(phones);
    Show(TStartupStage::Phones);
    FCalls.ClearResults();
}

// The headline values are shown before a chart held by another user ends the start; the lock
// is taken only on a free chart.
bool TStartupController::StepRecordTop() {
    const QString& patient = FLoad.Patient.Id;
    const QStringList top =
        FCalls.Lines(QStringLiteral("KDTV1 ACDATA"), {patient, FLoad.Patient.VisitDateTime});
    // Tested before the reply is parsed, so that no record top is read or shown once the call
    // layer has ended.
    if (FCalls.Ended())
        return false;
    FLoad.Top = ReadRecordTop(top);
    Show(TStartupStage::RecordTop);
    if (FLoad.Top.LockedByOther) {
        ShowMessageBox(QStringLiteral("Chart for ") + FLoad.Patient.Name +
                           QStringLiteral(" not accessible; in use by ") + FLoad.Top.LockHolder + u'.',
                       QStringLiteral("Chart Unavailable"), kMbError);
        return false;
    }
    // Patient and user travel as one argument joined by a caret: patient 123 and user 45 give
    // "123^45".
    FCalls.Lines(QStringLiteral("KDTV1 LOCK"), {patient + u'^' + FLoad.User.Id});
    Show(TStartupStage::Locked);
    return !FCalls.Ended();
}

void TStartupController::StepFlowsheet() {
    FCalls.ClearResults();
    // The parsed result also holds RecentInrList, which StepHistory sends on, so this step has to
    // run before it.
    FLoad.Flowsheet =
        ParseFlowsheetReply(FCalls.Lines(QStringLiteral("KDTV1 FLOWTT"), {FLoad.Patient.Id}), Now());
    Show(TStartupStage::Flowsheet);
}

// Outside INRs (a broker error leaves the chart as it is), percent in goal and show rate.
void TStartupController::StepHistory(const QString& percentInGoalFlag) {
    const QString& patient = FLoad.Patient.Id;
    try {
        FLoad.OutsideInrs = FCalls.Lines(QStringLiteral("KDTV1 OUTINR"), {FLoad.Flowsheet.RecentInrList});
    } catch (const EBrokerError&) {
        // An absent value, unlike an empty list, tells the window that the call failed rather than
        // that there were no outside INRs.
        FLoad.OutsideInrs.reset();
    }
    Show(TStartupStage::OutsideInrs);
    FLoad.PercentInGoal = FCalls.Line(QStringLiteral("KDTV1 PCGOAL"), {patient, percentInGoalFlag});
    Show(TStartupStage::PercentInGoal);
    FLoad.ShowRate = FCalls.Line(QStringLiteral("KDTV2 SHOWRATE"), {patient});
    Show(TStartupStage::ShowRate);
}
