// Note signing and the lab orders of the next draw: the co-signer or ordering provider
// decision, the order call and the filing of the pending note.
#include "app/TfrmTavrel.h"

#include "app/RemoteCalls.h"
#include "app/pages/ExitPage.h"
#include "app/pages/PageKit.h"
#include "base/MessageBox.h"
#include "base/Pieces.h"

using namespace app;

QString TfrmTavrel::CheckCosignature(const QString& noteTitle) {
    FRun.CosignerId.clear();
    QString answer;
    if (FRun.CosignMode == 1 && !noteTitle.isEmpty()) {
        answer = CallLine(QStringLiteral("NTQ REQUIRES COSIGNATURE"),
                          {noteTitle, QStringLiteral("0"), FRun.UserId});
    } else if (FRun.CosignMode == 2) {
        const auto holds = [](const char* key) {
            return CallLine(QStringLiteral("KDWU HASKEY"), {QString::fromLatin1(key)}) == u"1";
        };
        if (holds("KDES"))
            answer = QStringLiteral("0");
        else if (!holds("KDELSE") || !holds("PROVIDER"))
            answer = QStringLiteral("1");
        else
            answer = QStringLiteral("0");
    }
    return answer;
}

void TfrmTavrel::OrderLab(const QString& patient, const QString& provider, const QString& test) {
    QString item;
    if (test == u"INR")
        item = FSite.InrOrderItem;
    else if (test == u"CBC")
        item = FSite.CbcOrderItem;
    QString when = ShortDateText(FExit->NextDrawDate());
    if (FExit->DrawTimeShown())
        when += u'@' + FExit->DrawTime().toString(QStringLiteral("HH:mm"));
    const QString reply =
        CallLine(QStringLiteral("KDTV ORDER"), {patient, provider, FRun.EncounterLocation, item, when});
    if (PieceOf(reply, u'^', 1) == u"0")
        ShowMessageBox(PieceOf(reply, u'^', 2), QStringLiteral("Order Failed!"), kMbErrorOkCancel);
}

void TfrmTavrel::FileProgressNote() {
    // No note is created yet in this run, so there is none to file.
    if (FRun.NoteId.isEmpty())
        return;
}

void TfrmTavrel::SubmitNote() {
    // The note editor is not built yet: there is nothing to submit.
}
