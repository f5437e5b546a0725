/*
 * Shows one call log entry at a time as plain text, under a panel with the retention limit, a
 * timing button and the paging buttons. The constructor builds the controls and fixes the starting
 * position; the paging handlers replace FPosition and then call ShowCurrent, which redraws text
 * and distance from it. The typed limit stays in the edit box until done() passes it to the log.
 * ShowCallLogViewer covers the dialog's whole life: build, scale, exec, destroy.
 */
#include "foundation/calllog/TfrmBroker.h"

#include "base/FormScaling.h"
#include "base/MessageBox.h"
#include "foundation/calllog/TUpDown.h"
#include "foundation/controls/CaptionEdit.h"
#include "foundation/controls/DialogPlacement.h"
#include "foundation/controls/KDAutoPanel.h"
#include "foundation/remote/CallFailure.h"
#include "foundation/remote/CallLog.h"
#include "foundation/remote/RemoteCall.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QStyle>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <climits>

namespace {

// Leaves room for the tallest children, the paging buttons: top 2 + height 52 = 54. With the
// height fixed, a resize by the user changes only the children's left and width.
constexpr int kPanelHeight = 56;

// The parent panel owns and deletes the button. StrongFocus lets a click as well as Tab focus it;
// a tool button by default takes focus from Tab alone.
QToolButton* PictureButton(QWidget* parent, const char* name, const QString& text,
                           QStyle::StandardPixmap picture, const QString& hint) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setIcon(QApplication::style()->standardIcon(picture));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setToolTip(hint);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

} // namespace

