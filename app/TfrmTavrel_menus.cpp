// The menus (File, Edit on the focused edit control, View, Help) and the page navigation rules.
#include "app/TfrmTavrel.h"

#include "app/StartupHooks.h"
#include "app/dialogs/TfrmAboutTVL.h"
#include "app/flowsheet/FlowsheetPage.h"
#include "app/pages/DemographicsPage.h"
#include "app/pages/EnterInfoPage.h"
#include "app/pages/ExitPage.h"
#include "app/pages/HeaderPanel.h"
#include "app/pages/PreferencesPage.h"
#include "app/pages/UtilitiesPage.h"
#include "help/HelpTopics.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTabWidget>
#include <QTextEdit>

namespace {

// The menu owns the new action, so callers need not delete it. They use the returned pointer only
// to connect or keep the entry.
QAction* AddEntry(QMenu* menu, const char* name, const QString& text) {
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// The clipboard can return no MIME data at all, which counts as having no text.
bool ClipboardHasText() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasText();
}

} // namespace

// The order of the calls is the order of the menus on the bar. SetBrokerCallMenu and
// EditMenuOpening use actions created here, so this must run before either of them.
void TfrmTavrel::BuildMenus() {
    BuildFileMenu();
    BuildEditMenu();
    BuildViewMenu();
    BuildHelpMenu();
}

void TfrmTavrel::BuildFileMenu() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    // Exit goes through close(), so closeEvent still settles a typed visit and can keep the window
    // open.
    connect(AddEntry(file, "mnuFileExit", QStringLiteral("E&xit")), &QAction::triggered, this,
            &QWidget::close);
}

// Undo, cut, copy and paste act on the edit control that had the focus when the menu opened.
void TfrmTavrel::BuildEditMenu() {
    FEditMenu = menuBar()->addMenu(QStringLiteral("&Edit"));
    FEditMenu->setObjectName(QStringLiteral("mnuEdit"));
    FUndo = AddEntry(FEditMenu, "mnuEditUndo", QStringLiteral("&Undo"));
    FEditMenu->addSeparator();
    FCut = AddEntry(FEditMenu, "mnuEditCut", QStringLiteral("Cu&t"));
    FCopy = AddEntry(FEditMenu, "mnuEditCopy", QStringLiteral("&Copy"));
    FPaste = AddEntry(FEditMenu, "mnuEditPaste", QStringLiteral("&Paste"));
    // The enabled states are worked out each time the menu is about to show, not on every focus or
    // selection change.
    connect(FEditMenu, &QMenu::aboutToShow, this, &TfrmTavrel::EditMenuOpening);
    // Builds one slot from three member functions, one for each edit class, as the classes share
    // no base that has these operations. The class is tested when the action fires, against the
    // control EditMenuOpening stored; with no control stored, all three casts fail and nothing
    // happens.
    auto onEdit = [this](auto lineOp, auto plainOp, auto richOp) {
        return [this, lineOp, plainOp, richOp] {
            if (auto* line = qobject_cast<QLineEdit*>(FEditCtrl.data()))
                (line->*lineOp)();
            else if (auto* plain = qobject_cast<QPlainTextEdit*>(FEditCtrl.data()))
                (plain->*plainOp)();
            else if (auto* rich = qobject_cast<QTextEdit*>(FEditCtrl.data()))
                (rich->*richOp)();
        };
    };
    connect(FUndo, &QAction::triggered, this,
            onEdit(&QLineEdit::undo, &QPlainTextEdit::undo, &QTextEdit::undo));
    connect(FCut, &QAction::triggered, this, onEdit(&QLineEdit::cut, &QPlainTextEdit::cut, &QTextEdit::cut));
    connect(FCopy, &QAction::triggered, this,
            onEdit(&QLineEdit::copy, &QPlainTextEdit::copy, &QTextEdit::copy));
    connect(FPaste, &QAction::triggered, this,
            onEdit(&QLineEdit::paste, &QPlainTextEdit::paste, &QTextEdit::paste));
}

