#pragma once
// The start-up's calls made on a signed-on wire client to the in-process server, each one
// recorded in order. A test can have the server's reply to one procedure replaced, a procedure
// refused as the server refuses (the call layer's broker error), or the start-up told it must
// stop once a given call has been made.
#include "app/controllers/StartupCalls.h"
#include "server/WireClient.h"

#include <QMap>

class TStartupCallRecorder final : public IStartupCalls {
public:
    explicit TStartupCallRecorder(unsigned short port);
    TStartupCallRecorder(const TStartupCallRecorder&) = delete;
    TStartupCallRecorder& operator=(const TStartupCallRecorder&) = delete;

    QStringList Lines(const QString& procedure, const QStringList& literals = {}) override;
    QString Line(const QString& procedure, const QStringList& literals = {}) override;
    bool UserHasKey(const QString& key) override;
    void SetInactivityInterval(int milliseconds) override { IntervalMs = milliseconds; }
    void ClearResults() override {}
    bool Ended() const override { return !EndAfter.isEmpty() && Procedures().contains(EndAfter); }

    // The procedures called, oldest first, and each one's literals.
    QStringList Procedures() const;
    QList<QPair<QString, QStringList>> Calls;

    QMap<QString, QStringList> Replies; // replaces the server's reply to a procedure
    QMap<QString, QString> Refusals;    // the procedure is refused with this text
    QString EndAfter;                   // Ended() holds once this procedure was called
    int IntervalMs = -1;

private:
    TWireClient FClient;
};
