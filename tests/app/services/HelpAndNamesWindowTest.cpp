// F1 on each page of the main window opens the help at that page's topic (the real help window
// from the help set built with the program), and every control a keyboard user can reach on
// every page of the window for patient 100, and in its dialogs, carries an accessible name.
#include "StartupHarness.h"

#include "accessibility/AccessibleNames.h"
#include "app/StartupHooks.h"
#include "app/dialogs/TfrmAboutTVL.h"
#include "foundation/timeout/TfrmTimeout.h"
#include "foundation/timeout/TimeoutClock.h"
#include "help/NetworkFileSystem.h"
#include "help/ShowHelp.h"
#include "help/TfrmHelp.h"
#include "help/TfrmHelpDownload.h"
#include "help/U_HelpMGR.h"

#include <QApplication>
#include <QTabWidget>
#include <QtTest/QTest>

namespace {

QString Describe(const QList<QWidget*>& controls) {
    QStringList names;
    for (QWidget* control : controls)
        names << QString::fromLatin1(control->metaObject()->className()) + u' ' + control->objectName() +
                     u" in " + (control->parentWidget() ? control->parentWidget()->objectName() : QString());
    return names.join(QStringLiteral("; "));
}

class THelpAndNamesWindowTest : public TStartupFixture {
protected:
    void SetUp() override {
        TStartupFixture::SetUp();
        InstallAccessibilityLayer(qApp, false);
        // The help set of the build folder counts as a local file whatever disk the build is on.
        FPreviousProbe =
            SetFileSystemTypeProbe([](const QString&) -> std::optional<unsigned long> { return 0xEF53; });
    }
    void TearDown() override {
        SetFileSystemTypeProbe(FPreviousProbe);
        HelpWindow().close();
        TStartupFixture::TearDown();
    }

    // Selects the main page and puts the focus on its first control, as a user arriving there.
    void ShowPage(const char* name) {
        QWidget* page = Find<QWidget>(name);
        Window->pcMain()->setCurrentWidget(page);
        // The first control of the page in the tab chain takes the focus.
        for (QWidget* next = page->nextInFocusChain(); next && next != page;
             next = next->nextInFocusChain()) {
            if (page->isAncestorOf(next) && next->isVisibleTo(page) && next->isEnabled() &&
                (next->focusPolicy() & Qt::TabFocus)) {
                next->setFocus(Qt::TabFocusReason);
                break;
            }
        }
        QApplication::processEvents();
    }

private:
    TFileSystemTypeProbe FPreviousProbe;
};

} // namespace

TEST_F(THelpAndNamesWindowTest, F1OnEachPageAsksForThatPagesTopic) {
    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(StartPatient(QStringLiteral("100")));
    ShowAndActivate();
    QStringList asked;
    StartupHooks().ShowHelp = [&](QWidget*, const QString& topic) { asked << topic; };
    const std::vector<std::pair<const char*, QString>> pages = {
        {"tsDem", QStringLiteral("header.html")},     {"tsUp", QStringLiteral("preferences.html")},
        {"tsFlow", QStringLiteral("flowsheet.html")}, {"tsInfo", QStringLiteral("visit.html")},
        {"tsExit", QStringLiteral("letters.html")}, // its first control is a letter button
        {"tsSTAT", QStringLiteral("reports.html")},
    };
    for (const auto& [page, topic] : pages) {
        SCOPED_TRACE(page);
        ShowPage(page);
        asked.clear();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : Window.get(), Qt::Key_F1);
        EXPECT_EQ(asked, QStringList{topic});
    }
    // In the patient header above the tabs: the header's own page, not the contents.
    for (const char* control : {"cbxINRGoal", "cbxSite"}) {
        SCOPED_TRACE(control);
        QWidget* target = Find<QWidget>(control);
        target->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([target] {
            const QWidget* focused = QApplication::focusWidget();
            return focused && (focused == target || target->isAncestorOf(focused));
        }));
        asked.clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        EXPECT_EQ(asked, QStringList{QStringLiteral("header.html")});
    }
    // Elsewhere on the Exit tab: the completion buttons and the note editor.
    ShowPage("tsExit");
    Find<QWidget>("btnComp")->setFocus();
    asked.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    EXPECT_EQ(asked, QStringList{QStringLiteral("completing.html")});
    // Help > Contents opens the first page of the guide.
    asked.clear();
    Find<QAction>("mnuHelpContents")->trigger();
    EXPECT_EQ(asked, QStringList{QStringLiteral("index.html")});
}

TEST_F(THelpAndNamesWindowTest, F1OnTheFlowsheetOpensTheHelpWindowAtTheFlowsheetTopic) {
    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(StartPatient(QStringLiteral("100")));
    ShowAndActivate();
    SetApplicationHelpFile(InstalledHelpFile());
    ShowPage("tsFlow");
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : Window.get(), Qt::Key_F1);
    EXPECT_TRUE(QTest::qWaitFor([] { return HelpWindow().isVisible(); }, 10000));
    EXPECT_EQ(HelpWindow().CurrentTopic(), QStringLiteral("flowsheet.html"));
    EXPECT_TRUE(
        QTest::qWaitFor([] { return HelpWindow().SelectedContentsTitle() == u"The flowsheet"; }, 20000));
    EXPECT_EQ(ApplicationHelpFile(), InstalledHelpFile()); // a local file is used in place
}

TEST_F(THelpAndNamesWindowTest, EveryFocusableControlOfTheMainWindowAndItsDialogsHasAName) {
    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(StartPatient(QStringLiteral("100")));
    ShowAndActivate();
    for (const char* page : {"tsDem", "tsUp", "tsFlow", "tsInfo", "tsExit", "tsSTAT"}) {
        SCOPED_TRACE(page);
        ShowPage(page);
        const QList<QWidget*> unnamed = UnnamedFocusableControls(Window.get());
        EXPECT_TRUE(unnamed.isEmpty()) << Describe(unnamed).toStdString();
    }

    // The dialogs the window opens, each as it is shown.
    TManualTimeoutClock clock;
    std::vector<std::unique_ptr<QWidget>> dialogs;
    dialogs.push_back(std::make_unique<TfrmAboutTVL>(QCoreApplication::applicationFilePath(), Window.get()));
    dialogs.push_back(std::make_unique<TfrmTimeout>(
        clock, [] {}, Window.get()));
    dialogs.push_back(std::make_unique<TfrmHelpDownload>(Window.get()));
    for (const auto& dialog : dialogs) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        dialog->show();
        const QList<QWidget*> unnamed = UnnamedFocusableControls(dialog.get());
        EXPECT_TRUE(unnamed.isEmpty()) << Describe(unnamed).toStdString();
        dialog->close();
    }
    HelpWindow().Open(InstalledHelpFile(), QStringLiteral("index.html"));
    const QList<QWidget*> unnamed = UnnamedFocusableControls(&HelpWindow());
    EXPECT_TRUE(unnamed.isEmpty()) << Describe(unnamed).toStdString();
}
