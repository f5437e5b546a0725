#pragma once
// What the Exit page's letter groups hold for a letter: the return date (and its time when the
// clinic shows one), the completed-visit letter's approved text and the missed-appointment
// letter's date and instructions.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

struct TExitLetterValues {
    QDate NextDraw;
    std::optional<QTime> DrawTime; // only when the draw time is shown
};

struct TCompletedVisitLetterValues {
    QString Text; // as approved, line breaks as CR LF
    QString Closing;
    QString PillStrengthText; // the pill strength list's text, for the dose line
};

struct TMissedAppointmentLetterValues {
    QDate MissedDate;
    QStringList InstructionLines;
    QString InstructionText; // the same with CR LF line breaks
};
