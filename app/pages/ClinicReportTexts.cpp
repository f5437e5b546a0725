/*
 * Turns report choices, typed day counts and server replies into the text the user reads. The
 * functions keep no state and do not contact the server; the caller passes in the reply and
 * displays the result. An empty reply becomes a sentence of its own, so the user never faces a
 * blank result or heading.
 */
#include "app/pages/ClinicReportTexts.h"

#include "app/logic/PieceText.h"
#include "base/DateTexts.h"

#include <algorithm>

using namespace app;

QString ReportClinic(const QString& clinicId) {
    return Pc(clinicId, 1, u';');
}

bool ReportTakesDays(TClinicReport report) {
    return report == TClinicReport::PercentInGoal || report == TClinicReport::LostToFollowUp;
}

std::optional<QString> DayCountProblem(const QString& days) {
    bool number = false;
    // The conversion also takes forms such as "+30", which the digit test below refuses. In turn,
    // it reports failure for a digit string too long for an int. Leading zeros pass: "007" counts
    // as 7.
    const int value = days.toInt(&number);
    // Digits only: no sign, blank or group separator is a day count.
    const bool digits = !days.isEmpty() &&
                        std::all_of(days.begin(), days.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (digits && number && value >= 1 && value <= 999)
        return std::nullopt;
    return QStringLiteral("The number of days must be a whole number from 1 to 999.");
}

QStringList ShownReportRows(const QStringList& rows) {
    QStringList shown;
    shown.reserve(rows.size());
    for (const QString& row : rows)
        shown.append(DisplayServerDatesIn(row));
    return shown;
}

QString PercentInGoalHeading(const QString& clinicName, const QString& days, const QString& firstLine) {
    // The server's figure is inserted as received, without checking that it is a number; only an
    // empty one switches to the no-activity wording.
    const QString figure = firstLine.isEmpty() ? QString(QStringLiteral("No Activity Last ") + days)
                                               : QString(firstLine + QStringLiteral("% Last ") + days);
    return clinicName + QStringLiteral(": ") + figure + QStringLiteral(" days.");
}

QString ClinicLoadHeading(const QString& clinicName) {
    return clinicName + QStringLiteral(": Forty-five Day Clinic Load");
}

QString LostToFollowUpHeading(const QString& clinicName) {
    return clinicName + QStringLiteral(": Patients Lost to Follow-Up");
}

QStringList LostToFollowUpLines(const QStringList& reply) {
    // Only a reply without any lines is replaced; one holding a single empty line is returned as
    // it is.
    if (reply.isEmpty())
        return {QStringLiteral("No patient lost to follow-up noted")};
    return reply;
}

QString PoorControlHeading(const QString& clinicName) {
    return clinicName + QStringLiteral(": Patients under Poor Control, Last 6 Months");
}

QStringList PoorControlLines(const QStringList& reply) {
    if (reply.isEmpty())
        return {QStringLiteral("No patient under poor control noted")};
    return reply;
}

TUnlockOutcome UnlockOutcome(const QString& patientName, const QString& reply) {
    const QString record = QStringLiteral("The record of ") + patientName;
    // This is the only path that reports the lock as released, so an unexpected or empty reply can
    // never be mistaken for success.
    if (Pc(reply, 1) == u"1")
        return {true, record + QStringLiteral(" is unlocked."), QStringLiteral("Record Unlocked")};
    // A reason counts only after "0". A "0" with a blank reason leaves this empty and falls
    // through to the unconfirmed wording, as does any other reply.
    const QString reason = Pc(reply, 1) == u"0" ? Pc(reply, 2).trimmed() : QString();
    if (!reason.isEmpty())
        return {false, record + QStringLiteral(" is still locked.\r\n\r\n") + reason,
                QStringLiteral("Record Still Locked")};
    return {false,
            record + QStringLiteral(" may still be locked: the server did not confirm that the lock "
                                    "was released."),
            QStringLiteral("Record Still Locked")};
}
