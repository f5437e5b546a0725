// Leaving the clinic list empty warns however the list was entered and left.
#include "StartupHarness.h"

#include "foundation/controls/KDComboBox.h"
#include "foundation/remote/RemoteCall.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

// Empties the clinic list in a fresh session for each combination of mouse and Tab, then leaves it
// and waits for the warning. Focus is followed through the line edit inside the combo box, because
// that child holds it. The session is torn down at the end of each round so the next one can start
// again.
TEST_F(TStartupFixture, EmptyClinicListWarnsHoweverItIsEnteredAndLeft) {
    struct Case {
        const char* Name;
        bool EnterByMouse;
        bool LeaveByMouse;
    } cases[] = {{"mouse in, Tab out", true, false},
                 {"mouse in, mouse out", true, true},
                 {"Tab in, mouse out", false, true},
                 {"Tab in, Tab out", false, false}};
    for (const Case& c : cases) {
        TScriptedMessageBoxes boxes;
        ASSERT_TRUE(StartPatient(QStringLiteral("100"))) << c.Name;
        ShowAndActivate();
        auto* site = Find<TKDComboBox>("cbxSite");
        auto* siteEdit = site->findChild<QLineEdit*>();
        auto* goalEdit = Find<QComboBox>("cbxINRGoal")->lineEdit();
        ASSERT_TRUE(siteEdit && goalEdit) << c.Name;
        if (c.EnterByMouse) {
            QTest::mouseClick(siteEdit, Qt::LeftButton, {}, siteEdit->rect().center());
        } else {
            // The control before the clinic list in the Tab order hands the focus on by Tab.
            goalEdit->setFocus(Qt::OtherFocusReason);
            // Walks back through the focus chain past widgets that Tab does not stop at, such as
            // labels, so that one Tab key from the widget found leads into the clinic list.
            QWidget* before = site->previousInFocusChain();
            while (before && !(before->focusPolicy() & Qt::TabFocus))
                before = before->previousInFocusChain();
            ASSERT_NE(before, nullptr) << c.Name;
            before->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(before, Qt::Key_Tab);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == siteEdit; })) << c.Name;
        // Emptied by key strokes, as a user would do it, and not by setting the text from code.
        QTest::keyClick(siteEdit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(siteEdit, Qt::Key_Delete);
        ASSERT_TRUE(site->Text().isEmpty()) << c.Name;

        // Queued before the focus moves, because leaving the list is what raises the warning.
        boxes.Expect(QStringLiteral("Clinic Required"), mbOK, QStringLiteral("Must have a Clinic selected"));
        if (c.LeaveByMouse)
            QTest::mouseClick(goalEdit, Qt::LeftButton, {}, goalEdit->rect().center());
        else
            QTest::keyClick(siteEdit, Qt::Key_Tab);
        EXPECT_TRUE(QTest::qWaitFor([&] { return boxes.Pending() == 0; })) << c.Name;
        // The warning sends the user back to the list.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == siteEdit; })) << c.Name;

        // The dialog, the window and the call layer are dropped here because StartPatient runs
        // again in the next round of the same test.
        BridgeDialog.reset();
        Window.reset();
        ResetRemoteCallLayer();
    }
}
