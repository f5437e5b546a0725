/*
 * Builds the two statistic boxes and shows the server's reply lines in them. Each box keeps the
 * raw reply and lets a function of the logic layer split it into figure and count. The percent box
 * has no separate flag for stable or all visits: its title is that state, set by StartUpFlag and
 * read and changed by Switch. StartUpFlag therefore belongs before the first request, so that
 * title and figure agree.
 */
#include "app/flowsheet/GoalStatistics.h"

#include "app/logic/GoalFigures.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

TPercentInGoalBox::TPercentInGoalBox(QWidget* parent)
    : QGroupBox(QString::fromUtf16(kPercentStableTitle), parent) {
    setObjectName(QStringLiteral("gbxPercentGoal"));
    FCount = new QLabel(this);
    FCount->setObjectName(QStringLiteral("lblPercentCount"));
    FPercent = new QLabel(this);
    FPercent->setObjectName(QStringLiteral("lblPercent"));
    QFont strong = FPercent->font();
    strong.setBold(true);
    FPercent->setFont(strong);
    FSwitch = new QPushButton(QStringLiteral("&Switch"), this);
    FSwitch->setObjectName(QStringLiteral("btnSwitch"));
    FSwitch->setToolTip(QStringLiteral("Switch between stable visits and all visits"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(FCount, 0, 0);
    layout->addWidget(FPercent, 0, 1);
    layout->addWidget(FSwitch, 1, 0, 1, 2, Qt::AlignRight);
    connect(FSwitch, &QPushButton::clicked, this, &TPercentInGoalBox::Switch);
}

QString TPercentInGoalBox::StartUpFlag() {
    setTitle(QString::fromUtf16(kPercentStableTitle));
    return QStringLiteral("1");
}

void TPercentInGoalBox::ShowReply(const QString& reply) {
    FReply = reply;
    // Takes back the grey of GreyOut, since a new reply brings a new figure.
    FPercent->setEnabled(true);
    const app::TFigureText shown = app::PercentInGoalText(reply);
    FPercent->setText(shown.Figure);
    FCount->setText(shown.Count);
}

void TPercentInGoalBox::Switch() {
    // Without a way to ask the server the box stays as it is, so the title always
    // names the figure shown.
    if (!FCall)
        return;
    // With the stable title showing, toStable is false and the flag sent is empty, which asks for
    // all visits.
    const bool toStable = title() != QString::fromUtf16(kPercentStableTitle);
    const QString flag = toStable ? QStringLiteral("1") : QString();
    QString reply;
    try {
        reply = FCall(flag);
    } catch (...) {
        // The call layer has reported the failure; the figure shown is still the old one.
        return;
    }
    // The title changes only after the call has returned; set earlier, it would name the wrong
    // figure when the call throws.
    setTitle(QString::fromUtf16(toStable ? kPercentStableTitle : kPercentAllTitle));
    ShowReply(reply);
    if (FSpeech.Active()) {
        FSpeech.Say(title());
        FSpeech.Say(FCount->text());
        FSpeech.Say(FPercent->text());
    }
}

// Only the percent label is greyed; the text stays readable and the count is left alone until
// ShowReply runs again.
void TPercentInGoalBox::GreyOut() {
    FPercent->setEnabled(false);
}

TShowRateBox::TShowRateBox(QWidget* parent) : QGroupBox(QStringLiteral("Show Rate"), parent) {
    setObjectName(QStringLiteral("gbxShowRate"));
    FCount = new QLabel(this);
    FCount->setObjectName(QStringLiteral("lblShowRateCount"));
    FRate = new QLabel(this);
    FRate->setObjectName(QStringLiteral("lblShowRate"));
    QFont strong = FRate->font();
    strong.setBold(true);
    FRate->setFont(strong);
    auto* layout = new QGridLayout(this);
    layout->addWidget(FCount, 0, 0);
    layout->addWidget(FRate, 0, 1);
}

void TShowRateBox::ShowReply(const QString& reply) {
    FReply = reply;
    const app::TFigureText shown = app::ShowRateText(reply);
    FRate->setText(shown.Figure);
    FCount->setText(shown.Count);
}
