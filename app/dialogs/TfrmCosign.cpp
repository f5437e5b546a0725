/*
 * Lets the user search for a person by name and answers the identifier of the one chosen. Each
 * change of the name field refills the list from the server; a click on an entry, or Enter in the
 * field, takes an entry, which stores its identifier and enables the OK button. OK then checks the
 * choice by the current mode before the dialog closes. The same dialog object serves many
 * requests, so Choose sets the mode and clears the identifier before showing it.
 */
#include "app/dialogs/TfrmCosign.h"

#include "app/RemoteCalls.h"
#include "app/logic/notes/NoteSigningRules.h"
#include "app/pages/PageKit.h"
#include "base/MessageBox.h"
#include "base/Pieces.h"
#include "foundation/controls/KDListBox.h"
#include "foundation/remote/CallFailure.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

using namespace app;

namespace {

// Qt reports the main key as Return and the keypad key as Enter.
bool IsEnter(const QKeyEvent* key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// The warnings of a choice the "&OK" cannot take, by mode.
struct TChoiceTexts {
    QString NothingTyped, NothingTypedCaption, Unrecognized, UnrecognizedCaption;
};

const TChoiceTexts& CosignerTexts() {
    static const TChoiceTexts texts{
        QStringLiteral("No cosigner is selected."), QStringLiteral("Select Cosigner"),
        QStringLiteral("Unrecognized selection.\r\nPlease click on the provider who will cosign your note."),
        QStringLiteral("Select Cosigner")};
    return texts;
}

const TChoiceTexts& ProviderTexts() {
    static const TChoiceTexts texts{
        QStringLiteral("No Pharmacist selected."), QStringLiteral("Need Pharmacist"),
        QStringLiteral(
            "Unrecognized selection.\r\nPlease click on the pharmacist who will sign the lab order."),
        QStringLiteral("Select Pharmacist")};
    return texts;
}

} // namespace

TfrmCosign::TfrmCosign(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmCosign"));
    setWindowTitle(QStringLiteral("Choose a Co-signer:"));
    setModal(true);
    FBanner = MakeLabel(this, QStringLiteral("lblCoSign"),
                        QStringLiteral("You must choose a co-signer before signing this document."));
    FBanner->setWordWrap(true);
    FName = MakeEdit(this, QStringLiteral("edtCoSign"), QStringLiteral("Co-signer name"));
    FList = new TKDListBox(this);
    FList->setObjectName(QStringLiteral("lbCoSign"));
    // Shows pieces 2 and 3 of each record; piece 1, the identifier, stays out of sight and is read
    // by TakeEntry.
    FList->SetPieces(QStringLiteral("2,3"));
    FList->SetTabPositions(QStringLiteral("30"));
    FList->SetCaption(QStringLiteral("People who may sign"));
    FOk = MakeButton(this, QStringLiteral("butCoSign"), QStringLiteral("&OK"));
    FCancel = MakeButton(this, QStringLiteral("butXCoSign"), QStringLiteral("&Cancel Note"));
    // Enter in the name field has its own meaning; no button answers it for the dialog.
    FOk->setAutoDefault(false);
    FCancel->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FOk);
    buttons->addWidget(FCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FBanner);
    layout->addWidget(FName);
    layout->addWidget(FList, 1);
    layout->addLayout(buttons);
    resize(380, 340);

    // Lets eventFilter see the field's keys before the field itself does.
    FName->installEventFilter(this);
    connect(FName, &QLineEdit::textChanged, this, &TfrmCosign::edtCoSignChange);
    connect(FList, &TKDListBox::Clicked, this, &TfrmCosign::lbCoSignClick);
    connect(FOk, &QPushButton::clicked, this, &TfrmCosign::butCoSignClick);
    connect(FCancel, &QPushButton::clicked, this, &TfrmCosign::butXCoSignClick);
}

notes::TCosignChoice TfrmCosign::Choose(const notes::TCosignRequest& request) {
    FMode = request.Mode;
    // Without this, the person chosen for an earlier request could be answered again.
    FChosenId.clear();
    if (!request.DefaultId.isEmpty() || !request.DefaultName.isEmpty())
        OfferDefault(request.DefaultId, request.DefaultName);
    PrepareForMode(request.Mode);
    if (exec() != QDialog::Accepted)
        return {};
    return {true, FChosenId};
}

