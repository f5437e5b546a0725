// The two letter groups on their own: the choice rules of "&Meds Changed" after every click,
// the sentences they write, and "Include in Note?" following the note editor.
#include "app/logic/letters/LetterDates.h"
#include "app/pages/CompletedVisitLetterGroup.h"
#include "app/pages/MissedAppointmentLetterGroup.h"
#include "base/Clock.h"
#include "gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

class LetterGroupsTest : public ::testing::Test {
protected:
    // The application has to exist before the fixture object does: Group is a widget and a member,
    // so it is built before SetUp runs.
    static void SetUpTestSuite() { EnsureGuiApplication(); }
    void SetUp() override {
        // The letter sentences contain the current date, so the clock is held at a known Monday.
        PinClock(QDateTime(QDate(2026, 12, 21), QTime(10, 0)));
        Group.PillStrengthText = [] { return QStringLiteral("5"); };
        // The group asks through this callback, which reads NoteEmpty at the time of the call. A
        // test can therefore change the note between two clicks.
        Group.NoteEditorEmpty = [this] { return NoteEmpty; };
        Group.Open();
    }
    // The pinned clock is not part of the fixture and would otherwise stay fixed for the tests
    // that run later.
    void TearDown() override { UnpinClock(); }
    // Looks a child up by type and object name. The result is null when either does not match, and
    // the tests use it without a check.
    template <typename T> T* Find(const char* name) { return Group.findChild<T*>(QString::fromLatin1(name)); }
    QPushButton* Button() { return Find<QPushButton>("btnCVL"); }
    QCheckBox* Include() { return Find<QCheckBox>("ckbCAInclInst"); }

    bool NoteEmpty = true;
    TCompletedVisitLetterGroup Group;
};

TEST_F(LetterGroupsTest, EveryClickOfTheChoicesSetsButtonAndInclusionAsTheRulesSay) {
    auto* hold = Find<QCheckBox>("ckbHold");
    auto* take = Find<QCheckBox>("ckbTake");
    auto* schedule = Find<QCheckBox>("ckbWS");
    Find<QRadioButton>("rbMC")->click();
    // One click with the state of the note before it and the state of both controls expected after
    // it.
    struct Step {
        QCheckBox* click;
        bool noteEmpty;
        bool buttonEnabled;
        bool includeEnabled;
        const char* what;
    };
    // The steps build on each other and cannot be reordered: the second click on a box unchecks it
    // only because the first one checked it. Unchecking the hold or take box closes the inclusion,
    // while unchecking the schedule leaves it open as long as the note is empty.
    const Step steps[] = {
        {hold, true, true, true, "hold checked"},
        {hold, true, false, false, "hold unchecked"},
        {take, false, true, false, "take checked while the note holds text"},
        {take, true, false, false, "take unchecked"},
        {schedule, true, true, true, "schedule checked"},
        {schedule, true, false, true, "schedule unchecked: inclusion stays open"},
        {schedule, true, true, true, "schedule checked"},
        {schedule, false, false, false, "schedule unchecked while the note holds text"},
        {hold, true, true, true, "hold checked again"},
        {schedule, true, true, true, "schedule checked: hold unchecked"},
    };
    for (const Step& step : steps) {
        // Set before the click, because the rules look at the note while they handle it.
        NoteEmpty = step.noteEmpty;
        step.click->click();
        EXPECT_EQ(Button()->isEnabled(), step.buttonEnabled) << step.what;
        EXPECT_EQ(Button()->text(), QStringLiteral("&OK")) << step.what;
        EXPECT_EQ(Include()->isEnabled(), step.includeEnabled) << step.what;
    }
    // Hold was checked in the step before the last; checking the schedule released it, as the two
    // exclude each other.
    EXPECT_FALSE(hold->isChecked());
    EXPECT_FALSE(take->isChecked());
    EXPECT_TRUE(schedule->isChecked());
}

TEST_F(LetterGroupsTest, TakeAndScheduleWriteTheirSentencesAndANewChoiceStartsAgain) {
    Find<QRadioButton>("rbMC")->click();
    Find<QCheckBox>("ckbTake")->click();
    {
        TScriptedMessageBoxes boxes;
        // The message is announced before the click that raises it. The number of tablets is still
        // empty, so this click brings the question instead of a sentence.
        boxes.Expect(QStringLiteral("Number of Tablets Needed"), mbOK,
                     QStringLiteral("Please indicate number of tablets to take for adjustment dose."));
        Button()->click();
    }
    Find<QLineEdit>("edtTTabs")->setText(QStringLiteral("2"));
    Button()->click();
    // The 5 comes from the PillStrengthText callback, the 2 from the edit field and the date from
    // the pinned clock.
    EXPECT_EQ(Group.LetterSentence(),
              QStringLiteral("Using a 5mg tablet please take 2 tablets on Monday, December "
                             "21, 2026.  Then continue with the schedule below.\r\n"));
    EXPECT_TRUE(Group.LetterClosing().startsWith(QStringLiteral("Remember to let us know")));
    EXPECT_EQ(Group.LetterText(), Group.LetterSentence());
    EXPECT_TRUE(Group.OffersPrint());

    // Another choice empties the text and asks for "&OK" again.
    Find<QCheckBox>("ckbWS")->click();
    EXPECT_TRUE(Find<QPlainTextEdit>("memCL")->toPlainText().isEmpty());
    EXPECT_TRUE(Find<QLineEdit>("edtTTabs")->text().isEmpty());
    EXPECT_FALSE(Group.OffersPrint());
    Button()->click();
    EXPECT_TRUE(Group.LetterText().startsWith(QStringLiteral("There is a ***CHANGE*** to your weekly")));

    // "&No Med Change" then "X": the radio button is released and the text gone.
    Find<QRadioButton>("rbNoMC")->click();
    // This choice offers printing at once, without a click on the button.
    EXPECT_TRUE(Group.OffersPrint());
    EXPECT_TRUE(Include()->isEnabled());
    // The note now holds text, and the inclusion is expected to be closed after the group is
    // dismissed.
    NoteEmpty = false;
    Find<QPushButton>("btnCA")->click();
    EXPECT_FALSE(Group.isVisible());
    EXPECT_FALSE(Find<QRadioButton>("rbNoMC")->isChecked());
    EXPECT_TRUE(Group.LetterSentence().isEmpty());
    EXPECT_FALSE(Include()->isEnabled());
    EXPECT_EQ(Button()->text(), QStringLiteral("&OK"));
}

TEST(MissedAppointmentGroup, InstructionsStayWithinWhatTheLetterHasRoomFor) {
    EnsureGuiApplication();
    TMissedAppointmentLetterGroup group;
    auto* memo = group.findChild<QPlainTextEdit*>(QStringLiteral("memMA"));
    // The two limits are tried apart: many very short lines reach the line limit, and a single
    // line of 2000 characters reaches the character limit.
    memo->setPlainText(QStringLiteral("x\n").repeated(40));
    EXPECT_EQ(group.InstructionLines().size(), TMissedAppointmentLetterGroup::kMaxTextLines);
    memo->setPlainText(QStringLiteral("y").repeated(2000));
    EXPECT_EQ(group.InstructionText().size(), TMissedAppointmentLetterGroup::kMaxTextChars);
    memo->setPlainText(QStringLiteral("one\ntwo"));
    // The editor separates lines with a line feed alone; the text for the letter has carriage
    // return and line feed.
    EXPECT_EQ(group.InstructionText(), QStringLiteral("one\r\ntwo"));
    EXPECT_EQ(group.InstructionLines(), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
}

} // namespace
