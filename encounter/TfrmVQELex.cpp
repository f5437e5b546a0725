/*
 * Lets the user search the lexicon, browse the matches as a tree and pick a term, whose answer
 * string LookupLexiconCode returns. Search counts the matches, fetches the lines and passes them
 * to ShowMatches or ShowNoMatch; expanding a group fetches its sub-terms, and Accept turns the
 * selected term into FCode. FExtend decides which kind of search runs and is shared by most steps,
 * together with FLexApp and FI10Active, which should be set before the first search. Server work
 * started by the user goes through RunReported, so a failed call is shown and the dialog stays
 * open.
 */
#include "encounter/TfrmVQELex.h"

#include "base/FormScaling.h"
#include "base/MessageBox.h"
#include "base/TextMetrics.h"
#include "broker/BusyCursor.h"
#include "encounter/LexiconCalls.h"
#include "encounter/LexiconTerms.h"
#include "encounter/TTreeGridFrame.h"
#include "foundation/controls/DialogPlacement.h"
#include "foundation/remote/CallFailure.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace lexicon;

namespace {

constexpr int kMinimumWidth = 640;
constexpr int kMinimumHeight = 480;
constexpr int kListPadding = 22;

// Auto-default is off because QDialog would otherwise give the Enter key to whichever button has
// focus; here the default moves between Search and OK explicitly.
QPushButton* Button(QWidget* parent, const char* name, const QString& caption, const QString& hint) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    button->setAutoDefault(false);
    return button;
}

// A failed call ends the button's work with the failure shown; no exception leaves an event
// handler (the hourglass has been put back by then).
template <typename Step> void RunReported(Step step) {
    RunShowingFailure(QStringLiteral("Lookup Failed"), step);
}

} // namespace

TfrmVQELex::TfrmVQELex(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmVQELex"));
    setWindowTitle(DialogCaption(kClinicalTermApp));
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    resize(kMinimumWidth, kMinimumHeight);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setWindowFlag(Qt::WindowStaysOnTopHint);

    FMessage = new QLabel(this);
    FMessage->setObjectName(QStringLiteral("lblMessage"));
    FMessage->setWordWrap(true);
    FMessage->hide();
    FSearchLabel = new QLabel(SearchLabel(kClinicalTermApp), this);
    FSearchLabel->setObjectName(QStringLiteral("lblSearch"));
    FSearchText = new QLineEdit(this);
    FSearchText->setObjectName(QStringLiteral("txtSearch"));
    FSearchText->setAccessibleName(QStringLiteral("Search for Diagnosis"));
    FSearchLabel->setBuddy(FSearchText);
    FSearchButton =
        Button(this, "cmdSearch", QStringLiteral("&Search"), QStringLiteral("Click to execute the search."));
    FSelectLabel = new QLabel(QStringLiteral("Select from one of the following items:"), this);
    FSelectLabel->setObjectName(QStringLiteral("lblSelect"));
    FSelectLabel->hide();
    FGrid = new TTreeGridFrame(this);
    FGrid->Tree()->setEnabled(false);
    FExtendButton = Button(this, "cmdExtendedSearch", QStringLiteral("&Extend Search"), QString());
    FExtendButton->hide();
    FExtendButton->setEnabled(false);
    FOKButton =
        Button(this, "cmdOK", QStringLiteral("&OK"), QStringLiteral("Click to accept selected term."));
    FOKButton->setEnabled(false);
    FCancelButton =
        Button(this, "cmdCancel", QStringLiteral("&Cancel"), QStringLiteral("Click to cancel the search."));
    FStatus = new QLabel(this);
    FStatus->setObjectName(QStringLiteral("stbStatus"));
    FSelectLabel->setBuddy(FGrid->Tree());

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(FSearchText, 1);
    searchRow->addWidget(FSearchButton);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FExtendButton);
    buttons->addStretch(1);
    buttons->addWidget(FOKButton);
    buttons->addWidget(FCancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FMessage);
    layout->addWidget(FSearchLabel);
    layout->addLayout(searchRow);
    layout->addWidget(FSelectLabel);
    layout->addWidget(FGrid, 1);
    layout->addLayout(buttons);
    layout->addWidget(FStatus);
    FSearchButton->setDefault(true);

    // textEdited fires for the user's typing and not for setText, so SetSearchText leaves FExtend
    // and the listed terms as they are.
    connect(FSearchText, &QLineEdit::textEdited, this, &TfrmVQELex::SearchTextEdited);
    connect(FSearchButton, &QPushButton::clicked, this, &TfrmVQELex::SearchClicked);
    connect(FExtendButton, &QPushButton::clicked, this, &TfrmVQELex::ExtendClicked);
    connect(FOKButton, &QPushButton::clicked, this, &TfrmVQELex::Accept);
    connect(FCancelButton, &QPushButton::clicked, this, &TfrmVQELex::Cancel);
    connect(FGrid, &TTreeGridFrame::SelectionChanged, this, &TfrmVQELex::TermSelected);
    connect(FGrid->Tree(), &QTreeWidget::itemExpanded, this, &TfrmVQELex::TermExpanded);
    connect(FGrid->Tree(), &QTreeWidget::itemDoubleClicked, this, &TfrmVQELex::TermDoubleClicked);
    // Comes last because it writes to the extend button and the grid, which must exist by then.
    SetICD10Active(false);
}

