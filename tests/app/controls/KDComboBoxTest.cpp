// The coded combo box driven offscreen with real keys and mouse clicks: the typing match
// with and without ListItemsOnly, Backspace, the list keys, picking with the mouse.
#include "foundation/controls/KDComboBox.h"

#include "gui/GuiHarness.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QStringList kIndications{u"A Fib"_s,           u"A Flutter"_s, u"CVA"_s, u"DVT"_s,
                               u"Hypercoag state"_s, u"PE"_s,        u"TIA"_s, u"Valve-tissue"_s,
                               u"Valve-Mech"_s,      u"other"_s};

class KDComboBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureGuiApplication();
        Form = std::make_unique<QWidget>();
        Combo = new TKDComboBox(Form.get());
        Combo->setObjectName(u"cbxIndic"_s);
        Combo->SetStyle(TKDComboStyle::orcsDropDown);
        Combo->SetPieces(u"1"_s);
        Combo->SetDropDownCount(10);
        Combo->SetItems(kIndications);
        Combo->setGeometry(10, 10, 200, 24);
        Other = new QLineEdit(Form.get());
        Other->setGeometry(10, 60, 100, 24);
        Form->resize(300, 200);
        // The tests move the focus between the combo and the other box.
        ASSERT_TRUE(ActivateAndWait(Form.get()));
        Combo->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([this] { return Combo->EditBox()->hasFocus(); }));
        QObject::connect(Combo, &TKDComboBox::Clicked, Combo, [this] { Events.append(u"click"_s); });
        QObject::connect(Combo, &TKDComboBox::Changed, Combo,
                         [this] { Events.append(u"change "_s + Combo->Text()); });
    }

    void TearDown() override { Form.reset(); }

    QLineEdit* Edit() const { return Combo->EditBox(); }
    QString Completed() const { return Edit()->selectedText(); }

    std::unique_ptr<QWidget> Form;
    TKDComboBox* Combo = nullptr;
    QLineEdit* Other = nullptr;
    QStringList Events;
};

TEST_F(KDComboBoxTest, TypingSelectsTheFirstMatchFromTheTopIgnoringCase) {
    QTest::keyClicks(Edit(), u"v"_s);
    EXPECT_EQ(Combo->Text(), u"Valve-tissue"_s);
    EXPECT_EQ(Combo->ItemIndex(), 7);
    // The completed part is selected, so the next key replaces it.
    EXPECT_EQ(Completed(), u"alve-tissue"_s);
    EXPECT_EQ(Edit()->cursorPosition(), 1);
    QTest::keyClicks(Edit(), u"alve-"_s);
    EXPECT_EQ(Combo->ItemIndex(), 7);
    QTest::keyClicks(Edit(), u"m"_s);
    EXPECT_EQ(Combo->Text(), u"Valve-Mech"_s);
    EXPECT_EQ(Combo->ItemIndex(), 8);
    EXPECT_EQ(Completed(), u"ech"_s);
    // Every matching keystroke reports a change.
    EXPECT_EQ(Events.size(), 7);
    EXPECT_EQ(Events.last(), u"change Valve-Mech"_s);
}

TEST_F(KDComboBoxTest, WithoutTheRestrictionUnmatchedTextIsKeptAndNothingSelected) {
    QTest::keyClicks(Edit(), u"Ax"_s);
    EXPECT_EQ(Combo->Text(), u"Ax"_s);
    EXPECT_EQ(Combo->ItemIndex(), -1);
    EXPECT_EQ(Combo->ItemID(), QString());
    EXPECT_EQ(Edit()->cursorPosition(), 2);
    EXPECT_EQ(Events.last(), u"change Ax"_s);
}

TEST_F(KDComboBoxTest, WithListItemsOnlyAnUnmatchedLetterIsRefused) {
    Combo->SetListItemsOnly(true);
    QTest::keyClicks(Edit(), u"a f"_s);
    ASSERT_EQ(Combo->Text(), u"A Fib"_s);
    const int changes = static_cast<int>(Events.size());
    QTest::keyClicks(Edit(), u"z"_s);
    // The text is as it was before the letter, completed to the same item, and no event.
    EXPECT_EQ(Combo->Text(), u"A Fib"_s);
    EXPECT_EQ(Completed(), u"ib"_s);
    EXPECT_EQ(Combo->ItemIndex(), 0);
    EXPECT_EQ(Events.size(), changes);
    // A first letter that starts nothing leaves an empty box empty.
    Combo->SetItemIndex(-1);
    QTest::keyClicks(Edit(), u"q"_s);
    EXPECT_EQ(Combo->Text(), QString());
    EXPECT_EQ(Combo->ItemIndex(), -1);
}

