#pragma once
// What the start-up has loaded, step by step, as plain values the window shows. Each step
// hands the whole load so far to the window under the stage it just finished.
#include "app/flowsheet/FlowsheetRecord.h"
#include "app/logic/HeaderText.h"
#include "app/logic/RecordTop.h"
#include "app/logic/SiteParameters.h"

#include <QString>
#include <QStringList>

#include <optional>

// The stages in their order; the window shows each one as it is reached.
enum class TStartupStage {
    Patient,       // the patient and the visit ("KDTV PATIENT")
    NotEnrolled,   // the patient is not enrolled: the question to enrol follows
    User,          // the signed-on user and the call-log key
    Clinics,       // the clinic list
    Site,          // the clinic's parameter set
    Indications,   // the indication list (absent when the server's list is unusable)
    Hct,           // the last HCT or Hgb
    LocalInrs,     // the local INRs (absent after a broker error)
    Address,       // the address
    Phones,        // the home and work phones
    RecordTop,     // the record top's headline values, before the chart is known to be free
    Locked,        // the chart is free and this run holds its lock
    Flowsheet,     // the flowsheet history
    RecordReady,   // the record (or the new patient) is loaded
    OutsideInrs,   // the outside INRs (absent after a broker error)
    PercentInGoal, // the percent-in-goal line
    ShowRate,      // the show-rate line
};

struct TPatientLoad {
    QString Id;
    QString Name;
    QString Sex;
    QString Ssn; // formatted for the header
    QString EntryDate;
    QString ClinicId;
    int TimeoutSeconds = 300;
    QString VisitDateTime;
    QString UnsignedNoteNotice;
};

struct TUserLoad {
    QString Id;
    QString LetterName;
    QString CommentName;
    bool CallLogAllowed = false; // the user holds the key of the call-log viewer
};

struct TSiteLoad {
    SiteParameters Site;
    // The indication items; absent when the server's list is unusable (the built-in items stay).
    std::optional<QStringList> Indications;
};

struct TStartupLoad {
    TPatientLoad Patient;
    bool NewPatient = false;
    TUserLoad User;
    QStringList ClinicLines;
    QString ClinicId; // the patient's clinic, or the only clinic there is
    TSiteLoad Site;
    app::HctBox Hct;
    std::optional<QStringList> LocalInrs;
    app::AddressLines Address;
    QString HomePhone;
    QString WorkPhone;
    app::RecordTopLoad Top;
    TFlowsheetRecord Flowsheet;
    std::optional<QStringList> OutsideInrs;
    QString PercentInGoal;
    QString ShowRate;
};

// What the start-up needs from the window before it calls: the patient named on the command
// line and the percent-in-goal box's start-up flag.
struct TStartupInput {
    QString PatientId;
    QString PercentInGoalFlag;
};
