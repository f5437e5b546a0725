// Access keys on the Exit and Flowsheet pages and in the discharge note: the visible controls'
// letters come before the menu bar's, a letter of one control presses it, a letter two controls
// share moves between them, and an open note's own letters are the note's.
#include "StartupHarness.h"

#include "app/flowsheet/FlowsheetPage.h"
#include "app/pages/ExitPage.h"
#include "app/pages/NoteEditorGroup.h"
#include "foundation/remote/RemoteCall.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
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

    // Alt+V is "Completed &Visit"'s, though the View menu has the same letter.
    {
        QSignalSpy pressed(Window->ExitPage(), &TExitPage::CompletedVisitClicked);
        PressAlt(Qt::Key_V);
        EXPECT_EQ(pressed.count(), 1);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
    ShowAndActivate();
    Find<QWidget>("edtICD9")->setFocus();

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

    // Alt+E is the page's "&Edit", not the Edit menu; letters no control has open the menus.
    {
        TScriptedMessageBoxes boxes;
        boxes.Expect(QStringLiteral("Select Row"), mbOK);
        PressAlt(Qt::Key_E);
        EXPECT_EQ(boxes.Pending(), 0);
    }
    EXPECT_EQ(edit->text(), QStringLiteral("Edit &Complete"));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    ShowAndActivate();
    edit->setFocus();
    PressAlt(Qt::Key_F);
    EXPECT_TRUE(MenuOpened(Find<QMenu>("mnuFile")));
    ShowAndActivate();
    edit->setFocus();
    PressAlt(Qt::Key_H);
    EXPECT_TRUE(MenuOpened(Find<QMenu>("mnuHelp")));
}

// The discharge note shares "S" with "&simple" and "C" with "&Complete visit" of the page behind
// it; while the note holds the focus, Alt+S signs and Alt+C cancels the note.
TEST_F(TStartupFixture, AnOpenNoteAnswersItsOwnAccessKeys) {
    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(StartPatient(QStringLiteral("100")));
    ShowAndActivate();
    Window->pcMain()->setCurrentWidget(Window->ExitPage());
    Find<QPushButton>("btnDCstart")->click();
    Find<QCheckBox>("ckbPViol")->click();
    Find<QPushButton>("btnDC")->click(); // "&View/Edit": the text, and the left button is "&Cancel"
    auto* note = Find<QPlainTextEdit>("memDCnote");
    ASSERT_TRUE(QTest::qWaitFor([note] { return QApplication::focusWidget() == note; }));
    ASSERT_TRUE(Find<QWidget>("rbPhoneS")->isVisible());
    ASSERT_TRUE(Find<QWidget>("btnComp")->isVisible());
    const bool simple = Find<QRadioButton>("rbPhoneS")->isChecked();

    PressAlt(Qt::Key_S);
    EXPECT_EQ(Find<QPushButton>("btnDCsign")->text(), kSubmitNoteCaption);
    EXPECT_EQ(Find<QRadioButton>("rbPhoneS")->isChecked(), simple);
    EXPECT_EQ(Find<QPushButton>("btnDC")->text(), kCancelNoteCaption);
    PressAlt(Qt::Key_C);
    EXPECT_TRUE(Window->ExitPage()->NoteEditor()->isHidden());
    // "&Complete visit" was not pressed either: its first question would fail the script.
}