void TfrmVQELex::SetLexApp(int app) {
    FLexApp = app;
    setWindowTitle(DialogCaption(app));
    FSearchLabel->setText(SearchLabel(app));
}

// Inactive gives "ICD^ICD-9-CM", so the hint reads "Search ICD-9-CM Diagnoses..." and the target
// row is titled with the same name.
void TfrmVQELex::SetICD10Active(bool active) {
    FI10Active = active;
    FICDVersion = CodingVersionText(active);
    FExtendButton->setToolTip(QStringLiteral("Search ") + VersionName(FICDVersion) +
                              QStringLiteral(" Diagnoses..."));
    FGrid->SetTargetTitle(VersionName(FICDVersion));
}

void TfrmVQELex::SetMessage(const QString& message) {
    FMessage->setText(message.isEmpty() ? QString() : message + QStringLiteral("\n"));
    FMessage->setVisible(!message.isEmpty());
    // Adds the label's height to the window so the message does not take room from the tree; each
    // call with a message adds it again.
    if (!message.isEmpty())
        resize(width(), height() + FMessage->sizeHint().height());
}

void TfrmVQELex::SetSearchText(const QString& text) {
    FSearchText->setText(text);
}

QString TfrmVQELex::StatusText() const {
    return FStatus->text();
}

void TfrmVQELex::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FGrid->SetShowCode(!FSuppressCodes);
    FGrid->SetShowDescription(true);
    FGrid->SetShowTargetCode(!FI10Active);
    FGrid->SetHorizPanelSpace(8);
    FGrid->SetVertPanelSpace(4);
    CentreOnMainWindow();
    FSearchText->setFocus();
    // A dialog opened with a text and the extended setting searches at once, without a click.
    if (FExtend && !FSearchText->text().isEmpty())
        RunReported([this] { Search(); });
}

// Listed terms no longer belong to the edited text, so they are dropped and Enter goes back to
// Search. With ICD-10 active FExtend is kept, as it was set for the whole dialog; otherwise it
// lasts for one search.
void TfrmVQELex::SearchTextEdited() {
    FSearchButton->setDefault(true);
    FOKButton->setDefault(false);
    FExtendButton->hide();
    FExtendButton->setEnabled(false);
    if (!FI10Active)
        FExtend = false;
    if (FGrid->TermCount() > 0) {
        FGrid->ClearTerms();
        FOKButton->setEnabled(false);
        resize(minimumWidth(), height());
    }
}

void TfrmVQELex::SearchClicked() {
    // Without ICD-10 a diagnosis search starts among the clinical concepts, even if the caller
    // asked for an extended one. The target row is set again because an extended search hides it.
    if (!FI10Active && FLexApp == kDiagnosisApp)
        FExtend = false;
    FGrid->SetShowTargetCode(!FI10Active);
    RunReported([this] { Search(); });
}

// FExtend must be on while Search runs. Without ICD-10 it is dropped afterwards, also when the
// call failed, since RunReported does not let the exception out.
void TfrmVQELex::ExtendClicked() {
    FExtend = true;
    RunReported([this] { Search(); });
    FExtendButton->hide();
    FExtendButton->setEnabled(false);
    if (!FI10Active)
        FExtend = false;
}

void TfrmVQELex::SetStatus(const QString& text) {
    FStatus->setText(text);
}

void TfrmVQELex::Search() {
    if (FSearchText->text().isEmpty()) {
        ShowMessageBox(EmptySearchText(), kEmptySearchCaption, kMbInformation);
        return;
    }
    // Taken from FExtend on entry; the nested search below works out its own label.
    const QString label = SearchKindLabel(FLexApp, FExtend, VersionName(FICDVersion));
    // The hourglass shows for the calls only and comes back even when a call fails.
    TBusyCursor busy;
    SetStatus(SearchingStatus(label));
    const QString text = FSearchText->text().toUpper();
    const int count = CountLexiconMatches(text);
    if (TooManyMatches(count)) {
        SetStatus(QString());
        ShowMessageBox(RefineSearchText(text, count), kRefineSearchCaption, kMbInformation);
        return;
    }
    QStringList lines;
    SearchLexicon(lines, text, FLexApp, FI10Active, FExtend, FDate);
    if (IsNoMatch(lines)) {
        if (!FExtend && FLexApp == kDiagnosisApp) {
            // Nothing among the clinical concepts: look among the coded diagnoses at once.
            FExtend = true;
            // Goes one level deep at most, since this branch needs FExtend to be false. The return
            // keeps the outer search from overwriting the status and tree the nested one has set.
            Search();
            if (!FI10Active)
                FExtend = false;
            return;
        }
        SetStatus(MatchStatus(0, FExtend, label));
        ShowNoMatch();
    } else {
        // Counts the lines actually listed, not the number CountLexiconMatches gave.
        SetStatus(MatchStatus(int(lines.size()), FExtend, label));
        ShowMatches(lines, text);
    }
    if (FExtend)
        FGrid->SetShowTargetCode(false);
}

