#pragma once
// The start-up's calls in the program: the call layer on the shared broker, the start-up hooks
// for the keys and the timer.
#include "app/controllers/StartupCalls.h"

#include <functional>

class TBrokerStartupCalls final : public IStartupCalls {
public:
    // `closed` tells whether the window has been closed (a time-out during a box).
    explicit TBrokerStartupCalls(std::function<bool()> closed) : FClosed(std::move(closed)) {}
    TBrokerStartupCalls(const TBrokerStartupCalls&) = delete;
    TBrokerStartupCalls& operator=(const TBrokerStartupCalls&) = delete;

    QStringList Lines(const QString& procedure, const QStringList& literals = {}) override;
    QString Line(const QString& procedure, const QStringList& literals = {}) override;
    bool UserHasKey(const QString& key) override;
    void SetInactivityInterval(int milliseconds) override;
    void ClearResults() override;
    bool Ended() const override;

private:
    std::function<bool()> FClosed;
};