// The pages and the sub-pages of "Enter Information".
void TfrmTavrel::BuildViewMenu() {
    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("mnuView"));
    connect(AddEntry(view, "mnuViewDem", QStringLiteral("&Demographics")), &QAction::triggered, this,
            [this] { SelectPage(FDem); });
    connect(AddEntry(view, "mnuViewUp", QStringLiteral("&Pt Preferences")), &QAction::triggered, this,
            [this] { SelectPage(FUp); });
    connect(AddEntry(view, "mnuViewFlow", QStringLiteral("&Flowsheet")), &QAction::triggered, this,
            [this] { SelectPage(FFlow); });
    QMenu* info = view->addMenu(QStringLiteral("&Enter Information"));
    info->setObjectName(QStringLiteral("mnuViewInfo"));
    connect(AddEntry(info, "mnuViewInfoPage", QStringLiteral("&Enter Information")), &QAction::triggered,
            this, [this] { SelectPage(FInfo); });
    info->addSeparator();
    connect(AddEntry(info, "mnuViewOLD", QStringLiteral("Enter Outside Lab Data")), &QAction::triggered, this,
            [this] { SelectInfoPage(TInfoSubPage::OutsideLab); });
    connect(AddEntry(info, "mnuViewNewFS", QStringLiteral("New Flow Sheet Entry")), &QAction::triggered, this,
            [this] { SelectInfoPage(TInfoSubPage::NewEntry); });
    connect(AddEntry(info, "mnuViewComplications", QStringLiteral("Complications")), &QAction::triggered,
            this, [this] { SelectInfoPage(TInfoSubPage::Complications); });
    // For a new patient the page itself does not take the focus: tsExitShow may open the intake
    // note and put the cursor in it, and focusing the page afterwards would take it away again.
    connect(AddEntry(view, "mnuViewExit", QStringLiteral("Ex&it Tab")), &QAction::triggered, this,
            [this] { SelectPage(FExit, !FRun.NewPatient); });
    connect(AddEntry(view, "mnuViewSTAT", QStringLiteral("&Utilities")), &QAction::triggered, this,
            [this] { SelectPage(FStat); });
}

void TfrmTavrel::BuildHelpMenu() {
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    QAction* contents = AddEntry(help, "mnuHelpContents", QStringLiteral("&Contents"));
    connect(contents, &QAction::triggered, this, &TfrmTavrel::ShowHelpContents);
    // F1 asks for the help of what is being worked on; "&Contents" opens the guide's first page.
    auto* context = new QShortcut(QKeySequence(Qt::Key_F1), this);
    context->setObjectName(QStringLiteral("scHelpContext"));
    connect(context, &QShortcut::activated, this, &TfrmTavrel::ShowContextHelp);
    FLastBrokerCall = AddEntry(help, "mnuHelpBroker", QStringLiteral("&Last Broker Call"));
    // The entry starts hidden and disabled, and SetBrokerCallMenu switches both together.
    FLastBrokerCall->setVisible(false);
    FLastBrokerCall->setEnabled(false);
    connect(FLastBrokerCall, &QAction::triggered, this, &TfrmTavrel::ShowCallLog);
    help->addSeparator();
    connect(AddEntry(help, "mnuHelpAbout", QStringLiteral("&About Tavrel")), &QAction::triggered, this,
            &TfrmTavrel::ShowAbout);
}

void TfrmTavrel::EditMenuOpening() {
    QWidget* focused = QApplication::focusWidget();
    auto* line = qobject_cast<QLineEdit*>(focused);
    auto* plain = qobject_cast<QPlainTextEdit*>(focused);
    auto* rich = qobject_cast<QTextEdit*>(focused);
    // Remembered for the slots made in BuildEditMenu. If the focus is on anything but these three
    // classes it becomes null, which disables all four entries below.
    FEditCtrl = line || plain || rich ? focused : nullptr;
    bool undo = false, selection = false, writable = false;
    // Edits inside other controls (combo boxes, date pickers) count as read-only.
    if (line) {
        const QWidget* owner = line->parentWidget();
        // The test is by class name on the direct parent. The line edit inside a QDateEdit, for
        // example, has a parent that inherits QAbstractSpinBox, so Paste stays off there although
        // the field itself is not read-only.
        const bool inOtherControl =
            owner && (owner->inherits("QComboBox") || owner->inherits("QAbstractSpinBox") ||
                      owner->inherits("TKDComboBox"));
        undo = line->isUndoAvailable();
        selection = line->hasSelectedText();
        writable = !line->isReadOnly() && !inOtherControl;
    } else if (plain) {
        // The two multi-line editors keep their undo history in the document, while a QLineEdit
        // answers for itself.
        undo = plain->document()->isUndoAvailable();
        selection = plain->textCursor().hasSelection();
        writable = !plain->isReadOnly();
    } else if (rich) {
        undo = rich->document()->isUndoAvailable();
        selection = rich->textCursor().hasSelection();
        writable = !rich->isReadOnly();
    }
    FUndo->setEnabled(FEditCtrl && undo);
    FCut->setEnabled(FEditCtrl && selection);
    FCopy->setEnabled(FEditCtrl && selection);
    // The clipboard is queried last, so it is not touched unless the control could take the text.
    FPaste->setEnabled(FEditCtrl && writable && ClipboardHasText());
}

