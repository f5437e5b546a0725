#pragma once
// Completing the visit: the checks that can stop it before anything is sent, then the save in
// its fixed order (lab orders, encounter data, the clearing of later appointments, the record
// top, the flowsheet entry, the note). It works on values taken from the pages and the run
// state and changes no window: what the window shows after a save comes back in the result,
// so a save that fails leaves everything as the user entered it and a second try sends the
// same entry again.
#include "app/RunState.h"
#include "app/logic/SiteParameters.h"
#include "app/logic/completion/EncounterLocation.h"
#include "app/logic/completion/VisitTypeCode.h"
#include "app/pages/EnterInfoSaveValues.h"
#include "app/pages/ExitPageValues.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What a completion reads: the pages' values, the run state and the site parameters.
struct TCompletionInput {
    TRunState Run;
    SiteParameters Site;
    TEnterInfoSaveValues Info;
    TExitSaveValues Exit;
    // the header
    QString LastInrValue;
    QString LastInrDate;
    QString IndicationText;
    QString Goal;
    QString ClinicText;
    bool Discharged = false;                // the preferences' discharge
    QList<QPair<QDate, QString>> FiledInrs; // the flowsheet's entries: draw date and INR
    bool ICD10Active = false;
    bool Relock = false; // the last save failed part-way: the record lock is taken again first
};

// What the checks decided. The run values and the next draw are applied whether or not the
// checks passed (a "Possible No Show" answer counts even when the date is then refused).
struct TCompletionCheck {
    enum class TFocus { None, Clinic, Indication };
    bool Passed = false;
    int VisitTimingCode = 0;
    QString VisitTypeCode;
    QString VisitCategory;
    QString EncounterLocation;
    std::optional<QDate> NextDrawShown; // a temporary save draws today at the latest
    TFocus Focus = TFocus::None;        // the control the user is sent to
};

// The calls the save makes. Call and SendList go to the server; the others are the window's
// own steps that open dialogs or keep state of their own (the co-signer choice, the
// "Service Connection" questions, the record top, the note signing).
struct TCompletionCalls {
    std::function<QStringList(const QString& procedure, const QStringList& literals)> Call;
    // One list parameter whose subscripts are the items' numbers from 0.
    std::function<void(const QString& procedure, const QStringList& items)> SendList;
    // "KDTV1 TERASE" with its warning for a clinic the server does not know.
    std::function<void(const QString& patientId, const QString& clinicName)> ClearFutureAppointments;
    std::function<bool()> Connected;
    // The co-signer check and the orders of the ticked tests; answers the ordering provider
    // chosen (empty when none was), who then stands as the visit's co-signer.
    std::function<QString(bool inr, bool cbc)> PlaceOrders;
    // The service-connection answers; nothing when the user stopped.
    std::function<std::optional<QString>(const QString& encounterLocation)> AskConditions;
    // Sends the record top; answers what it stored that the entry repeats.
    struct TRecordTopSaved {
        QString NextDrawText;
        int ComplexityLevel = 0; // a discharge leaves the patient no longer complex
    };
    std::function<TRecordTopSaved()> SaveRecordTop;
    std::function<void()> FileNote;
};

// What the window applies after the save.
struct TCompletionResult {
    enum class TOutcome { Saved, Stopped, Failed, ConnectionLost };
    TOutcome Outcome = TOutcome::Failed;
    bool Relocked = false; // the record lock was taken again
    // The encounter location the save used (the no-credit one when none was set).
    QString EncounterLocation;
    // Saved only: what the window shows from now on.
    QStringList Comments;                // the comments with the visit's comment line
    std::optional<QString> LastInrShown; // a historical entry's INR in the header
    QString EntryDate;
    // The "KDTV1 COMPTEST" items sent (empty when the save stopped before them).
    QStringList EntryItems;
};

completion::TVisitTypeCodes VisitTypeCodesOf(const SiteParameters& site);
completion::TEncounterLocations EncounterLocationsOf(const SiteParameters& site);

class TCompletionController final {
public:
    explicit TCompletionController(TCompletionCalls calls);
    TCompletionController(const TCompletionController&) = delete;
    TCompletionController& operator=(const TCompletionController&) = delete;

    // Every check that can stop the completion, in its order, asking through the message boxes.
    TCompletionCheck Check(const TCompletionInput& in, const QDate& today) const;
    // The save of the checked visit. A refusal or failure has been told to the user (except a
    // lost connection, left to the caller to offer a reconnection).
    TCompletionResult Save(const TCompletionInput& in, const QDate& today) const;
    // "File complication and &EXIT": after the user's OK the complications alone are filed and
    // the record lock released. True when filed (the program then ends).
    bool FileComplications(const TCompletionInput& in, const QDate& today) const;

    // "&Save/Exit" of the preferences: the user's Yes first, then the record top alone (a patient
    // not yet enrolled is enrolled first) and, for a discharge, the clearing of later appointments.
    bool ConfirmRecordSave() const;
    struct TRecordSave {
        bool Saved = false;    // the record top is on file (the program then ends)
        bool Enrolled = false; // the patient was enrolled, even when the record top then failed
    };
    TRecordSave SaveRecord(const TCompletionInput& in) const;

private:
    TCompletionCalls FCalls;
};
