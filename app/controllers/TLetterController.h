#pragma once
// The patient letters: whether a letter may be written for the return date, and what the
// completed-visit and the missed-appointment letter print and keep as the visit's patient
// instructions. The window opens the template, applies the result and prints it.
#include "app/logic/SiteParameters.h"
#include "app/logic/letters/LetterParameters.h"
#include "app/pages/ExitLetterValues.h"

#include <QDate>
#include <QString>
#include <QStringList>

// What every letter takes from the clinic and the record.
struct TLetterContext {
    SiteParameters Site;
    QString Addressee;
    QStringList AddressLines;  // as the contact box holds them, display padding included
    QString ProviderName;      // the user's letter name
    QString LastInrValue;      // the header's last INR
    QString LastInrDate;       // the header's text of its date
    QStringList TabletsPerDay; // Sunday first, as typed
    QStringList MgPerDay;      // Sunday first, as shown
    TExitLetterValues Exit;
    QDate Today;
};

// One letter ready to print: its template and report, the kind its kept copy is named by, the
// parameters it is filled with, and what the visit keeps from it.
struct TLetterPrint {
    QString TemplateFile;
    QString ReportName;
    QString Kind;
    letters::TLetterParameters Parameters;
    QStringList PatientInstructions;
    bool MissedAppointment = false; // the visit is a missed appointment from now on
};

class TLetterController final {
public:
    TLetterController() = default;
    TLetterController(const TLetterController&) = delete;
    TLetterController& operator=(const TLetterController&) = delete;

    // False (after the warning) unless the return date is after today.
    bool CheckReturnDate(const QDate& nextDraw, const QDate& today) const;
    TLetterPrint CompletedVisit(const TLetterContext& context,
                                const TCompletedVisitLetterValues& letter) const;
    TLetterPrint MissedAppointment(const TLetterContext& context,
                                   const TMissedAppointmentLetterValues& letter) const;

private:
    static letters::TLetterCommon Common(const TLetterContext& context);
};
