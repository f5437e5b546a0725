/*
 * Asks the user for one division from a sorted list, in a modal window that stays on top.
 * SelectDivision builds the form on the stack and runs it. Confirm, reached by OK or a
 * double-click, is the one place that records a choice and accepts, so an accepted form holds a
 * choice. Cancelling leaves the choice empty and the caller gets nullopt.
 */
#include "SelDiv.h"

#include "base/MessageBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TSelDivForm::TSelDivForm(const QStringList& entries, int preselected, QWidget* parent) : QDialog(parent) {
    setObjectName(u"SelDivForm"_s);
    setWindowTitle(u"Select Division"_s);
    setWindowFlag(Qt::WindowStaysOnTopHint);

    auto* label = new QLabel(u"Must Select Division To Continue Signon!"_s, this);
    label->setObjectName(u"lblSelectDivision"_s);
    FList = new QListWidget(this);
    FList->setObjectName(u"lstDivisions"_s);
    FList->setAccessibleName(u"Divisions"_s);
    label->setBuddy(FList);

    // The caller's preselected index refers to its own order; remember that entry's text
    // before the list sorts itself.
    const QString selected =
        preselected >= 0 && preselected < entries.size() ? entries.at(preselected) : QString();
    // Sorting moves rows, so the index is of no use afterwards: with "West", "East" and
    // preselected 0, "West" ends up in row 1. An index out of range leaves the remembered text
    // empty and the search is skipped.
    FList->addItems(entries);
    FList->sortItems();
    if (!selected.isEmpty()) {
        const auto found = FList->findItems(selected, Qt::MatchExactly);
        // Equal entries carry the same text, so the first match serves as well as another.
        if (!found.isEmpty())
            FList->setCurrentItem(found.first());
    }

    auto* ok = new QPushButton(u"&OK"_s, this);
    ok->setObjectName(u"btnOk"_s);
    ok->setDefault(true);
    auto* cancel = new QPushButton(u"&Cancel"_s, this);
    cancel->setObjectName(u"btnCancel"_s);
    auto* help = new QPushButton(u"&Help"_s, this);
    help->setObjectName(u"btnHelp"_s);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(FList);
    layout->addLayout(buttons);
    resize(360, 260);

    connect(ok, &QPushButton::clicked, this, &TSelDivForm::Confirm);
    connect(FList, &QListWidget::itemDoubleClicked, this, &TSelDivForm::Confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, &TSelDivForm::ShowHelp);
}

QString TSelDivForm::HelpText() {
    return u"Select a division from the list and click OK.  A division must be selected in order to continue "
           u"with your signon.  To abort process click on Cancel but signon will NOT be completed."_s;
}

void TSelDivForm::Confirm() {
    QListWidgetItem* item = FList->currentItem();
    // A list can have a current item that is not selected, so both are tested. The early return
    // leaves the window open for another try.
    if (!item || !item->isSelected()) {
        ShowMessageBox(u"A Division was not selected!"_s, ProgramCaption(), kMbWarning);
        return;
    }
    // Set before accept(), which ends exec() in SelectDivision, where the choice is then read.
    FChoice = item->text();
    accept();
}

void TSelDivForm::ShowHelp() {
    ShowMessageBox(HelpText(), ProgramCaption(), kMbInformation);
}

std::optional<QString> SelectDivision(const QStringList& entries, int preselected, QWidget* parent) {
    TSelDivForm form(entries, preselected, parent);
    form.raise();
    form.activateWindow();
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    return form.Choice();
}
