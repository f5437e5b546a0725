#pragma once
// The texts the Utilities page makes of the clinic reports' replies: the headings over the
// results and the line shown when nobody is lost to follow-up.
#include <QString>
#include <QStringList>

// The clinic-wide reports of the Utilities page.
enum class TClinicReport { PercentInGoal, ClinicLoad, LostToFollowUp, PoorControl };

// The clinic the reports ask about: the first ";"-piece of the clinic identifier.
QString ReportClinic(const QString& clinicId);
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
