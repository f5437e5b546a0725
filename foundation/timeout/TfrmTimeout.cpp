/*
 * Runs the count-down on one repeating timer whose interval changes once. The constructor fills
 * the window, beeps and starts the long first stage; each firing then lowers FCount until zero
 * accepts the dialog, while the button or a rejection stops the timer and sets FContinue. The
 * result therefore reads the other way round from habit: accepted means the time ran out, rejected
 * means the user stayed.
 */
#include "foundation/timeout/TfrmTimeout.h"

#include "foundation/controls/DialogPlacement.h"

#include "foundation/timeout/TimeoutClock.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int kFirstStageMs = 5000;
constexpr int kSecondMs = 1000;
constexpr int kStartCount = 20;

// The window is brought back before anything is shown, so the count-down is seen.
void RestoreApplication() {
    // Clears only the minimised flag, so a maximised window comes back maximised; hidden windows
    // stay hidden.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->isMinimized())
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
}

} // namespace

TfrmTimeout::TfrmTimeout(TTimeoutClock& clock, std::function<void()> beep, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), FBeep(std::move(beep)),
      timCountDown(clock.NewTimer()) {
    setObjectName(QStringLiteral("frmTimeout"));
    setWindowTitle(QStringLiteral("Tavrel Timeout"));
    QFont formFont(QStringLiteral("Tahoma"));
    formFont.setPointSize(8);
    setFont(formFont);

    auto* label1 = new QLabel(QStringLiteral("Zelvo Tavrel has been idle and will close!"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = label1->font();
    bold.setBold(true);
    label1->setFont(bold);
    auto* label2 = new QLabel(QStringLiteral("Press the button to continue working with Tavrel."), this);
    label2->setObjectName(QStringLiteral("Label2"));
    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    lblCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont large = lblCount->font();
    large.setPixelSize(24);
    lblCount->setFont(large);
    auto* cmdContinue = new QPushButton(QStringLiteral("Don't Close Tavrel"), this);
    cmdContinue->setObjectName(QStringLiteral("cmdContinue"));
    cmdContinue->setDefault(true);
    connect(cmdContinue, &QPushButton::clicked, this, &TfrmTimeout::cmdContinueClick);

    auto* layout = new QGridLayout(this);
    layout->addWidget(label1, 0, 0, 1, 2);
    layout->addWidget(label2, 1, 0, 1, 2);
    layout->addWidget(cmdContinue, 2, 0, Qt::AlignLeft);
    layout->addWidget(lblCount, 2, 1);
    resize(247, 102);

    RestoreApplication();
    if (owner)
        owner->raise();
    if (FBeep)
        FBeep();
    FCount = kStartCount;
    lblCount->setText(QString::number(FCount));
    connect(timCountDown.get(), &TClockTimer::Fired, this, &TfrmTimeout::timCountDownTimer);
    timCountDown->Start(kFirstStageMs);
}

// Defined here, where TClockTimer is complete: the header only declares it, and unique_ptr needs
// the full type to delete it.
TfrmTimeout::~TfrmTimeout() = default;

void TfrmTimeout::reject() {
    cmdContinueClick();
}

void TfrmTimeout::cmdContinueClick() {
    FContinue = true;
    timCountDown->Stop();
    // Qualified with the base class because the virtual reject() leads back here and would recurse
    // without end.
    QDialog::reject();
}

void TfrmTimeout::timCountDownTimer() {
    // True at the first firing only, since the count just falls: at 5 s it drops to 19 and the
    // interval to one second, and 19 more firings reach 0 at 5 + 19 = 24 s.
    if (FCount == kStartCount) {
        if (FBeep)
            FBeep();
        timCountDown->Start(kSecondMs);
    }
    --FCount;
    lblCount->setText(QString::number(FCount));
    if (FCount <= 0) {
        timCountDown->Stop();
        accept();
    }
}

void TfrmTimeout::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CentreOverOwner(this);
}
