#include "app/pages/UtilitiesPage.h"

#include "app/logic/PieceText.h"
#include "app/pages/PageKit.h"
#include "foundation/controls/KDComboBox.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace app;

struct TUtilitiesControls {
    QGroupBox* gbxUnlock = nullptr;
    QPushButton* btnUnlockShow = nullptr;
    QFrame* pnlUnlock = nullptr;
    TKDComboBox* orbxPTlU = nullptr;
    QPushButton* btnUnlock = nullptr;
    QPushButton* btnUnlockCancel = nullptr;
    QLabel* lblPCGoalLast = nullptr;
    QFrame* pnlPCExplain = nullptr;
    QFrame* pnlLoadExplain = nullptr;
};

TUtilitiesPage::TUtilitiesPage(QWidget* parent)
    : QWidget(parent), FUi(std::make_unique<TUtilitiesControls>()) {
    TUtilitiesControls& u = *FUi;
    setObjectName(QStringLiteral("tsSTAT"));

    u.gbxUnlock = MakeGroup(this, QStringLiteral("gbxUnlock"), QStringLiteral("Unlock Record:"));
    u.btnUnlockShow = MakeButton(u.gbxUnlock, QStringLiteral("btnUnlockShow"), QStringLiteral("U&nlock"));
    u.pnlUnlock = Named(new QFrame(u.gbxUnlock), QStringLiteral("pnlUnlock"));
    u.pnlUnlock->setFrameShape(QFrame::StyledPanel);
    // An edit box over a list that is always shown: typing a name or "last initial/last 4"
    // finds the patient in the sorted list.
    u.orbxPTlU = Named(new TKDComboBox(u.pnlUnlock), QStringLiteral("orbxPTlU"));
    u.orbxPTlU->SetStyle(TKDComboStyle::orcsSimple);
    u.orbxPTlU->SetPieces(QStringLiteral("2,3"));
    u.orbxPTlU->SetTabPositions(QStringLiteral("5,45"));
    u.orbxPTlU->SetSorted(true);
    u.orbxPTlU->SetCaption(QStringLiteral("Anticoagulation Clinic Patient List"));
    connect(u.orbxPTlU, &TKDComboBox::Entered, this, [this] {
        if (FUi->orbxPTlU->Count() > 0)
            FUi->orbxPTlU->SetItemIndex(0);
        emit ListEntered();
    });
    u.btnUnlock = MakeButton(u.pnlUnlock, QStringLiteral("btnUnlock"), QStringLiteral("&Unlock"));
    u.btnUnlockCancel = MakeButton(u.pnlUnlock, QStringLiteral("btnUnlockCancel"), QStringLiteral("&Cancel"));
    auto* panel = new QGridLayout(u.pnlUnlock);
    panel->addWidget(MakeLabel(u.pnlUnlock, QStringLiteral("lblPTlU"),
                               QStringLiteral("Anticoagulation Clinic Patient List:")),
                     0, 0);
    panel->addWidget(MakeLabel(u.pnlUnlock, QStringLiteral("lblLast4"), QStringLiteral("Last 4 SSN")), 0, 1,
                     Qt::AlignRight);
    panel->addWidget(u.orbxPTlU, 1, 0, 1, 2);
    // The list takes the panel's height; the heading stays on top of it.
    panel->setRowStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(u.btnUnlock);
    buttons->addWidget(u.btnUnlockCancel);
    panel->addLayout(buttons, 2, 0, 1, 2);
    u.pnlUnlock->hide();
    auto* unlock = new QVBoxLayout(u.gbxUnlock);
    unlock->addWidget(u.btnUnlockShow, 0, Qt::AlignLeft | Qt::AlignTop);
    unlock->addWidget(u.pnlUnlock, 10);
    unlock->addStretch(1);

    u.lblPCGoalLast =
        MakeLabel(this, QStringLiteral("lblPCGoalLast"), QStringLiteral("Percent in Goal last"));
    u.lblPCGoalLast->installEventFilter(this);
    u.pnlPCExplain = Named(new QFrame(this), QStringLiteral("pnlPCExplain"));
    u.pnlPCExplain->setFrameShape(QFrame::StyledPanel);
    auto* explain = MakeLabel(
        u.pnlPCExplain, QStringLiteral("lblPCExplain"),
        QStringLiteral("Percent of the clinic's patients whose last INR was within their goal range."));
    explain->setWordWrap(true);
    (new QVBoxLayout(u.pnlPCExplain))->addWidget(explain);
    u.pnlPCExplain->hide();
    u.pnlLoadExplain = Named(new QFrame(this), QStringLiteral("pnlLoadExplain"));
    auto* load = MakeLabel(
        u.pnlLoadExplain, QStringLiteral("lblLoadExplain"),
        QStringLiteral("Clinic load: the number of patients due for a draw on each of the next days."));
    load->setWordWrap(true);
    (new QVBoxLayout(u.pnlLoadExplain))->addWidget(load);

    auto* statistics = new QVBoxLayout;
    statistics->addWidget(u.lblPCGoalLast);
    statistics->addWidget(u.pnlPCExplain);
    statistics->addWidget(u.pnlLoadExplain);
    statistics->addStretch();
    auto* page = new QHBoxLayout(this);
    page->addWidget(u.gbxUnlock, 1);
    page->addLayout(statistics, 1);

    connect(u.btnUnlockShow, &QPushButton::clicked, this, &TUtilitiesPage::UnlockListRequested);
    connect(u.btnUnlock, &QPushButton::clicked, this, &TUtilitiesPage::UnlockRequested);
    connect(u.btnUnlockCancel, &QPushButton::clicked, u.pnlUnlock, &QWidget::hide);
}

TUtilitiesPage::~TUtilitiesPage() = default;

void TUtilitiesPage::ShowUnlockList(const QStringList& patients) {
    FUi->pnlUnlock->show();
    FUi->orbxPTlU->SetItems(patients);
    FUi->orbxPTlU->setFocus();
}

void TUtilitiesPage::HideUnlockList() {
    FUi->pnlUnlock->hide();
}

QString TUtilitiesPage::ChosenPatientId() const {
    const TKDComboBox* list = FUi->orbxPTlU;
    return list->ItemIndex() < 0 ? QString() : Pc(list->Record(list->ItemIndex()), 1);
}

QString TUtilitiesPage::ChosenPatientName() const {
    const TKDComboBox* list = FUi->orbxPTlU;
    return list->ItemIndex() < 0 ? QString() : Pc(list->Record(list->ItemIndex()), 2);
}

// Hovering "Percent in Goal last" explains it in place of the clinic-load explanation.
bool TUtilitiesPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FUi->lblPCGoalLast) {
        if (event->type() == QEvent::Enter) {
            FUi->pnlPCExplain->show();
            FUi->pnlLoadExplain->hide();
        } else if (event->type() == QEvent::Leave) {
            FUi->pnlPCExplain->hide();
        }
    }
    return QWidget::eventFilter(watched, event);
}
