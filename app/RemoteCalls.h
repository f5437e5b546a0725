#pragma once
// The main window's calls go through the foundation call layer (logged, busy cursor, context
// check). These two short forms cover the calls whose arguments are all literals.
#include <QString>
#include <QStringList>

namespace app {

// CallRemote: the reply lines (a copy of the shared broker's results).
QStringList CallLines(const QString& procedure, const QStringList& literals = {});
// CallRemoteLine: the first reply line, empty when there is none.
QString CallLine(const QString& procedure, const QStringList& literals = {});

} // namespace app