TEST_F(KDComboBoxTest, BackspaceDropsTheCompletionThenDeletesACharacter) {
    QTest::keyClicks(Edit(), u"a f"_s);
    ASSERT_EQ(Combo->Text(), u"A Fib"_s);
    QTest::keyClick(Edit(), Qt::Key_Backspace);
    // The completion "ib" goes, the key deletes "F", and the shorter text "A " matches
    // "A Fib" again from the top.
    EXPECT_EQ(Combo->Text(), u"A Fib"_s);
    EXPECT_EQ(Edit()->cursorPosition(), 2);
    EXPECT_EQ(Completed(), u"Fib"_s);
    QTest::keyClick(Edit(), Qt::Key_Backspace);
    QTest::keyClick(Edit(), Qt::Key_Backspace);
    EXPECT_EQ(Edit()->cursorPosition(), 0);
    EXPECT_EQ(Combo->ItemIndex(), -1);
}

TEST_F(KDComboBoxTest, BackspaceInAnUnrestrictedComboKeepsTheShorterTypedText) {
    QTest::keyClicks(Edit(), u"Hyx"_s);
    ASSERT_EQ(Combo->Text(), u"Hyx"_s);
    QTest::keyClick(Edit(), Qt::Key_Backspace);
    EXPECT_EQ(Combo->Text(), u"Hypercoag state"_s);
    EXPECT_EQ(Combo->ItemIndex(), 4);
}

TEST_F(KDComboBoxTest, SettingFromCodeFiresNoEvent) {
    Combo->SetItemIndex(3);
    EXPECT_EQ(Combo->Text(), u"DVT"_s);
    EXPECT_EQ(Combo->ItemID(), u"DVT"_s);
    EXPECT_EQ(Combo->SelectByID(u"PE"_s), 5);
    EXPECT_EQ(Combo->Text(), u"PE"_s);
    EXPECT_EQ(Combo->SelectByID(u"pe"_s), -1);
    EXPECT_EQ(Combo->ItemIndex(), 5);
    Combo->SetText(u"free text"_s);
    EXPECT_EQ(Combo->ItemIndex(), 5);
    Combo->SetItemIndex(-1);
    EXPECT_EQ(Combo->Text(), QString());
    EXPECT_TRUE(Events.isEmpty());
    // SetTextAutoComplete runs the match as typing does.
    Combo->SetTextAutoComplete(u"Valve-M"_s);
    EXPECT_EQ(Combo->Text(), u"Valve-Mech"_s);
    EXPECT_EQ(Combo->ItemIndex(), 8);
    EXPECT_EQ(Events, (QStringList{u"change Valve-Mech"_s}));
}

TEST_F(KDComboBoxTest, ListKeysOpenTheListAndMoveTheSelection) {
    EXPECT_FALSE(Combo->DroppedDown());
    QTest::keyClick(Edit(), Qt::Key_Down);
    EXPECT_TRUE(Combo->DroppedDown());
    EXPECT_EQ(Combo->ItemIndex(), 0);
    EXPECT_EQ(Combo->Text(), u"A Fib"_s);
    QTest::keyClick(Edit(), Qt::Key_Down);
    QTest::keyClick(Edit(), Qt::Key_Down);
    EXPECT_EQ(Combo->Text(), u"CVA"_s);
    QTest::keyClick(Edit(), Qt::Key_Up);
    EXPECT_EQ(Combo->Text(), u"A Flutter"_s);
    QTest::keyClick(Edit(), Qt::Key_PageDown);
    EXPECT_EQ(Combo->ItemIndex(), 9);
    QTest::keyClick(Edit(), Qt::Key_F4);
    EXPECT_FALSE(Combo->DroppedDown());
    QTest::keyClick(Edit(), Qt::Key_F4);
    EXPECT_TRUE(Combo->DroppedDown());
    // The list takes the combo's width and min(DropDownCount, items) rows.
    QWidget* list = Combo->DropDownWindow();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->width(), Combo->width());
    EXPECT_EQ(list->height(), Combo->ListBox()->sizeHintForRow(0) * 10 + 5);
    EXPECT_EQ(list->geometry().topLeft(), Combo->mapToGlobal(QPoint(0, Combo->height())));
    // Leaving the combo closes the list, and so does moving the form.
    Other->setFocus();
    EXPECT_FALSE(Combo->DroppedDown());
    Combo->setFocus();
    Combo->SetDroppedDown(true);
    Form->move(Form->pos() + QPoint(20, 10));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Combo->DroppedDown(); }));
}

