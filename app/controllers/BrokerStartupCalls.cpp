/*
 * Forwards the start-up's requests to the call layer, the start-up hooks and the shared broker;
 * the only state it keeps is the callback that Ended consults.
 */
#include "app/controllers/BrokerStartupCalls.h"

#include "app/RemoteCalls.h"
#include "app/StartupHooks.h"
#include "broker/SharedBroker.h"
#include "broker/Telvar.h"

QStringList TBrokerStartupCalls::Lines(const QString& procedure, const QStringList& literals) {
    return app::CallLines(procedure, literals);
}

QString TBrokerStartupCalls::Line(const QString& procedure, const QStringList& literals) {
    return app::CallLine(procedure, literals);
}

bool TBrokerStartupCalls::UserHasKey(const QString& key) {
    return StartupHooks().UserHasKey(key);
}

void TBrokerStartupCalls::SetInactivityInterval(int milliseconds) {
    StartupHooks().SetInactivityInterval(milliseconds);
}

void TBrokerStartupCalls::ClearResults() {
    if (TTelvar* broker = SharedBroker()) {
        broker->Results().clear();
        broker->SetClearParameters(true);
        broker->SetClearResults(true);
    }
}

// After a lost connection the call layer has told the user and asked the program to end.
bool TBrokerStartupCalls::Ended() const {
    // The callback is optional: an empty one is skipped, because calling an empty std::function
    // throws. A missing broker counts as ended, and that test must come before Connected().
    const TTelvar* broker = SharedBroker();
    return (FClosed && FClosed()) || !broker || !broker->Connected();
}
