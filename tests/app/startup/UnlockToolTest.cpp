// The record-unlock tool as the user meets it: Enter presses the focused "&Unlock", the user's
// own record is released only after a question, and every unlock is confirmed by name.
#include "StartupHarness.h"

#include "app/pages/UtilitiesPage.h"
#include "foundation/controls/ItemTip.h"
#include "foundation/controls/KDComboBox.h"
#include "foundation/remote/RemoteCall.h"
#include "server/WireClient.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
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

TEST_F(TStartupFixture, Last4HeadingStandsOverTheDigitsAtEveryFontSize) {
    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(StartPatient(QStringLiteral("100")));
    ShowAndActivate();
    Window->pcMain()->setCurrentWidget(Window->Utilities());
    Window->ShowUnlockList();
    auto* combo = Find<TKDComboBox>("orbxPTlU");
    auto* heading = Find<QLabel>("lblLast4");
    ASSERT_GT(combo->Count(), 0);
    // Its text begins at its left edge plus the indent.
    ASSERT_TRUE(heading->alignment() & Qt::AlignLeft);
    TKDListBox* list = combo->ListBox();
    for (const qreal points : {9.0, 12.0, 16.0}) {
        QFont font = combo->font();
        font.setPointSizeF(points);
        combo->setFont(font);
        QCoreApplication::processEvents();
        // Where the first row's digits are drawn: after the name, at the list's tab stops.
        const QString row = combo->DisplayText(0);
        const QString name = row.section(u'\t', 0, 0);
        ASSERT_GT(name.size(), 5) << row.toStdString();
        const int digitsX = list->viewport()->mapToGlobal(QPoint(2, 0)).x() +
                            TabbedTextWidth(list->font(), name + u'\t', list->TabStopPixels());
        const int headingX =
            heading
                ->mapToGlobal(
                    QPoint(heading->contentsRect().left() + heading->margin() + heading->indent(), 0))
                .x();
        EXPECT_EQ(headingX, digitsX) << points << " pt";
        // The digits are in view, not cut by the list's edge.
        const int digitsEnd = digitsX + QFontMetrics(list->font()).horizontalAdvance(row.section(u'\t', 1));
        EXPECT_LE(digitsEnd, list->viewport()->mapToGlobal(QPoint(list->viewport()->width(), 0)).x())
            << points << " pt";
        // The heading's text is drawn from there, in one line above the list.
        EXPECT_LE(heading->mapToGlobal(QPoint(0, heading->height())).y(),
                  combo->mapToGlobal(QPoint(0, 0)).y());
        // The panel as drawn, to look at: <build>/screenshots/unlock_list_<points>pt.png.
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
        QDir().mkpath(folder);
        heading->parentWidget()->grab().save(
            QStringLiteral("%1/unlock_list_%2pt.png").arg(folder).arg(int(points)));
    }
    BridgeDialog.reset();
    Window.reset();
    ResetRemoteCallLayer();
}

TEST_F(TStartupFixture, AnUnlockTheServerRefusesIsToldAsRefused) {
    // Another window holds patient 101's record and its connection is busy: the server keeps
    // the lock and says why.
    TWireClient other;
    other.Connect(Server->Port());
    other.SignOnProvider();
    ASSERT_TRUE(other.CreateContext());
    const std::string user = other.Call("KDTV PROVIDER", {}).Text;
    ASSERT_EQ(other.Call("KDTV1 LOCK", {"101^" + user.substr(0, user.find('^'))}).Text, "1");

    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(StartPatient(QStringLiteral("100")));
    ShowAndActivate();
    Window->pcMain()->setCurrentWidget(Window->Utilities());
    Window->ShowUnlockList();
    auto* list = Find<TKDComboBox>("orbxPTlU");
    int held = -1;
    for (int i = 0; i < list->Count(); ++i)
        if (list->Record(i).section(u'^', 0, 0) == u"101")
            held = i;
    ASSERT_GE(held, 0);
    list->SetItemIndex(held);
    boxes.Expect(QStringLiteral("Record Still Locked"), mbOK,
                 QStringLiteral("The record of ROE,JANE is still locked.\r\n\r\nThe record is in use by "));
    Find<QPushButton>("btnUnlock")->click();
    EXPECT_EQ(boxes.Pending(), 0);
    EXPECT_FALSE(boxes.Shown().last().Text.startsWith(QStringLiteral("The record of ROE,JANE is unlocked.")));
    // The other window still holds it.
    EXPECT_NE(other.Call("KDTV1 GETPT", {}).Text.find("101^ROE,JANE"), std::string::npos);
    EXPECT_TRUE(Window->isVisible());
}
