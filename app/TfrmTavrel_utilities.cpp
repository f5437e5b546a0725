// The record-unlock tool of the Utilities page: any user can release a stuck lock.
#include "app/TfrmTavrel.h"

#include "app/RemoteCalls.h"
#include "app/StartupHooks.h"
#include "app/logic/PieceText.h"
#include "app/pages/UtilitiesPage.h"
#include "foundation/controls/KDComboBox.h"

#include <QEvent>
#include <QFrame>

using namespace app;

void TfrmTavrel::ShowUnlockList() {
    FStat->pnlUnlock->show();
    FStat->orbxPTlU->SetItems(CallLines(QStringLiteral("KDTV1 GETPT")));
    FStat->orbxPTlU->setFocus();
}

void TfrmTavrel::UnlockSelected() {
    TKDComboBox* list = FStat->orbxPTlU;
    if (list->ItemIndex() < 0)
        return;
    CallLines(QStringLiteral("KDTV1 UNLOCK"), {Pc(list->Record(list->ItemIndex()), 1)});
    FStat->pnlUnlock->hide();
}
