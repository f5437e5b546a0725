#pragma once
// The texts the Utilities page makes of the server's replies: the headings over the clinic
// reports' results, the line shown when nobody is lost to follow-up, and what the unlock tool
// says of the answer to an unlock.
#include <QString>
#include <QStringList>

#include <optional>

// The clinic-wide reports of the Utilities page.
enum class TClinicReport { PercentInGoal, ClinicLoad, LostToFollowUp, PoorControl };

// The clinic the reports ask about: the first ";"-piece of the clinic identifier.
QString ReportClinic(const QString& clinicId);
// Whether the report asks for a day count (the percentage and lost to follow-up do).
bool ReportTakesDays(TClinicReport report);
// What is wrong with a typed day count: it is a whole number from 1 to 999, or nothing is.
std::optional<QString> DayCountProblem(const QString& days);
inline constexpr char16_t kDayCountCaption[] = u"Invalid Number of Days";

// The server's report rows as the user reads them: each date in the workstation's form, the
// columns kept.
QStringList ShownReportRows(const QStringList& rows);

// "<clinic>: 50% Last 30 days." or, when the reply's first line is empty,
// "<clinic>: No Activity Last 30 days.".
QString PercentInGoalHeading(const QString& clinicName, const QString& days, const QString& firstLine);
QString ClinicLoadHeading(const QString& clinicName);
QString LostToFollowUpHeading(const QString& clinicName);
// The reply's lines, or the one line saying that nobody is lost to follow-up.
QStringList LostToFollowUpLines(const QStringList& reply);
QString PoorControlHeading(const QString& clinicName);
// The reply's lines, or the one line saying that nobody is under poor control.
QStringList PoorControlLines(const QStringList& reply);

// What the unlock tool tells the user: "1" released the lock; "0^reason" means the server kept
// it, for that reason; anything else did not confirm the release.
struct TUnlockOutcome {
    bool Released = false;
    QString Text;
    QString Caption;
};
TUnlockOutcome UnlockOutcome(const QString& patientName, const QString& reply);
