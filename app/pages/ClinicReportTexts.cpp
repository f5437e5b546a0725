/*
 * Builds the headings and result lines of the clinic reports from a clinic name and a server
 * reply. Each report has its own heading function, and the two patient lists also replace an empty
 * reply with a sentence.
 */
#include "app/pages/ClinicReportTexts.h"

#include "app/logic/PieceText.h"

using namespace app;

QString ReportClinic(const QString& clinicId) {
    return Pc(clinicId, 1, u';');
}

QString PercentInGoalHeading(const QString& clinicName, const QString& days, const QString& firstLine) {
    // Only an empty first line means no activity: "0" still gives "0% Last 30 days.".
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
    // Tests the number of lines and not their content, so a reply of one blank line is returned as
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
