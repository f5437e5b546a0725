// The dosing grid of the real window against the in-process server: the sums follow every change
// of a day field's text however it came (a paste has no key to release), a pasted text that is
// not a dose is refused, each warning comes once per value typed and selects what it is about
// while the value typed goes on, and the new entry's weekly dose is the grid's.
#include "StartupHarness.h"

#include "app/logic/visit/DayFieldKeys.h"
#include "app/pages/EnterInfoPage.h"
#include "foundation/controls/KDComboBox.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <tuple>

namespace {

using namespace Qt::StringLiterals;

class DosingGridTest : public TStartupFixture {
protected:
    // Patient 100 at this strength, one tablet a day, with the dosing change open.
    void OpenGrid(const QString& strengthText = u"5"_s) {
        ASSERT_TRUE(StartPatient(u"100"_s));
        ShowAndActivate();
        Window->pcMain()->setCurrentWidget(Window->EnterInfo());
        Window->EnterInfo()->SelectSubPage(TInfoSubPage::NewEntry);
        TKDComboBox* strength = Find<TKDComboBox>("cboPS");
        Enter(strength->EditBox());
        strength->SetText(strengthText);
        Find<QPushButton>("btnDD")->setFocus(Qt::TabFocusReason); // leaving the list sets it
        ASSERT_TRUE(QTest::qWaitFor(
            [this, strengthText] { return Window->Run().PillStrength == strengthText.toFloat(); }));
        Find<QPushButton>("btnDD")->click();
        for (const char* day :
             {"edtCTSun", "edtCTMon", "edtCTTue", "edtCTWed", "edtCTThu", "edtCTFri", "edtCTSat"})
            Type(day, u"1"_s);
        ASSERT_EQ(Text("edtTotM"), QString::number(7 * strengthText.toFloat()).toStdString());
    }
    QLineEdit* Field(const char* name) const { return Find<QLineEdit>(name); }
    std::string Text(const char* name) const { return Field(name)->text().toStdString(); }
    void Enter(QWidget* field, Qt::FocusReason reason = Qt::MouseFocusReason) {
        field->setFocus(reason);
        ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }))
            << field->objectName().toStdString();
    }
    // Key by key, letting the field finish each key as the event loop does between keystrokes.
    void Keys(const char* name, const QString& keys) {
        for (const QChar key : keys) {
            QTest::keyClick(Field(name), key.toLatin1());
            QTest::qWait(0);
        }
    }
    void Type(const char* name, const QString& keys) {
        Enter(Field(name));
        Field(name)->selectAll();
        Keys(name, keys);
    }
};

TEST_F(DosingGridTest, APasteIsSummedAtOnceAndATextThatIsNoDoseIsRefused) {
    TScriptedMessageBoxes boxes;
    ASSERT_NO_FATAL_FAILURE(OpenGrid());
    QLineEdit* monday = Field("edtCTMon");
    Enter(monday);
    const char* refused[] = {"abc", "1.2.3", "1.333", "-1", " 2", "2,5", "1e2"};
    for (const char* text : refused) {
        QApplication::clipboard()->setText(QString::fromLatin1(text));
        monday->selectAll();
        monday->paste();
        EXPECT_EQ(Text("edtCTMon"), "1") << text;
        EXPECT_EQ(Text("edtCMMon"), "5") << text;
    }
    EXPECT_EQ(monday->toolTip(), visit::kDayFieldHint);
    // A dose pasted is taken, and the grid follows it without a key.
    QApplication::clipboard()->setText(u"1.5"_s);
    monday->selectAll();
    monday->paste();
    EXPECT_EQ(Text("edtCTMon"), "1.5");
    EXPECT_EQ(Text("edtCMMon"), "7.5");
    EXPECT_EQ(Text("edtTotT"), "7.5");
    EXPECT_EQ(Text("edtTotM"), "37.5");
    // Undone: back to one tablet, and the sums with it.
    monday->undo();
    EXPECT_EQ(Text("edtCTMon"), "1");
    EXPECT_EQ(Text("edtTotM"), "35");
    EXPECT_TRUE(boxes.Shown().isEmpty());
    // Each row of numbers ends in its unit, beside its total.
    for (const auto& [total, unit, text] :
         {std::tuple{"edtTotT", "lblTabsUnit", u"tab"_s}, std::tuple{"edtTotM", "lblMgsUnit", u"mg"_s}}) {
        auto* label = Find<QLabel>(unit);
        EXPECT_EQ(label->text(), text);
        EXPECT_TRUE(label->isVisible());
        EXPECT_GE(label->geometry().left(), Field(total)->geometry().right()) << unit;
        EXPECT_LT(label->geometry().top(), Field(total)->geometry().bottom()) << unit;
        EXPECT_GT(label->geometry().bottom(), Field(total)->geometry().top()) << unit;
    }
}

