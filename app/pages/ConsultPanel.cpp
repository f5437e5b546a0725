/*
 * Shows a list of consults and reports which one is meant. The two buttons only pass their clicks
 * on as signals: the panel neither hides itself nor acts on the choice, so the receiver reads
 * ChosenConsult and calls Close.
 */
#include "app/pages/ConsultPanel.h"

#include "app/pages/PageKit.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QVBoxLayout>

using namespace app;

TConsultPanel::TConsultPanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("pnlConsult"));
    setFrameShape(QFrame::StyledPanel);
    const QString caption = QStringLiteral("Choose the pending consult to resolve:");
    QLabel* label = MakeLabel(this, QStringLiteral("lblConsult"), caption);
    FList = Named(new QListWidget(this), QStringLiteral("lbxConsult"));
    FList->setAccessibleName(caption);
    FOk = MakeButton(this, QStringLiteral("btnConsult"), QStringLiteral("&OK"));
    FCancel = MakeButton(this, QStringLiteral("btnCanCon"), QStringLiteral("&Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FOk);
    buttons->addWidget(FCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(FList, 1);
    layout->addLayout(buttons);
    connect(FOk, &QPushButton::clicked, this, &TConsultPanel::OkClicked);
    connect(FCancel, &QPushButton::clicked, this, &TConsultPanel::CancelClicked);
    // Starts hidden and appears only through Open.
    hide();
}

// Replaces the earlier list, so a second call does not add to it.
void TConsultPanel::ShowConsults(const QStringList& lines) {
    FList->clear();
    FList->addItems(lines);
}

void TConsultPanel::ClearConsults() {
    FList->clear();
}

int TConsultPanel::ConsultCount() const {
    return FList->count();
}

QString TConsultPanel::ChosenConsult() const {
    // A single entry needs no highlight. With more, the current item must also be selected, since
    // a list can have a current item that is not highlighted.
    if (FList->count() == 1)
        return FList->item(0)->text();
    const QListWidgetItem* current = FList->currentItem();
    return current && current->isSelected() ? current->text() : QString();
}

void TConsultPanel::Open() {
    show();
    // Puts the panel above sibling widgets that overlap it.
    raise();
    FList->setFocus();
}

void TConsultPanel::Close() {
    hide();
}
