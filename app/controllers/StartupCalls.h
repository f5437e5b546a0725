#pragma once
// What the start-up asks of the outside world while it loads the record: the remote calls
// (through the call layer and the shared broker in the program), the user's keys, the
// inactivity timer's interval, and whether the start-up must stop (the connection was lost or
// a time-out closed the window while a box was open).
#include <QString>
#include <QStringList>

class IStartupCalls {
public:
    virtual ~IStartupCalls() = default;
    // The reply lines of a call whose arguments are all literals. A refused call throws.
    virtual QStringList Lines(const QString& procedure, const QStringList& literals = {}) = 0;
    // The first reply line, empty when there is none.
    virtual QString Line(const QString& procedure, const QStringList& literals = {}) = 0;
    virtual bool UserHasKey(const QString& key) = 0;
    virtual void SetInactivityInterval(int milliseconds) = 0;
    // Empties the broker's reply buffer before a long reply.
    virtual void ClearResults() = 0;
    virtual bool Ended() const = 0;
};