TEST_F(DosingGridTest, TheFractionWarningSelectsItsDigitsWhileTheValueTypedGoesOn) {
    TScriptedMessageBoxes boxes;
    ASSERT_NO_FATAL_FAILURE(OpenGrid());
    boxes.Expect(u"Unreliable Partial Tablet"_s, mbOK);
    Type("edtCTMon", u"0.2"_s);
    EXPECT_EQ(boxes.Pending(), 0);
    EXPECT_EQ(Field("edtCTMon")->selectedText(), u"2"_s);
    EXPECT_EQ(Text("edtCMMon"), "1");
    // The next digit goes on with the value (it does not replace the selected digit), and the
    // selection follows the fraction; the milligrams follow the value.
    Keys("edtCTMon", u"5"_s);
    EXPECT_EQ(Text("edtCTMon"), "0.25");
    EXPECT_EQ(Field("edtCTMon")->selectedText(), u"25"_s);
    EXPECT_EQ(Text("edtCMMon"), "1.25");
    EXPECT_EQ(Text("edtTotT"), "6.25");
    EXPECT_EQ(Text("edtTotM"), "31.25");
    EXPECT_EQ(Find<QLabel>("lblNETWD")->text().toStdString(), "31.25");
    // A third fraction digit stays refused; Backspace removes the selected digits.
    Keys("edtCTMon", u"7"_s);
    EXPECT_EQ(Text("edtCTMon"), "0.25");
    QTest::keyClick(Field("edtCTMon"), Qt::Key_Backspace);
    EXPECT_EQ(Text("edtCTMon"), "0.");
    EXPECT_EQ(Text("edtCMMon"), "0");
    EXPECT_EQ(Text("edtTotM"), "30");
    // A window coming up over the field for a moment is no exit: no second warning.
    QFocusEvent deactivated(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(Field("edtCTMon"), &deactivated);
    Keys("edtCTMon", u"3"_s);
    EXPECT_EQ(Text("edtCTMon"), "0.3");
    EXPECT_EQ(boxes.Shown().size(), 1);
    // A real exit arms it again.
    Enter(Field("edtCTTue"), Qt::TabFocusReason);
    boxes.Expect(u"Unreliable Partial Tablet"_s, mbOK);
    Type("edtCTMon", u"0.7"_s);
    EXPECT_EQ(boxes.Pending(), 0);
    EXPECT_EQ(boxes.Shown().size(), 2);
}

TEST_F(DosingGridTest, EveryValueAboveTheDailyMaximumWarnsOncePerValueTyped) {
    TScriptedMessageBoxes boxes;
    ASSERT_NO_FATAL_FAILURE(OpenGrid());
    // Seven tablets make 35 mg on Monday: warned, while the tablets field is typed into.
    boxes.Expect(u"Excessive Dosage Entered"_s, mbOK);
    Type("edtCTMon", u"7"_s);
    EXPECT_EQ(boxes.Pending(), 0);
    EXPECT_EQ(Text("edtCMMon"), "35");
    // 31 typed into Monday's milligrams is a value of its own: warned once, at 31, with the text
    // selected; the value typed goes on to 31.5 without another box.
    boxes.Expect(u"Excessive Dosage Entered"_s, mbOK);
    Type("edtCMMon", u"31"_s);
    EXPECT_EQ(boxes.Pending(), 0);
    EXPECT_EQ(Field("edtCMMon")->selectedText(), u"31"_s);
    Keys("edtCMMon", u".5"_s);
    EXPECT_EQ(Text("edtCMMon"), "31.5");
    EXPECT_EQ(Text("edtCTMon"), "6.30");
    EXPECT_EQ(boxes.Shown().size(), 2);
    // Thirty passes.
    Type("edtCMWed", u"30"_s);
    EXPECT_EQ(boxes.Shown().size(), 2);
    EXPECT_EQ(Text("edtTotM"), "86.5");
}

TEST_F(DosingGridTest, ADoseTypedInOneDayLeavesEveryOtherDayAsItWasTyped) {
    TScriptedMessageBoxes boxes;
    boxes.Always(u"Unreliable Partial Tablet"_s, mbOK);
    ASSERT_NO_FATAL_FAILURE(OpenGrid(u"3"_s));
    // 1 mg at 3 mg a tablet shows as a third of a tablet.
    Type("edtCMWed", u"1"_s);
    EXPECT_EQ(Text("edtCTWed"), "0.33");
    // Other days typed afterwards, in either column, leave Wednesday's milligram as typed.
    Type("edtCTMon", u"2"_s);
    Type("edtCMFri", u"4.5"_s);
    EXPECT_EQ(Text("edtCMWed"), "1");
    EXPECT_EQ(Text("edtCTWed"), "0.33");
    EXPECT_EQ(Text("edtCMMon"), "6");
    EXPECT_EQ(Text("edtCTFri"), "1.5");
    // The totals are the sums of what the grid shows.
    EXPECT_EQ(Text("edtTotM"), "23.5");
    EXPECT_EQ(Text("edtTotT"), "7.83");
}

} // namespace
