// The record-unlock tool of the Utilities page: any user can release a stuck lock.
#include "app/TfrmTavrel.h"

#include "app/RemoteCalls.h"
#include "app/pages/UtilitiesPage.h"

using namespace app;

void TfrmTavrel::ShowUnlockList() {
    FStat->ShowUnlockList(CallLines(QStringLiteral("KDTV1 GETPT")));
}

void TfrmTavrel::UnlockSelected() {
    const QString patient = FStat->ChosenPatientId();
    if (patient.isEmpty())
        return;
    CallLines(QStringLiteral("KDTV1 UNLOCK"), {patient});
    FStat->HideUnlockList();
}
