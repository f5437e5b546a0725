// The coded list box driven offscreen: selection by code, silent selection from code,
// keys and mouse picking with the order of their events, tab stops.
#include "foundation/controls/KDListBox.h"

#include "foundation/controls/KDComboBox.h"

#include "foundation/controls/ItemTip.h"
#include "gui/GuiHarness.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

class KDListBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureGuiApplication();
        List = std::make_unique<TKDListBox>();
        List->setObjectName(u"lbCoSign"_s);
        List->SetPieces(u"2,3"_s);
        List->SetItems({u"10^SMITH,ANN^Pharmacist"_s, u"20^JONES,BOB^Physician"_s, u"30^ADAMS,CY^Nurse"_s,
                        u"2^smith,ann^Student"_s});
        List->resize(240, 200);
        List->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(List.get()));
        // Every event the list reports, in order.
        QObject::connect(List.get(), &TKDListBox::Clicked, List.get(), [this] { Events.append(u"click"_s); });
        QObject::connect(List.get(), &TKDListBox::Changed, List.get(),
                         [this] { Events.append(u"change "_s + QString::number(List->ItemIndex())); });
    }

    QPoint RowCentre(int row) const { return List->visualItemRect(List->item(row)).center(); }
    // The pointer comes to rest over a row of the list.
    void PointAt(int row) const {
        const QPoint at = RowCentre(row);
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(List->viewport()->mapToGlobal(at)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(List->viewport(), &move);
    }

    std::unique_ptr<TKDListBox> List;
    QStringList Events;
};

TEST_F(KDListBoxTest, SelectByIdMatchesPieceOneExactly) {
    EXPECT_EQ(List->ItemID(), QString());
    EXPECT_EQ(List->SelectByID(u"20"_s), 1);
    EXPECT_EQ(List->ItemIndex(), 1);
    EXPECT_EQ(List->ItemID(), u"20"_s);
    // "2" is the code of the last line only, not a prefix of "20".
    EXPECT_EQ(List->SelectByID(u"2"_s), 3);
    // No such code: -1 and the selection stays.
    EXPECT_EQ(List->SelectByID(u"99"_s), -1);
    EXPECT_EQ(List->ItemIndex(), 3);
    // Selection from code reports nothing.
    EXPECT_TRUE(Events.isEmpty());
}

TEST_F(KDListBoxTest, ItemIndexFromCodeFiresNoChange) {
    List->SetItemIndex(2);
    EXPECT_EQ(List->ItemIndex(), 2);
    EXPECT_EQ(List->ItemID(), u"30"_s);
    List->SetItemIndex(-1);
    EXPECT_EQ(List->ItemIndex(), -1);
    EXPECT_EQ(List->ItemID(), QString());
    EXPECT_TRUE(Events.isEmpty());
}

TEST_F(KDListBoxTest, MouseClickReportsClickThenChangeOnlyForANewIndex) {
    QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, RowCentre(1));
    EXPECT_EQ(Events, (QStringList{u"click"_s, u"change 1"_s}));
    QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, RowCentre(1));
    EXPECT_EQ(Events, (QStringList{u"click"_s, u"change 1"_s, u"click"_s}));
    // After a silent selection the same index is no change either.
    List->SetItemIndex(2);
    Events.clear();
    QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, RowCentre(2));
    EXPECT_EQ(Events, (QStringList{u"click"_s}));
}

TEST_F(KDListBoxTest, KeysMoveTheFocusMarkAndEnterOrSpaceSelect) {
    ASSERT_TRUE(ActivateAndWait(List.get()));
    List->setFocus();
    List->SetItemIndex(0);
    QTest::keyClick(List.get(), Qt::Key_Down);
    QTest::keyClick(List.get(), Qt::Key_Right);
    // Moving the focus mark selects nothing yet.
    EXPECT_EQ(List->ItemIndex(), 0);
    EXPECT_EQ(List->currentRow(), 2);
    EXPECT_TRUE(Events.isEmpty());
    QTest::keyClick(List.get(), Qt::Key_Return);
    EXPECT_EQ(List->ItemIndex(), 2);
    EXPECT_EQ(Events, (QStringList{u"click"_s, u"change 2"_s}));
    QTest::keyClick(List.get(), Qt::Key_Home);
    QTest::keyClick(List.get(), Qt::Key_Space);
    EXPECT_EQ(List->ItemIndex(), 0);
    QTest::keyClick(List.get(), Qt::Key_End);
    QTest::keyClick(List.get(), Qt::Key_Up);
    QTest::keyClick(List.get(), Qt::Key_Left);
    QTest::keyClick(List.get(), Qt::Key_Enter);
    EXPECT_EQ(List->ItemIndex(), 1);
    EXPECT_EQ(Events.last(), u"change 1"_s);
}