void TfrmVQELex::ShowNoMatch() {
    FSelectLabel->hide();
    FSearchText->setFocus();
    FSearchText->selectAll();
    FOKButton->setEnabled(false);
    FGrid->ClearTerms();
    FGrid->Tree()->setEnabled(false);
    FSearchButton->setDefault(true);
}

// The tree is filled before its width is measured, and enabled before it gets focus, which a
// disabled widget cannot take. OK starts enabled when a term equals the search text, which is then
// selected.
void TfrmVQELex::ShowMatches(const QStringList& lines, const QString& searchText) {
    FGrid->SetTerms(BuildLexTree(lines));
    WidenToTerms();
    FSelectLabel->show();
    FGrid->Tree()->setEnabled(true);
    FGrid->Tree()->setFocus();
    FOKButton->setEnabled(FGrid->SelectMatchingTerm(searchText));
    if (!FExtend && FLexApp == kDiagnosisApp && !IsNumericSearch(searchText)) {
        FExtendButton->show();
        FExtendButton->setEnabled(true);
    }
    FSearchButton->setDefault(false);
}

// Example with a frame width of 1: a widest term of 700 wants 730, and under a 1000 wide main
// window the dialog becomes 730 + 22 + 2 = 754. A term of 1500 is held to 1000, giving 1024. A
// main window narrower than 640 still allows 640.
void TfrmVQELex::WidenToTerms() {
    const int wanted = std::max(FGrid->WidestTermWidth(font()) + 30, kMinimumWidth);
    QWidget* main = parentWidget() ? parentWidget()->window() : nullptr;
    const int limit = main ? main->width() : (screen() ? screen()->availableGeometry().width() : wanted);
    const int list = std::min(wanted, std::max(limit, kMinimumWidth));
    resize(std::max(list + kListPadding + 2 * FGrid->frameWidth(), kMinimumWidth), height());
    CentreOnMainWindow();
}

void TfrmVQELex::CentreOnMainWindow() {
    CentreOverOwner(this);
}

// A group's Code serves as the search text, and the search is extended whatever FExtend says.
// FExpanding ignores expansions that arrive while one is being handled. No match removes the
// placeholder; a failed call leaves the children as they were, so expanding again retries.
void TfrmVQELex::TermExpanded(QTreeWidgetItem* item) {
    const TLexTreeNode node = TTreeGridFrame::NodeOf(item);
    if (!node.IsGroup() || FExpanding)
        return;
    FExpanding = true;
    // Fetched again at every expansion; the children are replaced, so they show once.
    RunReported([&] {
        TBusyCursor busy;
        QStringList lines;
        SearchLexicon(lines, node.Code, FLexApp, FI10Active, true, FDate);
        FGrid->ReplaceChildren(item,
                               IsNoMatch(lines) ? std::vector<TLexTreeItem>{} : ExpansionChildren(lines));
    });
    FExpanding = false;
}

void TfrmVQELex::TermSelected() {
    const std::optional<TLexTreeNode> node = FGrid->SelectedNode();
    // A group can be opened but not chosen, so selecting one disables OK.
    const bool choosable = node && !node->IsGroup();
    FOKButton->setEnabled(choosable);
    if (choosable) {
        FOKButton->setDefault(true);
        FSearchButton->setDefault(false);
    }
}

void TfrmVQELex::TermDoubleClicked(QTreeWidgetItem* item) {
    if (!TTreeGridFrame::NodeOf(item).IsGroup())
        Accept();
}

// Reached from both OK and a double click, hence its own check of the selection. If the code
// look-up raises, answered stays false and the dialog remains open for another choice.
void TfrmVQELex::Accept() {
    const std::optional<TLexTreeNode> node = FGrid->SelectedNode();
    if (!node || node->IsGroup())
        return;
    bool answered = false;
    RunReported([&] {
        FCode = LexiconAnswer(*node, FLexApp, [this](const QString& termId) {
            return LexiconTermCode(termId.toInt(), FLexApp, FDate);
        });
        answered = true;
    });
    if (answered)
        accept();
}

// Emptying FCode makes LookupLexiconCode return an empty string.
void TfrmVQELex::Cancel() {
    FCode.clear();
    reject();
}

QString LookupLexiconCode(int app, bool extended, double date, const QString& message, bool icd10Active,
                          QWidget* owner) {
    TfrmVQELex dialog(owner);
    ScaleFormToMainFont(&dialog);
    ScaleFormAndControlsToMainFont(&dialog);
    dialog.SetLexApp(app);
    dialog.SetDate(date);
    dialog.SetICD10Active(icd10Active);
    dialog.SetMessage(message);
    // Diagnoses start extended. With ICD-10 active that holds for every search; without it
    // SearchClicked turns it off, and the coded diagnoses are tried when the first search finds
    // nothing or the user asks for them.
    dialog.SetExtend(app == kDiagnosisApp ? true : extended);
    dialog.exec();
    return dialog.Code();
}
