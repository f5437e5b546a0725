// The record-unlock tool as the user meets it: Enter presses the focused "&Unlock", the user's
// own record is released only after a question, and every unlock is confirmed by name.
#include "StartupHarness.h"

#include "app/pages/UtilitiesPage.h"
#include "foundation/controls/KDComboBox.h"
#include "foundation/remote/RemoteCall.h"

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

TEST_F(TStartupFixture, UnlockingOwnRecordAsksAndEveryUnlockIsConfirmed) {
    struct Case {
        const char* Name;
        TMessageButton Answer;
        bool Sent;
    } cases[] = {{"kept", mbNo, false}, {"released", mbYes, true}};
    for (const Case& c : cases) {
        TScriptedMessageBoxes boxes;
        ASSERT_TRUE(StartPatient(QStringLiteral("100"))) << c.Name;
        ShowAndActivate();
        Window->pcMain()->setCurrentWidget(Window->Utilities());
        Window->ShowUnlockList();
        auto* list = Find<TKDComboBox>("orbxPTlU");
        int own = -1;
        for (int i = 0; i < list->Count(); ++i)
            if (list->Record(i).section(u'^', 0, 0) == u"100")
                own = i;
        ASSERT_GE(own, 0) << c.Name << ": the window's own lock is listed";
        list->SetItemIndex(own);

        boxes.Expect(QStringLiteral("Unlock Own Record"), c.Answer, QStringLiteral("open in this window"));
        if (c.Sent)
            boxes.Expect(QStringLiteral("Record Unlocked"), mbOK, QStringLiteral("The record of DOE,JOHN Q"));
        const int calls = CallOrder().size();
        // Enter on the focused button presses it, as Space does.
        auto* unlock = Find<QPushButton>("btnUnlock");
        unlock->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([unlock] { return QApplication::focusWidget() == unlock; })) << c.Name;
        QTest::keyClick(unlock, Qt::Key_Return);
        EXPECT_EQ(boxes.Pending(), 0) << c.Name;
        EXPECT_EQ(CallOrder().mid(calls).contains(QStringLiteral("KDTV1 UNLOCK")), c.Sent) << c.Name;

        BridgeDialog.reset();
        Window.reset();
        ResetRemoteCallLayer();
    }
}
