#pragma once
// The main window's calls go through the foundation call layer (logged, busy cursor, context
// check). These two short forms cover the calls whose arguments are all literals; the named
// call below is made from more than one workflow.
#include <QString>
#include <QStringList>

namespace app {

// CallRemote: the reply lines (a copy of the shared broker's results).
QStringList CallLines(const QString& procedure, const QStringList& literals = {});
// CallRemoteLine: the first reply line, empty when there is none.
QString CallLine(const QString& procedure, const QStringList& literals = {});

// "KDTV1 TERASE": clears the patient's appointments after today at the clinic. A clinic the
// server keeps no parameters for is shown as a warning, and the caller goes on; a failed call
// throws as CallLine does.
void ClearFutureAppointments(const QString& patientId, const QString& clinicName);

} // namespace app