// Every mode other than OrderingProvider gets the co-signer wording, None included.
void TfrmCosign::PrepareForMode(notes::TCosignMode mode) {
    const bool order = mode == notes::TCosignMode::OrderingProvider;
    FCancel->setText(order ? QStringLiteral("&Cancel Order") : QStringLiteral("&Cancel Note"));
    FCancel->setAccessibleName(order ? QStringLiteral("Cancel Order") : QStringLiteral("Cancel Note"));
    FBanner->setText(order ? QStringLiteral("You must choose a Provider before placing order(s).")
                           : QStringLiteral("You must choose a co-signer before signing this document."));
    FBanner->setAccessibleName(FBanner->text());
    setWindowTitle(order ? QStringLiteral("Choose a Provider for the Order(s).")
                         : QStringLiteral("Choose a Co-signer:"));
}

// The default person heads the list and stands in the name field, selected.
void TfrmCosign::OfferDefault(const QString& id, const QString& name) {
    // A failing search is not caught here and goes to the caller of Choose, unlike one in
    // edtCoSignChange.
    FList->SetItems(CallLines(QStringLiteral("KDWTPP GETCOS"), {name.toUpper(), QStringLiteral("1"), {}}));
    // A changed text triggers edtCoSignChange, which refills the list, so the default person can
    // be selected only afterwards. If the field already holds this name, no signal comes and the
    // list filled above stands.
    FName->setText(name);
    FList->SelectByID(id);
}

void TfrmCosign::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FName->setFocus();
    // OK starts disabled even when a default person is offered; an entry must first be taken by
    // click or Enter.
    FOk->setEnabled(false);
}

bool TfrmCosign::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FName && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (IsEnter(key)) {
            if (event->type() == QEvent::KeyPress)
                edtCoSignKeyPress();
            // Both press and release of Enter are swallowed. A release let through would reach the
            // test below and disable the OK button that the press had just enabled.
            return true;
        }
        // Releasing any other key in the field, an arrow key included, disables OK until an entry
        // is taken again.
        if (event->type() == QEvent::KeyRelease)
            FOk->setEnabled(false);
    }
    return QDialog::eventFilter(watched, event);
}

// Search as the name is typed: the list starts at the text without its last two characters,
// so a misspelt ending still finds the name.
void TfrmCosign::edtCoSignChange() {
    try {
        FList->SetItems(CallLines(QStringLiteral("KDWTPP GETCOS"),
                                  {notes::CosignerSearchText(FName->text()), QStringLiteral("1"), {}}));
    } catch (const std::exception& error) {
        // The failure is shown here because an exception must not leave a slot called by a Qt
        // signal.
        ShowCallFailure(error, QStringLiteral("Co-signer Search"));
    }
}

// Enter works in two steps: the first press takes the top entry of the list and enables OK, the
// next one clicks OK. With an empty list and OK disabled it does nothing.
void TfrmCosign::edtCoSignKeyPress() {
    if (FOk->isEnabled()) {
        FOk->click();
        return;
    }
    if (FList->Count() > 0)
        TakeEntry(FList->Record(0));
}

void TfrmCosign::lbCoSignClick() {
    if (FList->ItemIndex() >= 0)
        TakeEntry(FList->Record(FList->ItemIndex()));
}

// A record "12^DOE,JANE^X" gives identifier 12 and the name DOE,JANE. Setting the name runs the
// search again through edtCoSignChange, so the list may change under the entry just clicked.
void TfrmCosign::TakeEntry(const QString& record) {
    FChosenId = PieceOf(record, u'^', 1);
    FName->setText(PieceOf(record, u'^', 2));
    FOk->setEnabled(true);
}

bool TfrmCosign::CheckChoice() {
    const TChoiceTexts& texts =
        FMode == notes::TCosignMode::OrderingProvider ? ProviderTexts() : CosignerTexts();
    if (FChosenId.isEmpty()) {
        if (FName->text().isEmpty()) {
            ShowMessageBox(texts.NothingTyped, texts.NothingTypedCaption, kMbWarning);
            return false;
        }
        // Text was typed but no entry taken: the highlighted entry, if there is one, is taken as
        // if clicked, and the test below judges the result.
        lbCoSignClick();
    }
    if (!notes::IsChosenPerson(FChosenId)) {
        ShowMessageBox(texts.Unrecognized, texts.UnrecognizedCaption, kMbWarning);
        return false;
    }
    return true;
}

void TfrmCosign::butCoSignClick() {
    // Mode None accepts without any check. In the other modes an emptied name field keeps the
    // dialog open even when an identifier is still held from an earlier entry.
    if (FMode != notes::TCosignMode::None && (!CheckChoice() || FName->text().isEmpty()))
        return;
    QDialog::accept();
}

// Escape and the close box cancel as this button does: nobody is chosen.
void TfrmCosign::butXCoSignClick() {
    QDialog::reject();
}
