// Under a real X server: F1 on the Flowsheet page of the window for patient 100 opens the help
// window at the flowsheet page of the guide. Offscreen this case skips itself (the offscreen run
// is in tests/app/services).
#include "StartupHarness.h"

#include "help/NetworkFileSystem.h"
#include "help/ShowHelp.h"
#include "help/TfrmHelp.h"
#include "help/U_HelpMGR.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTabWidget>
#include <QtTest/QTest>

TEST_F(TStartupFixture, F1OnTheFlowsheetOpensTheHelpAtTheFlowsheetPageUnderARealXServer) {
    if (QGuiApplication::platformName() != u"xcb")
        GTEST_SKIP() << "needs a real X server";
    // The build folder's help set counts as a local file whatever disk the build is on.
    const TFileSystemTypeProbe previous =
        SetFileSystemTypeProbe([](const QString&) -> std::optional<unsigned long> { return 0xEF53; });
    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(StartPatient(QStringLiteral("100")));
    ShowAndActivate();
    SetApplicationHelpFile(InstalledHelpFile());
    Window->pcMain()->setCurrentWidget(Find<QWidget>("tsFlow"));
    Find<QWidget>("tsFlow")->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    QTest::keyClick(Window.get(), Qt::Key_F1);
    EXPECT_TRUE(QTest::qWaitFor([] { return HelpWindow().isVisible(); }, 10000));
    EXPECT_EQ(HelpWindow().CurrentTopic(), QStringLiteral("flowsheet.html"));
    EXPECT_TRUE(
        QTest::qWaitFor([] { return HelpWindow().SelectedContentsTitle() == u"The flowsheet"; }, 20000));
    HelpWindow().close();
    SetFileSystemTypeProbe(previous);
}