TEST_F(KDComboBoxTest, EnterAndExitFireOnceEachWay) {
    int entered = 0;
    int exited = 0;
    QObject::connect(Combo, &TKDComboBox::Entered, Combo, [&entered] { ++entered; });
    QObject::connect(Combo, &TKDComboBox::Exited, Combo, [&exited] { ++exited; });
    Other->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return exited == 1; })) << exited;
    Combo->SetItemIndex(2);
    Combo->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(QTest::qWaitFor([&] { return entered == 1; })) << entered;
    // AutoSelect: entering selects the whole text.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Edit()->selectedText() == u"CVA"_s; }))
        << Edit()->selectedText().toStdString();
    // Opening the list keeps the focus in the combo.
    Combo->SetDroppedDown(true);
    EXPECT_EQ(exited, 1);
    Other->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return exited == 2; })) << exited;
    EXPECT_FALSE(Combo->DroppedDown());
    EXPECT_EQ(entered, 1);
    // Closing the form while the combo has the focus is no exit.
    Combo->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return entered == 2; })) << entered;
    Form->close();
    QApplication::processEvents();
    EXPECT_EQ(exited, 2);
}

TEST(KDComboBoxDialogKeys, TabEnterAndEscapeGoToTheForm) {
    EnsureGuiApplication();
    QDialog form;
    auto* combo = new TKDComboBox(&form);
    combo->setObjectName(u"cbxIndic"_s);
    combo->SetStyle(TKDComboStyle::orcsDropDown);
    combo->SetItems(kIndications);
    combo->setGeometry(10, 10, 200, 24);
    auto* next = new QLineEdit(&form);
    next->setGeometry(10, 60, 100, 24);
    auto* ok = new QPushButton(u"OK"_s, &form);
    ok->setGeometry(10, 100, 80, 24);
    ok->setDefault(true);
    int pressed = 0;
    QObject::connect(ok, &QPushButton::clicked, ok, [&pressed] { ++pressed; });
    form.resize(300, 160);
    ASSERT_TRUE(ActivateAndWait(&form));
    combo->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return combo->EditBox()->hasFocus(); }));

    // Enter presses the form's default button, also with the list open (which then closes).
    QTest::keyClick(combo->EditBox(), Qt::Key_Return);
    EXPECT_EQ(pressed, 1);
    combo->SetDroppedDown(true);
    QTest::keyClick(combo->EditBox(), Qt::Key_Return);
    EXPECT_EQ(pressed, 2);
    EXPECT_FALSE(combo->DroppedDown());
    // Tab moves on to the next control.
    QTest::keyClick(combo->EditBox(), Qt::Key_Tab);
    EXPECT_TRUE(QTest::qWaitFor([&] { return next->hasFocus(); }));
    // Escape closes the form.
    combo->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return combo->EditBox()->hasFocus(); }));
    QTest::keyClick(combo->EditBox(), Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST_F(KDComboBoxTest, MousePickSelectsThenReportsClickThenChange) {
    Combo->SetDroppedDown(true);
    ASSERT_TRUE(Combo->DroppedDown());
    TKDListBox* list = Combo->ListBox();
    const QPoint row = list->visualItemRect(list->item(2)).center();
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, row);
    EXPECT_EQ(Events, (QStringList{u"click"_s, u"change CVA"_s}));
    EXPECT_EQ(Combo->Text(), u"CVA"_s);
    EXPECT_EQ(Edit()->selectedText(), u"CVA"_s);
    EXPECT_TRUE(Combo->DroppedDown());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, row);
    EXPECT_FALSE(Combo->DroppedDown());
    EXPECT_EQ(Combo->ItemID(), u"CVA"_s);
}

