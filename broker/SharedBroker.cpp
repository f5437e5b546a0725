#include "broker/SharedBroker.h"

#include "broker/Telvar.h"

#include <QPointer>

namespace {

// Guarded: when its owner (the application object) frees it first, this reads as null.
QPointer<TTelvar> gSharedBroker;

} // namespace

TTelvar* SharedBroker() {
    return gSharedBroker.data();
}

TTelvar& EnsureSharedBroker(QObject* owner) {
    if (gSharedBroker.isNull()) {
        auto* broker = new TTelvar(owner);
        broker->SetKernelLogIn(true);
        broker->LogIn().Mode = TLoginMode::lmAppHandle;
        broker->SetClearParameters(true);
        broker->SetClearResults(true);
        broker->SetDebugMode(false);
        gSharedBroker = broker;
    }
    return *gSharedBroker;
}

void FreeSharedBroker() {
    delete gSharedBroker.data();
    gSharedBroker.clear();
}
