#include "app/pages/UtilitiesPage.h"

#include "app/pages/PageKit.h"
#include "foundation/controls/KDComboBox.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace app;

TUtilitiesPage::TUtilitiesPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tsSTAT"));

    gbxUnlock = MakeGroup(this, QStringLiteral("gbxUnlock"), QStringLiteral("Unlock Record:"));
    btnUnlockShow = MakeButton(gbxUnlock, QStringLiteral("btnUnlockShow"), QStringLiteral("U&nlock"));
    pnlUnlock = Named(new QFrame(gbxUnlock), QStringLiteral("pnlUnlock"));
    pnlUnlock->setFrameShape(QFrame::StyledPanel);
    // An edit box over a list that is always shown: typing a name or "last initial/last 4"
    // finds the patient in the sorted list.
    orbxPTlU = Named(new TKDComboBox(pnlUnlock), QStringLiteral("orbxPTlU"));
    orbxPTlU->SetStyle(TKDComboStyle::orcsSimple);
    orbxPTlU->SetPieces(QStringLiteral("2,3"));
    orbxPTlU->SetTabPositions(QStringLiteral("5,45"));
    orbxPTlU->SetSorted(true);
    orbxPTlU->SetCaption(QStringLiteral("Anticoagulation Clinic Patient List"));
    connect(orbxPTlU, &TKDComboBox::Entered, this, [this] {
        if (orbxPTlU->Count() > 0)
            orbxPTlU->SetItemIndex(0);
        emit ListEntered();
    });
    btnUnlock = MakeButton(pnlUnlock, QStringLiteral("btnUnlock"), QStringLiteral("&Unlock"));
    btnUnlockCancel = MakeButton(pnlUnlock, QStringLiteral("btnUnlockCancel"), QStringLiteral("&Cancel"));
    auto* panel = new QGridLayout(pnlUnlock);
    panel->addWidget(MakeLabel(pnlUnlock, QStringLiteral("lblPTlU"),
                               QStringLiteral("Anticoagulation Clinic Patient List:")),
                     0, 0);
    panel->addWidget(MakeLabel(pnlUnlock, QStringLiteral("lblLast4"), QStringLiteral("Last 4 SSN")), 0, 1,
                     Qt::AlignRight);
    panel->addWidget(orbxPTlU, 1, 0, 1, 2);
    // The list takes the panel's height; the heading stays on top of it.
    panel->setRowStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnUnlock);
    buttons->addWidget(btnUnlockCancel);
    panel->addLayout(buttons, 2, 0, 1, 2);
    pnlUnlock->hide();
    auto* unlock = new QVBoxLayout(gbxUnlock);
    unlock->addWidget(btnUnlockShow, 0, Qt::AlignLeft | Qt::AlignTop);
    unlock->addWidget(pnlUnlock, 10);
    unlock->addStretch(1);

    lblPCGoalLast = MakeLabel(this, QStringLiteral("lblPCGoalLast"), QStringLiteral("Percent in Goal last"));
    lblPCGoalLast->installEventFilter(this);
    pnlPCExplain = Named(new QFrame(this), QStringLiteral("pnlPCExplain"));
    pnlPCExplain->setFrameShape(QFrame::StyledPanel);
    auto* explain = MakeLabel(
        pnlPCExplain, QStringLiteral("lblPCExplain"),
        QStringLiteral("Percent of the clinic's patients whose last INR was within their goal range."));
    explain->setWordWrap(true);
    (new QVBoxLayout(pnlPCExplain))->addWidget(explain);
    pnlPCExplain->hide();
    pnlLoadExplain = Named(new QFrame(this), QStringLiteral("pnlLoadExplain"));
    auto* load = MakeLabel(
        pnlLoadExplain, QStringLiteral("lblLoadExplain"),
        QStringLiteral("Clinic load: the number of patients due for a draw on each of the next days."));
    load->setWordWrap(true);
    (new QVBoxLayout(pnlLoadExplain))->addWidget(load);

    auto* statistics = new QVBoxLayout;
    statistics->addWidget(lblPCGoalLast);
    statistics->addWidget(pnlPCExplain);
    statistics->addWidget(pnlLoadExplain);
    statistics->addStretch();
    auto* page = new QHBoxLayout(this);
    page->addWidget(gbxUnlock, 1);
    page->addLayout(statistics, 1);
}

// Hovering "Percent in Goal last" explains it in place of the clinic-load explanation.
bool TUtilitiesPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lblPCGoalLast) {
        if (event->type() == QEvent::Enter) {
            pnlPCExplain->show();
            pnlLoadExplain->hide();
        } else if (event->type() == QEvent::Leave) {
            pnlPCExplain->hide();
        }
    }
    return QWidget::eventFilter(watched, event);
}