TfrmBroker::TfrmBroker(THasKey hasKey, bool screenReader, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      FHasKey(std::move(hasKey)) {
    setObjectName(QStringLiteral("frmBroker"));
    setWindowTitle(QStringLiteral("Broker Calls"));
    QFont formFont(QStringLiteral("Tahoma"));
    formFont.setPointSize(8);
    setFont(formFont);
    setSizeGripEnabled(true);

    // The controls above the text keep their proportions when the window is resized.
    auto* pnlTop = new TKDAutoPanel(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setFixedHeight(kPanelHeight);

    auto* lblMaxCalls = new QLabel(QStringLiteral("Max Calls Retained"), pnlTop);
    lblMaxCalls->setObjectName(QStringLiteral("lblMaxCalls"));
    lblMaxCalls->setGeometry(8, 4, 110, 14);
    txtMaxCalls = new TCaptionEdit(pnlTop);
    txtMaxCalls->setObjectName(QStringLiteral("txtMaxCalls"));
    txtMaxCalls->SetCaption(QStringLiteral("Max Calls Retained"));
    txtMaxCalls->setToolTip(
        QStringLiteral("Enter the number of calls to be retained, or use up or down cursor keys to adjust."));
    txtMaxCalls->setGeometry(8, 22, 56, 22);
    lblMaxCalls->setBuddy(txtMaxCalls);
    udMax = new TUpDown(pnlTop);
    udMax->setObjectName(QStringLiteral("udMax"));
    udMax->setToolTip(QStringLiteral(
        "Use up- or down-cursor keys to increase or decrease the number of calls to be retained."));
    udMax->setGeometry(64, 22, 16, 22);
    // The range has to be set before the position: SetPosition keeps within the bounds, and the
    // default upper bound of 100 would cut a limit of 500 to 100.
    udMax->SetRange(1, SHRT_MAX);
    udMax->Attach(txtMaxCalls);
    udMax->SetPosition(CallLogLimit());

    auto* btnRLT = new QToolButton(pnlTop);
    btnRLT->setObjectName(QStringLiteral("btnRLT"));
    btnRLT->setText(QStringLiteral("RLT"));
    btnRLT->setToolTip(QStringLiteral("Click to measure Relative Lapsed Time for a Standard RPC"));
    btnRLT->setFocusPolicy(Qt::StrongFocus);
    btnRLT->setGeometry(92, 20, 40, 26);
    connect(btnRLT, &QToolButton::clicked, this, &TfrmBroker::btnRLTClick);

    lblCallID = new QLabel(pnlTop);
    lblCallID->setObjectName(QStringLiteral("lblCallID"));
    lblCallID->setAlignment(Qt::AlignCenter);
    lblCallID->setFrameStyle(QFrame::Panel | QFrame::Raised);
    lblCallID->setGeometry(142, 20, 150, 26);
    lblCallID->setFocusPolicy(screenReader ? Qt::StrongFocus : Qt::NoFocus);

    auto* cmdPrev = PictureButton(pnlTop, "cmdPrev", QStringLiteral("Prev"), QStyle::SP_ArrowBack,
                                  QStringLiteral("Click to see results of previous RPC in call stack."));
    cmdPrev->setGeometry(304, 2, 56, 52);
    connect(cmdPrev, &QToolButton::clicked, this, &TfrmBroker::cmdPrevClick);
    auto* cmdNext = PictureButton(pnlTop, "cmdNext", QStringLiteral("Next"), QStyle::SP_ArrowForward,
                                  QStringLiteral("Click to see results of next RPC in call stack."));
    cmdNext->setGeometry(364, 2, 56, 52);
    connect(cmdNext, &QToolButton::clicked, this, &TfrmBroker::cmdNextClick);

    memData = new QTextEdit(this);
    memData->setObjectName(QStringLiteral("memData"));
    memData->setReadOnly(true);
    memData->setLineWrapMode(QTextEdit::NoWrap);
    memData->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memData->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnlTop);
    layout->addWidget(memData, 1);
    // The child positions above are laid out for this width: cmdNext ends at 364 + 56 = 420 of
    // 427. If the panel records its ratios at this size, doubling the width to 854 puts cmdPrev at
    // 608, 112 wide.
    resize(427, 273);

    // Ten entries give 9 for both fields; an empty log gives -1 for both, and paging leaves them
    // there.
    FPosition = OpenCallLogPosition(CallLogCount());
    ShowCurrent();
}

// Draws whatever FPosition holds, so a handler must update it first. With Retained 9 and Current 7
// the label reads "Last Call Minus: 2".
void TfrmBroker::ShowCurrent() {
    QStringList lines;
    LoadCallLogEntry(lines, FPosition.Current);
    // Plain text: result lines are shown as they came, never read as markup.
    memData->setPlainText(lines.join(u'\n'));
    memData->moveCursor(QTextCursor::Start);
    lblCallID->setText(CallDistanceText(FPosition));
}

void TfrmBroker::cmdPrevClick() {
    FPosition = PreviousCall(FPosition);
    ShowCurrent();
}

void TfrmBroker::cmdNextClick() {
    FPosition = NextCall(FPosition);
    ShowCurrent();
}

void TfrmBroker::btnRLTClick() {
    QElapsedTimer lapsed;
    lapsed.start();
    bool holder = false;
    // A failed check ends here without showing a time. An empty FHasKey makes no call and counts
    // as not holding the key.
    if (!RunShowingFailure(QStringLiteral("Key Check Failed"),
                           [&] { holder = FHasKey && FHasKey(QStringLiteral("JVPROGMODE")); }))
        return;
    // Read before the result boxes open, so the time they wait for the user is not counted.
    const qint64 milliseconds = lapsed.elapsed();
    // Not holding the key only adds this message; the lapsed time follows either way.
    if (!holder)
        ShowMessageBox(QStringLiteral("How'd you get in here, anyway?!"), QStringLiteral("It's a Miracle!"),
                       0);
    ShowMessageBox(QStringLiteral("Lapsed time (milliseconds) = ") + QString::number(milliseconds) +
                       QStringLiteral("."),
                   QStringLiteral("NOTE: Strictly relative indicator:"), 0);
}

void TfrmBroker::done(int result) {
    // Takes the text itself, not udMax's position: "20" gives 20, "abc" gives 5. accept(),
    // reject() and closing the shown window all come through here.
    SetCallLogLimit(MaxCallsFromText(txtMaxCalls->text()));
    QDialog::done(result);
}

void ShowCallLogViewer(QWidget* owner, TfrmBroker::THasKey hasKey, bool screenReader) {
    TfrmBroker dialog(std::move(hasKey), screenReader, owner);
    // Scaling comes before exec() because showEvent centres the dialog by the size it has then.
    ScaleFormAndControlsToMainFont(&dialog);
    dialog.exec();
}

bool UserHasKey(const QString& key) {
    return CallRemoteLine(QStringLiteral("KDWU HASKEY"), {key}) == u"1";
}

void TfrmBroker::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CentreOverOwner(this);
}