TEST_F(KDListBoxTest, TabStopsAreCharacterUnitsAndABadListKeepsThePrevious) {
    List->SetTabPositions(u"5,45"_s);
    const int unit = List->CharacterUnit();
    EXPECT_GT(unit, 1);
    EXPECT_EQ(List->TabStopPixels(), (QList<int>{5 * unit, 45 * unit}));
    EXPECT_EQ(List->DisplayText(0), u"SMITH,ANN\tPharmacist"_s);
    EXPECT_THROW(List->SetTabPositions(u"45,5"_s), EKDControlError);
    EXPECT_EQ(List->TabPositions(), u"5,45"_s);
    EXPECT_EQ(List->TabStopPixels(), (QList<int>{5 * unit, 45 * unit}));
    List->SetTabPosInPixels(true);
    EXPECT_EQ(List->TabStopPixels(), (QList<int>{5, 45}));
}

TEST_F(KDListBoxTest, SortedListKeepsRecordsWithTheirTexts) {
    List->SetSorted(true);
    EXPECT_EQ(List->DisplayText(0), u"ADAMS,CY Nurse"_s);
    EXPECT_EQ(List->Record(0), u"30^ADAMS,CY^Nurse"_s);
    EXPECT_EQ(List->SelectByID(u"20"_s), 1);
    // A whole record is not a display text.
    EXPECT_EQ(List->IndexOf(u"30^ADAMS,CY^Nurse"_s), -1);
    EXPECT_EQ(List->IndexOf(u"adams,cy nurse"_s), 0);
    // A record added later goes to its sorted place; the selected record stays selected.
    EXPECT_EQ(List->AddItem(u"40^BAKER,DI^Nurse"_s), 1);
    EXPECT_EQ(List->ItemID(), u"20"_s);
    EXPECT_TRUE(Events.isEmpty());
}

TEST_F(KDListBoxTest, NewItemsComeWithoutASelection) {
    // A reloaded list (the locked records after one was released) must not leave a line
    // selected that the user never chose.
    QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, RowCentre(1));
    ASSERT_EQ(List->ItemID(), u"20"_s);
    List->SetItems({u"10^SMITH,ANN^Pharmacist"_s, u"30^ADAMS,CY^Nurse"_s, u"2^smith,ann^Student"_s});
    EXPECT_EQ(List->ItemIndex(), -1);
    EXPECT_EQ(List->ItemID(), QString());
    EXPECT_TRUE(List->selectedItems().isEmpty());
    // The first pick in the new lines is a change, whatever its index was before.
    Events.clear();
    QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, RowCentre(1));
    EXPECT_EQ(Events, (QStringList{u"click"_s, u"change 1"_s}));
}

TEST_F(KDListBoxTest, ChangedSettingsKeepTheSelectedRecord) {
    // Settings that change the display texts (and so the sorted order) keep the user's line.
    List->SetSorted(true);
    ASSERT_EQ(List->SelectByID(u"20"_s), 1);
    const struct {
        const char* What;
        std::function<void()> Change;
    } cases[] = {
        {"pieces", [this] { List->SetPieces(u"3"_s); }},
        {"tab stops", [this] { List->SetTabPositions(u"5,45"_s); }},
        {"pieces again", [this] { List->SetPieces(u"2,3"_s); }},
    };
    for (const auto& c : cases) {
        c.Change();
        EXPECT_EQ(List->ItemID(), u"20"_s) << c.What;
        EXPECT_EQ(List->Record(List->ItemIndex()), u"20^JONES,BOB^Physician"_s) << c.What;
    }
    // Sorting an unsorted list keeps it too.
    List->SetSorted(false);
    List->SetItems({u"3^C^x"_s, u"1^A^y"_s, u"2^B^z"_s});
    List->SetItemIndex(0);
    List->SetSorted(true);
    EXPECT_EQ(List->ItemID(), u"3"_s);
    EXPECT_EQ(List->ItemIndex(), 2);
    EXPECT_TRUE(Events.isEmpty());
}

TEST_F(KDListBoxTest, ItemTipCoversTheRowUnderThePointer) {
    // The tip follows the pointer only over the active window.
    ASSERT_TRUE(ActivateAndWait(List.get()));
    List->SetItemTipColor(QColor(Qt::yellow));
    PointAt(1);
    TItemTip* tip = TItemTip::Existing();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tip->isVisible(); }));
    EXPECT_EQ(tip->Owner(), List.get());
    EXPECT_EQ(tip->Text(), u"JONES,BOB Physician"_s);
    EXPECT_GE(tip->width(), List->viewport()->width());
    EXPECT_EQ(tip->height(), List->visualItemRect(List->item(1)).height());
    PointAt(2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tip->Row() == 2; })) << tip->Row();
    // Switched off, or the list hidden: no tip.
    List->SetItemTipEnable(false);
    PointAt(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tip->isVisible(); }));
    List->SetItemTipEnable(true);
    PointAt(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tip->isVisible(); }));
    // Scrolling puts another item under the pointer: the tip goes.
    QStringList many;
    for (int i = 0; i < 40; ++i)
        many.append(QString::number(i) + u"^Name "_s + QString::number(i) + u"^x"_s);
    List->SetItems(many);
    PointAt(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tip->isVisible(); }));
    List->verticalScrollBar()->setValue(5);
    EXPECT_FALSE(tip->isVisible());
    PointAt(6);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tip->isVisible(); }));
    List->hide();
    EXPECT_FALSE(tip->isVisible());
}