TEST_F(KDComboBoxTest, SimpleStyleShowsTheListUnderTheEditBox) {
    TKDComboBox simple(Form.get());
    simple.setObjectName(u"orbxPTlU"_s);
    simple.SetPieces(u"2,3"_s);
    simple.SetTabPositions(u"5,45"_s);
    simple.SetSorted(true);
    simple.SetItems({u"101^ZED,AL^1234"_s, u"100^DOE,JOHN Q^6789"_s});
    simple.setGeometry(10, 100, 260, 120);
    simple.show();
    EXPECT_EQ(simple.DropDownWindow(), nullptr);
    EXPECT_TRUE(simple.ListBox()->isVisible());
    EXPECT_GT(simple.ListBox()->geometry().top(), simple.EditBox()->geometry().top());
    EXPECT_EQ(simple.DisplayText(0), u"DOE,JOHN Q\t6789"_s);
    simple.SetDroppedDown(true);
    EXPECT_FALSE(simple.DroppedDown());
    QTest::keyClicks(simple.EditBox(), u"z"_s);
    EXPECT_EQ(simple.ItemID(), u"101"_s);
}

TEST_F(KDComboBoxTest, PillStrengthComboTakesAtMostFourCharacters) {
    TKDComboBox strength(Form.get());
    strength.setObjectName(u"cboPS"_s);
    strength.SetStyle(TKDComboStyle::orcsDropDown);
    strength.SetListItemsOnly(true);
    strength.SetMaxLength(4);
    strength.SetItems({u"1"_s, u"2"_s, u"2.5"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7.5"_s, u"10"_s});
    strength.show();
    EXPECT_EQ(strength.EditBox()->maxLength(), 4);
    QTest::keyClicks(strength.EditBox(), u"7"_s);
    EXPECT_EQ(strength.Text(), u"7.5"_s);
    EXPECT_EQ(strength.ItemIndex(), 7);
}

TEST_F(KDComboBoxTest, DropDownIsAsHighAsItsRows) {
    // One clinic, a few, and more than DropDownCount: the drop-down has min(count, 10) whole
    // rows and no empty space under them, and a row wider than the combo brings no scroll bar.
    struct Case {
        int Items;
        int Rows;
    } cases[] = {{1, 1}, {3, 3}, {12, 10}};
    for (const Case& c : cases) {
        QStringList lines;
        for (int i = 0; i < c.Items; ++i)
            lines << u"Clinic %1 with a name far wider than the combo box is^%1"_s.arg(i);
        Combo->SetItems(lines);
        Combo->SetDroppedDown(false);
        Combo->SetDroppedDown(true);
        QWidget* dropDown = Combo->DropDownWindow();
        TKDListBox* list = Combo->ListBox();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return list->isVisible() && list->height() == dropDown->height();
        })) << c.Items;
        const int rowHeight = list->sizeHintForRow(0);
        EXPECT_EQ(dropDown->height(), rowHeight * c.Rows + 5) << c.Items;
        EXPECT_EQ(list->VisibleRows(), c.Rows) << c.Items;
        const QRect last = list->visualItemRect(list->item(c.Rows - 1));
        EXPECT_TRUE(last.top() >= 0 && last.bottom() < list->viewport()->height()) << c.Items;
        EXPECT_FALSE(list->horizontalScrollBar()->isVisible()) << c.Items;
        EXPECT_EQ(list->verticalScrollBar()->isVisible(), c.Items > c.Rows) << c.Items;
    }
}

TEST_F(KDComboBoxTest, TextIsShownSelectedOnlyWhileTheComboHasTheFocus) {
    Combo->SetItemIndex(2);
    Other->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Other->hasFocus(); }));
    // Entering selects the whole text; leaving for another control takes the selection away.
    Combo->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Edit()->selectedText() == u"CVA"_s; }));
    Other->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(Edit()->hasSelectedText());
    // Passing through: entered and left before the entry's selection comes due.
    Combo->setFocus(Qt::TabFocusReason);
    Other->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_FALSE(Edit()->hasSelectedText());
    // Text completed by the program while the focus is elsewhere is not shown selected.
    Combo->SetTextAutoComplete(u"Valve-M"_s);
    EXPECT_EQ(Combo->Text(), u"Valve-Mech"_s);
    EXPECT_FALSE(Edit()->hasSelectedText());
    // Another window taking over leaves nothing selected; coming back selects it all again.
    Combo->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Edit()->selectedText() == u"Valve-Mech"_s; }));
    QWidget other;
    other.resize(100, 60);
    ASSERT_TRUE(ActivateAndWait(&other));
    EXPECT_FALSE(Edit()->hasSelectedText());
    ASSERT_TRUE(ActivateAndWait(Form.get()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Edit()->selectedText() == u"Valve-Mech"_s; }));
}

} // namespace
