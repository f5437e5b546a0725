#pragma once
// The values the main window keeps once per program run: the patient, the user, the
// clinic, the loaded record and the visit being entered. Each one is set by the step of
// the start-up or the command that owns it.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

enum class TReminderState { None, Set, Due, Cleared };

struct TRunState {
    // patient and user
    QString PatientId;
    bool NewPatient = false;
    QString UserId;
    QString UserLetterName;
    QString UserCommentName;
    // clinic and visit
    QString ClinicId;
    QString InitialClinicId;
    bool ClinicChanged = false;
    QString DischargeClinicName; // the clinic name the discharge calls pass
    QString VisitDateTime;       // server date number of the encounter
    QString EntryDate;           // the visit date (short date)
    int TimeoutSeconds = 300;
    QString SaveMode;
    QString VisitCategory;
    // the visit's progress note and the person chosen to co-sign it or to order its labs
    QString NoteId;
    bool NoteFiled = false; // its locations are set and the signing call went out
    QString NoteTitle;
    int CosignMode = 0; // 1 choosing a note co-signer, 2 choosing an ordering provider
    QString CosignerId;
    // the notice of the user's unsigned notes for this patient, shown once when the window is
    // first active; empty when none is waiting or once shown
    QString UnsignedNoteNotice;
    // encounter coding of the visit
    QString EncounterLocation;
    QString VisitTypeCode;
    // the approved letter text, saved with the entry
    QStringList PatientInstructions;
    QString VisitIndicationText;
    QString DrawTimeText;

    // record (header and record top)
    QString PatientName;
    QString PatientSex;
    QString LetterAddressee;
    QStringList LetterAddressLines; // address lines 1 to 3 and the city/state/zip line
    int ComplexityLevel = 0;
    QString MessagePermission = QStringLiteral("0");
    QString MorningMeds = QStringLiteral("0");
    QString SignedAgreement;
    int FeeBasisKind = 0;
    QString RecordStatus;
    QDateTime ScheduledDrawDate; // invalid: none
    QString NextDrawText;
    QString NoDrawDays;
    TReminderState ReminderState = TReminderState::None;
    QString ReminderMessage;
    bool SpecialInstructionsChanged = false;
    bool RisksChanged = false;
    bool PeopleChanged = false;
    QString PeopleSentence;
    QStringList BridgingComments;
    bool LastHctIsHgb = false;

    // visit entry values the start-up fills
    float PillStrength = 0;
    float RememberedPillStrength = 0;
    QString LastDailySchedule;
    QString EntryTimingCode;
    int VisitTimingCode = 0;
    QDate OutsideInrDate;
    // the outside lab and the new entry of this visit
    bool OutsideLabEntered = false;
    bool HistoricalEntry = false;
    bool EntryAccepted = false;
    QDate PreviousInrDate; // the INR the header showed before an outside INR was taken
    QString PreviousInrValue;
    QString ClearedInrValue; // kept by Clear INR
    QString ClearedInrDate;
    int OutsideInrNewer = 1;
};
