// Access keys on the Exit and Flowsheet pages: the menu bar's letters come first, a letter of
// one control presses it, a letter two controls share moves between them.
#include "StartupHarness.h"

#include "app/flowsheet/FlowsheetPage.h"
#include "app/pages/ExitPage.h"
#include "foundation/remote/RemoteCall.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

void PressAlt(Qt::Key key) {
    QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
}

// The menu opened by an access key is the open popup; closes it again.
bool MenuOpened(QMenu* menu) {
    const bool opened = QTest::qWaitFor([menu] { return QApplication::activePopupWidget() == menu; });
    menu->close();
    EXPECT_TRUE(QTest::qWaitFor([menu] { return !menu->isVisible(); }));
    return opened;
}

} // namespace

TEST_F(TStartupFixture, AccessKeysOnTheExitPage) {
    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(StartPatient(QStringLiteral("100")));
    ShowAndActivate();
    Window->pcMain()->setCurrentWidget(Window->ExitPage());
    auto* completedVisit = Find<QPushButton>("btnCV");
    auto* orderInr = Find<QCheckBox>("ckbOrderINR");
    ASSERT_TRUE(completedVisit && orderInr);
    Find<QWidget>("edtICD9")->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }));

    // Alt+V is the View menu's, though "Completed &Visit" has the same letter.
    PressAlt(Qt::Key_V);
    EXPECT_TRUE(MenuOpened(Find<QMenu>("mnuView")));
    EXPECT_NE(QApplication::focusWidget(), completedVisit);
    // The closed menu hands the activation back to the window.
    ShowAndActivate();

    // A letter of one control alone is that control's: Alt+I ticks or unticks the INR order.
    ASSERT_TRUE(orderInr->isEnabled());
    const bool wasChecked = orderInr->isChecked();
    PressAlt(Qt::Key_I);
    EXPECT_TRUE(QTest::qWaitFor([&] { return orderInr->isChecked() != wasChecked; }));

    // Two controls sharing a letter are reached in turn, neither pressed.
    auto* second = new QCheckBox(QStringLiteral("&Item with the same letter"), Find<QGroupBox>("gbxLabs"));
    second->setObjectName(QStringLiteral("ckbSameLetter"));
    second->show();
    const bool inrChecked = orderInr->isChecked();
    Find<QWidget>("edtICD9")->setFocus();
    QWidget* expected[] = {orderInr, second, orderInr};
    for (QWidget* next : expected) {
        PressAlt(Qt::Key_I);
        EXPECT_TRUE(QTest::qWaitFor([next] { return QApplication::focusWidget() == next; }))
            << next->objectName().toStdString() << " focus: "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                            : "none");
    }
    EXPECT_EQ(orderInr->isChecked(), inrChecked);
    EXPECT_FALSE(second->isChecked());
}

TEST_F(TStartupFixture, AccessKeysOnTheFlowsheetPage) {
    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(StartPatient(QStringLiteral("100")));
    ShowAndActivate();
    Window->pcMain()->setCurrentWidget(Window->Flowsheet());
    QCoreApplication::processEvents();
    auto* edit = Find<QPushButton>("btnEdit");
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([edit] { return QApplication::focusWidget() == edit; }));

    // Alt+E opens the Edit menu, not the page's "&Edit"; Alt+F the File menu.
    PressAlt(Qt::Key_E);
    EXPECT_TRUE(MenuOpened(Find<QMenu>("mnuEdit")));
    PressAlt(Qt::Key_F);
    EXPECT_TRUE(MenuOpened(Find<QMenu>("mnuFile")));
    PressAlt(Qt::Key_H);
    EXPECT_TRUE(MenuOpened(Find<QMenu>("mnuHelp")));
}
