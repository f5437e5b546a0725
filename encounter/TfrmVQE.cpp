/*
 * Runs a modal dialog that shows a patient's service connection text and collects the answers to
 * the condition questions. Initialize fills it from two server calls and must come before the
 * dialog is shown; the answers then travel from the check box frame into FData when OK is clicked.
 * Incomplete answers close the dialog with its own result code, and AskVisitConditions opens it
 * again until it is completed or cancelled.
 */
#include "encounter/TfrmVQE.h"

#include "base/MessageBox.h"
#include "broker/SharedBroker.h"
#include "broker/Telvar.h"
#include "encounter/TfraVisitRelated.h"
#include "encounter/VQEData.h"
#include "foundation/remote/RemoteCall.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include <utility>

namespace {

// Puts the caret at the start whenever the text area is entered.
class TCaretAtStart : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn)
            if (auto* edit = qobject_cast<QPlainTextEdit*>(watched))
                edit->moveCursor(QTextCursor::Start);
        // False lets the text area handle the focus event itself as well.
        return false;
    }
};

} // namespace

// FData is borrowed, not owned: the object passed in, or the program-wide one for null, has to
// outlive the dialog.
TfrmVQE::TfrmVQE(QWidget* parent, TVQEData* data)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      FData(data ? data : &ProgramVQEData()) {
    setObjectName(QStringLiteral("frmVQE"));
    setWindowTitle(QStringLiteral("Service Connection"));
    setFixedSize(444, 214);

    FText = new QPlainTextEdit(this);
    FText->setObjectName(QStringLiteral("memSC"));
    FText->setReadOnly(true);
    FText->setFrameStyle(QFrame::NoFrame);
    FText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The server's lines are shown as they are, one line each (a long one scrolls sideways).
    FText->setLineWrapMode(QPlainTextEdit::NoWrap);
    QPalette face = FText->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Window));
    FText->setPalette(face);
    FText->setAccessibleName(QStringLiteral("Service Connection"));
    FText->installEventFilter(new TCaretAtStart(FText));

    FFrame = new TfraVisitRelated(this);

    FOK = new QPushButton(QStringLiteral("&OK"), this);
    FOK->setObjectName(QStringLiteral("btnOK"));
    FOK->setToolTip(QStringLiteral("Click to Accept changes"));
    FOK->setDefault(true);
    FCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    FCancel->setObjectName(QStringLiteral("btnCancel"));
    FCancel->setToolTip(QStringLiteral("Click to Cancel Changes"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FOK);
    buttons->addWidget(FCancel);
    auto* right = new QVBoxLayout;
    right->addWidget(FFrame, 1);
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(FText, 1);
    layout->addLayout(right, 1);

    connect(FOK, &QPushButton::clicked, this, &TfrmVQE::OKClicked);
    connect(FCancel, &QPushButton::clicked, this, [this] { done(rsCancel); });
}

// Clearing first means a failed SCDIS call leaves an empty text, not an earlier patient's. The
// questions must be enabled by InitAllow before InitRelated puts the kept answers on them.
void TfrmVQE::Initialize(const QString& patient, const QString& encounterDate, const QString& location) {
    FText->clear();
    CallRemote(QStringLiteral("KDWVQE SCDIS"), {TCallArg(patient)});
    const TTelvar* broker = SharedBroker();
    FText->setPlainText(broker ? broker->Results().join(QLatin1Char('\n')) : QString());
    const QString line = CallRemoteLine(QStringLiteral("KDWVQE SCSEL"),
                                        {TCallArg(patient), TCallArg(encounterDate), TCallArg(location)});
    FConditions = ParseSCConditions(line);
    FFrame->InitAllow(FConditions);
    FFrame->InitRelated(*FData);
}

QString TfrmVQE::GetSCString() const {
    return ::GetSCString(*FData);
}

void TfrmVQE::Clear() {
    FData->Clear();
}

// The answers go into FData before the check, so those already given survive an incomplete
// attempt. The flag has to be set before done, for the next showEvent to find it.
void TfrmVQE::OKClicked() {
    FFrame->GetRelated(*FData);
    const std::optional<TMissingAnswer> missing =
        FirstMissingAnswer(FConditions, *FData, FFrame->ServiceConnectedYesChecked());
    if (missing) {
        ShowMessageBox(missing->Text, missing->Caption, 48);
        FKeepPlace = true;
        done(rsIncomplete);
        return;
    }
    done(rsOK);
}

void TfrmVQE::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Reading the flag also resets it, so it spares a single showing from being centred again.
    if (!std::exchange(FKeepPlace, false))
        CentreOnMainWindow();
    if (FScreenReader)
        FText->setFocus();
    else
        FFrame->setFocus();
}

void TfrmVQE::CentreOnMainWindow() {
    QWidget* main = parentWidget() ? parentWidget()->window() : nullptr;
    if (!main)
        return;
    const QRect frame = main->frameGeometry();
    // With the main window at left 100 and 1000 wide, this 444 wide dialog goes to 100 + (1000 -
    // 444) / 2 = 378.
    move(frame.left() + (frame.width() - width()) / 2, frame.top() + (frame.height() - height()) / 2);
}

// Any result other than 1 or 2 shows the dialog again. That is why Escape must answer rsCancel:
// QDialog's own rejected code is 0 and would keep the loop going.
bool AskVisitConditions(TfrmVQE& dialog) {
    int result = 0;
    do
        result = dialog.exec();
    while (result != TfrmVQE::rsOK && result != TfrmVQE::rsCancel);
    return result == TfrmVQE::rsOK;
}