TEST_F(KDListBoxTest, ItemTipStaysWhileThePointerRestsOnItsRow) {
    ASSERT_TRUE(ActivateAndWait(List.get()));
    const auto leave = [this] {
        QEvent viewportLeave(QEvent::Leave);
        QApplication::sendEvent(List->viewport(), &viewportLeave);
        QEvent listLeave(QEvent::Leave);
        QApplication::sendEvent(List.get(), &listLeave);
    };
    QCursor::setPos(List->viewport()->mapToGlobal(RowCentre(1)));
    PointAt(1);
    TItemTip* tip = TItemTip::Existing();
    ASSERT_NE(tip, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tip->isVisible(); }));
    // The tip laid over the row comes under the pointer; a window system reports that as a
    // leave although the pointer is still on the row: the tip stays.
    leave();
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->Row(), 1);
    // Where the window system gives the tip the pointer's clicks, they reach the row beneath.
    QTest::mouseClick(tip, Qt::LeftButton, {}, tip->rect().center());
    EXPECT_EQ(Events, (QStringList{u"click"_s, u"change 1"_s}));
    EXPECT_EQ(List->ItemIndex(), 1);
    // The pointer gone from the list: the tip goes.
    QCursor::setPos(List->mapToGlobal(QPoint(-40, -40)));
    leave();
    EXPECT_FALSE(tip->isVisible());
}

// Under a real X server (the xvfb run of this suite): the real pointer brings the tip up over a
// dropped-down list (the indication list) and a list shown in its form (the unlock list), and
// keeps it while it rests; offscreen this case skips itself.
TEST(KDListBoxRealPointer, ItemTipShowsUnderTheRealPointer) {
    EnsureGuiApplication();
    if (QGuiApplication::platformName() != u"xcb"_s)
        GTEST_SKIP() << "needs a real X server";
    for (const TKDComboStyle style : {TKDComboStyle::orcsDropDown, TKDComboStyle::orcsSimple}) {
        const bool dropDown = style == TKDComboStyle::orcsDropDown;
        QWidget form;
        form.resize(300, 240);
        auto* combo = new TKDComboBox(&form);
        combo->setObjectName(dropDown ? u"cbxIndic"_s : u"orbxPTlU"_s);
        combo->SetStyle(style);
        combo->SetPieces(u"2"_s);
        combo->SetItems({u"1^Valve-Mech with a long note of its own"_s, u"2^PE"_s});
        combo->setGeometry(10, 10, 120, dropDown ? 24 : 120);
        ASSERT_TRUE(ActivateAndWait(&form));
        combo->SetDroppedDown(true);
        TKDListBox* list = combo->ListBox();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
        const QPoint row = list->visualItemRect(list->item(0)).center();
        QCursor::setPos(list->viewport()->mapToGlobal(row));
        QCursor::setPos(list->viewport()->mapToGlobal(row + QPoint(4, 0)));
        TItemTip* tip = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            tip = TItemTip::Existing();
            return tip && tip->isVisible() && tip->Owner() == list;
        })) << dropDown;
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->Text(), u"Valve-Mech with a long note of its own"_s);
        // Wider than the list, to show the whole item.
        EXPECT_GT(tip->width(), list->viewport()->width());
        // Resting on the row, the tip stays up (it lets the pointer through to the list). Asking
        // the server where the pointer is makes it send every crossing event it made before.
        for (int i = 0; i < 3; ++i) {
            static_cast<void>(QCursor::pos());
            QCoreApplication::processEvents();
        }
        EXPECT_TRUE(tip->isVisible()) << dropDown;
        EXPECT_EQ(tip->Row(), 0);
        // Moving off the list takes it away.
        QCursor::setPos(form.mapToGlobal(QPoint(200, 200)));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !tip->isVisible(); })) << dropDown;
    }
}

TEST_F(KDListBoxTest, CaptionNamesTheListForAScreenReader) {
    QWidget form;
    List->setParent(&form);
    List->SetCaption(u"Select the co-signer"_s);
    EXPECT_EQ(List->accessibleName(), u"Select the co-signer"_s);
    auto* label = form.findChild<QLabel*>(u"lbCoSignCaption"_s);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), u"Select the co-signer"_s);
    EXPECT_EQ(label->buddy(), List.get());
    EXPECT_EQ(label->size(), QSize(0, 0));
    List->setParent(nullptr);
}

} // namespace