// The page change can be undone before setCurrentWidget returns, because MainPageChanged may send
// the user back to another page. The current page is therefore compared again before the focus
// moves.
void TfrmTavrel::SelectPage(QWidget* page, bool focus) {
    FPages->setCurrentWidget(page);
    if (focus && FPages->currentWidget() == page)
        page->setFocus();
}

void TfrmTavrel::SelectInfoPage(TInfoSubPage subPage) {
    FPages->setCurrentWidget(FInfo);
    // If the page change was turned back, the sub-page and its summary are left alone.
    if (FPages->currentWidget() != FInfo)
        return;
    FInfo->SelectSubPage(subPage);
    // The new entry's summary repeats the header's last INR and the entry date, so it is refreshed
    // whenever the user goes there from the menu.
    if (subPage == TInfoSubPage::NewEntry)
        UpdateNewEntry();
}

void TfrmTavrel::MainPageChanged(int) {
    // FShownPage still names the page being left, since the tab widget already reports the new
    // one. It is updated before the early return so that changes made while building or quietly
    // are tracked too.
    QWidget* left = FShownPage;
    FShownPage = FPages->currentWidget();
    if (FBuilding || FChangingPage)
        return;
    KeepAbove(false);
    // The preferences are the record state only once applied; leaving their page applies them.
    if (left == FUp && FPages->currentWidget() != FUp)
        ApplyPreferences();
    // Without a clinic no page but Demographics can stay in front. The preferences have been
    // applied by now, so leaving their page keeps them even when the user is sent back here.
    if (FHeader->ClinicText().isEmpty() && FPages->currentWidget() != FDem) {
        CheckClinicSelected();
        SetPageQuietly(FDem);
        FHeader->FocusClinic();
        return;
    }
    // An open daily-dosing change keeps the Flowsheet page in front.
    if (left == FFlow && FPages->currentWidget() != FFlow &&
        !FFlow->ConfirmLeave(FInfo->DailyDosingChangeOpen())) {
        // Trace of a refused move from Flowsheet to Exit: left is FFlow, FShownPage becomes FExit,
        // and this call sets both the tab and FShownPage back to FFlow. The return keeps
        // tsExitShow from running for a page that did not stay.
        SetPageQuietly(FFlow);
        return;
    }
    if (FPages->currentWidget() == FFlow && left != FFlow)
        FFlow->PageShown();
    // Runs only on arrival from another page, and may rebuild an untouched note or open the intake
    // note.
    if (FPages->currentWidget() == FExit && left != FExit)
        tsExitShow();
}

// Switches pages without the navigation rules. The tab widget reports the change while
// setCurrentWidget is still running, so the flag must be up before the call; otherwise a forced
// return would run the leave and arrival steps of MainPageChanged again. FShownPage is set here as
// well, which also covers a page that was already in front and so gives no signal.
void TfrmTavrel::SetPageQuietly(QWidget* page) {
    FChangingPage = true;
    FPages->setCurrentWidget(page);
    FShownPage = page;
    FChangingPage = false;
}

void TfrmTavrel::ShowAbout() {
    TfrmAboutTVL about(QCoreApplication::applicationFilePath(), this);
    about.exec();
}

void TfrmTavrel::ShowHelpContents() {
    StartupHooks().ShowHelp(this, kHelpContentsTopic);
}

void TfrmTavrel::ShowContextHelp() {
    QWidget* focused = QApplication::focusWidget();
    // With no focus, a focus in another window or a hidden control, the help falls back to the
    // page in front.
    if (!focused || focused->window() != this || !focused->isVisible())
        focused = FPages->currentWidget();
    StartupHooks().ShowHelp(this, HelpTopicFor(focused));
}

void TfrmTavrel::ShowCallLog() {
    StartupHooks().ShowCallLogViewer(this);
}
