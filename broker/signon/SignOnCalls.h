#pragma once
// The remote calls the sign-on windows make on the broker being connected.
#include <QString>
#include <QStringList>

class TTelvar;

namespace signon {

// Runs `procedure` with literal arguments and returns the reply lines; Results is untouched.
// Raises EBrokerError as the broker does.
QStringList CallForLines(TTelvar& broker, const QString& procedure, const QStringList& literals);

// The credential scrambling of the wire library on Qt text.
QString Scramble(const QString& text);

} // namespace signon
