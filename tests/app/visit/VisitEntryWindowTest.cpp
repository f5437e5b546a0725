// Visit entry in the real window against the in-process server: the dosing grid typed key by
// key, and an outside INR against the header's last INR.
#include "StartupHarness.h"

#include "app/pages/EnterInfoPage.h"
#include "app/pages/ExitPage.h"
#include "app/pages/HeaderPanel.h"
#include "app/pages/PageKit.h"
#include "app/pages/PreferencesPage.h"
#include "base/Clock.h"
#include "base/DateTexts.h"
#include "foundation/controls/KDComboBox.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

// Shared steps for the tests below, which look up widgets by object name and work them through
// focus and keys. Several checks in the window run when a field loses focus, so the helpers move
// focus for real and wait until it has arrived before going on.
class VisitEntryTest : public TStartupFixture {
protected:
    // The patient has to be started before the window is shown and its pages are switched; if the
    // start fails, the helper returns there and selects no page.
    void OpenPatient() {
        ASSERT_TRUE(StartPatient(QStringLiteral("100")));
        ShowAndActivate();
        Window->pcMain()->setCurrentWidget(Window->EnterInfo());
        Window->EnterInfo()->SelectSubPage(TInfoSubPage::NewEntry);
    }
    QLineEdit* Field(const char* name) const { return Find<QLineEdit>(name); }
    // Replaces the field's text key by key, as a clinician types it.
    void Type(const char* name, const QString& text) {
        // Selecting all after the focus has arrived makes the first key replace the old text. An
        // empty text sends no keys and leaves the old text selected, which the dosing test uses
        // before it presses Backspace.
        QLineEdit* field = Field(name);
        field->setFocus();
        EXPECT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }));
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    void SetStrength(const QString& strength) {
        TKDComboBox* box = Find<TKDComboBox>("cboPS");
        box->setFocus();
        // A combo box may hand the focus to an inner editor, so a focused child counts as well.
        EXPECT_TRUE(QTest::qWaitFor(
            [box] { return box->hasFocus() || box->isAncestorOf(QApplication::focusWidget()); }));
        box->SetText(strength);
        Find<QPushButton>("btnDD")->setFocus(); // leaving the list sets the strength
        EXPECT_TRUE(QTest::qWaitFor([this] { return Find<QPushButton>("btnDD")->hasFocus(); }));
    }
};

// Every text the window shows is spelled right ("exceeds", "thrombotic"), captions, titles
// and hints of every page included.
TEST_F(VisitEntryTest, NoShownTextIsMisspelled) {
    TScriptedMessageBoxes quiet;
    OpenPatient();
    QStringList texts;
    // The search is recursive and includes hidden widgets, so pages that are not on top are swept
    // too.
    for (QWidget* widget : Window->findChildren<QWidget*>()) {
        texts << widget->toolTip() << widget->accessibleName();
        if (auto* label = qobject_cast<QLabel*>(widget))
            texts << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            texts << button->text();
        if (auto* group = qobject_cast<QGroupBox*>(widget))
            texts << group->title();
    }
    // Keeps the loop below from passing on a nearly empty list. Each widget adds at least two
    // entries, empty or not, so 51 widgets are already enough.
    ASSERT_GT(texts.size(), 100);
    // Shows that the sweep reaches a label or hint that really contains "thrombotic", one of the
    // words checked for below.
    EXPECT_TRUE(texts.contains(
        QStringLiteral("Any recurrence of thrombotic event (DVT, PE, TIA, CVA, arterial thrombus)")));
    for (const QString& text : texts)
        for (const char* wrong : {"excede", "thromobotic"})
            EXPECT_FALSE(text.contains(QLatin1String(wrong), Qt::CaseInsensitive)) << text.toStdString();
}

// Follows one grid through two strengths. Tablets (edtCT...) and milligrams (edtCM...) are two
// views of the same dose, tied by milligrams = tablets x strength, and typing in either one
// updates the other.
TEST_F(VisitEntryTest, ADosingChangeTypedKeyByKeyWithTheStrengthChangedBetween) {
    OpenPatient();
    SetStrength(QStringLiteral("5"));
    EXPECT_EQ(Window->Run().PillStrength, 5.0f);
    QPushButton* change = Find<QPushButton>("btnDD");
    // The day fields open only after btnDD is clicked, and the strength box is locked while they
    // are open, so the strength cannot change in the middle of a dosing change. The same button
    // then reads OK and closes the grid.
    EXPECT_FALSE(Field("edtCTSun")->isEnabled());
    change->click();
    EXPECT_EQ(change->text(), QStringLiteral("&OK"));
    EXPECT_EQ(Find<QGroupBox>("gbxDailyDosing")->title(), QStringLiteral("New Daily Dosing"));
    EXPECT_FALSE(Find<TKDComboBox>("cboPS")->isEnabled());

    for (const char* day :
         {"edtCTSun", "edtCTMon", "edtCTTue", "edtCTWed", "edtCTThu", "edtCTFri", "edtCTSat"})
        Type(day, QStringLiteral("1"));
    Type("edtCTSun", QStringLiteral("1.5"));
    // Sunday is 1.5 x 5 = 7.5 mg. The week is 6 x 1 + 1.5 = 7.5 tablets, which only happens to be
    // the same number, and 7.5 x 5 = 37.5 mg.
    EXPECT_EQ(Field("edtCMSun")->text(), QStringLiteral("7.5"));
    EXPECT_EQ(Field("edtTotT")->text(), QStringLiteral("7.5"));
    EXPECT_EQ(Field("edtTotM")->text(), QStringLiteral("37.5"));

    {
        // A quarter tablet warns once while the field has focus (already at 0.2), and the
        // typed dose is what the field shows: the next key adds to it.
        TScriptedMessageBoxes boxes;
        // Two answers are queued, one for Monday and one for Tuesday. One still pending after
        // Monday's four keys shows that 0.25 did not warn again after 0.2.
        boxes.Expect(QStringLiteral("Unreliable Partial Tablet"), mbOK);
        boxes.Expect(QStringLiteral("Unreliable Partial Tablet"), mbOK);
        Type("edtCTMon", QStringLiteral("0.25"));
        EXPECT_EQ(boxes.Pending(), 1);
        EXPECT_EQ(boxes.Shown().size(), 1);
        // Lets pending events run before the text is read, so a delayed rewrite of the field would
        // be noticed.
        QTest::qWait(0);
        EXPECT_EQ(Field("edtCTMon")->text(), QStringLiteral("0.25"));
        EXPECT_EQ(Field("edtCMMon")->text(), QStringLiteral("1.25"));
        // A second decimal point and a third fraction digit are refused.
        QTest::keyClick(Field("edtCTMon"), Qt::Key_End);
        // The point is refused because 0.25 already has one, and the 3 because it would be a third
        // fraction digit.
        QTest::keyClicks(Field("edtCTMon"), QStringLiteral(".3"));
        EXPECT_EQ(Field("edtCTMon")->text(), QStringLiteral("0.25"));
        // Leaving the field arms the warning again.
        Type("edtCTTue", QStringLiteral("0.75"));
        EXPECT_EQ(boxes.Shown().size(), 2);
        // Half a tablet is reliable.
        Type("edtCTSat", QStringLiteral("0.5"));
        EXPECT_EQ(boxes.Shown().size(), 2);
    }
    {
        // 30 mg a day passes, 31 warns once; the typed dose stays.
        TScriptedMessageBoxes boxes;
        // Entry in milligrams works backwards to tablets: 30 / 5 = 6. The limit itself is still
        // allowed.
        Type("edtCMWed", QStringLiteral("30"));
        EXPECT_TRUE(boxes.Shown().isEmpty());
        EXPECT_EQ(Field("edtCTWed")->text(), QStringLiteral("6"));
        boxes.Expect(QStringLiteral("Excessive Dosage Entered"), mbOK,
                     QStringLiteral("Dosage exceeds daily maximum of 30 mg.\r\nYou may wish to reconsider."));
        Type("edtCMThu", QStringLiteral("31"));
        EXPECT_EQ(boxes.Pending(), 0);
        EXPECT_EQ(Field("edtCMThu")->text(), QStringLiteral("31"));
        // 31 / 5 = 6.2, shown with two decimals, while a whole result such as Wednesday's 6 is
        // shown without any.
        EXPECT_EQ(Field("edtCTThu")->text(), QStringLiteral("6.20"));
        // Emptying a day field turns it into 0.
        Type("edtCMThu", QString());
        // Type with an empty text has only focused and selected the field, so this key deletes the
        // whole 31.
        QTest::keyClick(Field("edtCMThu"), Qt::Key_Backspace);
        EXPECT_EQ(Field("edtCMThu")->text(), QStringLiteral("0"));
        // The new 0 ends up selected, so that the next digit replaces it. The selection may come
        // after the key has been handled, hence the wait.
        EXPECT_TRUE(
            QTest::qWaitFor([this] { return Field("edtCMThu")->selectedText() == QStringLiteral("0"); }));
    }
    // The second click closes the grid: the caption goes back and the fields lock, but the group
    // keeps its "New Daily Dosing" title.
    change->click();
    EXPECT_EQ(change->text(), QStringLiteral("Change &daily dosing"));
    EXPECT_FALSE(Field("edtCTSun")->isEnabled());
    EXPECT_EQ(Find<QGroupBox>("gbxDailyDosing")->title(), QStringLiteral("New Daily Dosing"));

    // The strength changes between two dosing changes: the milligrams stay, the tablets follow.
    SetStrength(QStringLiteral("2.5"));
    // Sunday keeps 7.5 mg, now 7.5 / 2.5 = 3 tablets, and Wednesday's 30 mg become 12. Holding the
    // tablets instead would have halved the dose.
    EXPECT_EQ(Field("edtCMSun")->text(), QStringLiteral("7.5"));
    EXPECT_EQ(Field("edtCTSun")->text(), QStringLiteral("3"));
    EXPECT_EQ(Field("edtCTWed")->text(), QStringLiteral("12"));
    // A strength below 1 leaves the strength in force.
    SetStrength(QStringLiteral("0.5"));
    EXPECT_EQ(Window->Run().PillStrength, 2.5f);
    EXPECT_EQ(Field("edtCTSun")->text(), QStringLiteral("3"));
}

// Closes the same older INR twice. Cancel must leave the visit an ordinary one, and OK must turn
// it into a historical entry.
TEST_F(VisitEntryTest, AnOutsideInrOlderThanTheLastIsAPastEntryOnlyWhenConfirmed) {
    OpenPatient();
    const QString lastValue = Find<QLabel>("lblLastINR")->text();
    const QDate lastDate = ReadDisplayDate(Find<QLabel>("lblLastINRDate")->text());
    // The older date is counted back from this one, so the test cannot go on without it.
    ASSERT_TRUE(lastDate.isValid());
    Window->EnterInfo()->SelectSubPage(TInfoSubPage::OutsideLab);
    Type("edtLoc", QStringLiteral("City Lab"));
    Type("edtNewInr", QStringLiteral("2.45"));
    // Ten days before the header's date makes the value a past one, so closing offers btnYHx
    // instead of replacing the header.
    Find<QDateEdit>("dtpINR")->setDate(lastDate.addDays(-10));

    Find<QPushButton>("btnINRClose")->click();
    QPushButton* yes = Find<QPushButton>("btnYHx");
    EXPECT_TRUE(yes->isVisible());
    EXPECT_EQ(Find<QLabel>("lblLastINR")->text(), lastValue); // the header keeps the newer INR

    {
        TScriptedMessageBoxes boxes;
        // Cancel withdraws the offer: the button hides, the typed INR is cleared and temporary
        // saving stays possible.
        boxes.Expect(QStringLiteral("Past INR"), mbCancel, QStringLiteral("No VQE data will be sent."));
        yes->click();
        EXPECT_FALSE(yes->isVisible());
        EXPECT_TRUE(Field("edtNewInr")->text().isEmpty());
        EXPECT_FALSE(Window->Run().HistoricalEntry);
        EXPECT_TRUE(Find<QPushButton>("btnTempSave")->isEnabled());
    }

    // Only the INR is typed again; the location and the older date are still in place from the
    // first try.
    Type("edtNewInr", QStringLiteral("2.45"));
    Find<QPushButton>("btnINRClose")->click();
    ASSERT_TRUE(yes->isVisible());
    {
        TScriptedMessageBoxes boxes;
        boxes.Expect(QStringLiteral("Past INR"), mbOK);
        yes->click();
    }
    // After OK the visit is historical: the header takes the older value and date under an "Old
    // INR:" caption, ckbNone is checked, temporary saving is off and the entry page shows the same
    // INR.
    EXPECT_TRUE(Window->Run().HistoricalEntry);
    EXPECT_EQ(Find<QLabel>("lblLastINRCap")->text(), QStringLiteral("Old INR:"));
    EXPECT_EQ(Find<QLabel>("lblLastINR")->text(), QStringLiteral("2.45"));
    EXPECT_EQ(Find<QLabel>("lblLastINRDate")->text(), DisplayDateText(lastDate.addDays(-10)));
    EXPECT_TRUE(Find<QCheckBox>("ckbNone")->isChecked());
    EXPECT_FALSE(Find<QPushButton>("btnTempSave")->isEnabled());
    EXPECT_EQ(Find<QLabel>("lblNEInr")->text(), QStringLiteral("2.45"));
}

TEST_F(VisitEntryTest, ANewerOutsideInrReplacesTheHeaderAndNeedsNoLocalDraw) {
    OpenPatient();
    Window->EnterInfo()->SelectSubPage(TInfoSubPage::OutsideLab);
    {
        TScriptedMessageBoxes boxes;
        // Location and INR are both empty here, yet only the location is asked for; the INR is
        // asked for once a location is present.
        boxes.Expect(QStringLiteral("Location Required"), mbOK);
        Find<QPushButton>("btnINRClose")->click();
    }
    Type("edtLoc", QStringLiteral("City^Lab")); // "^" never reaches the field
    EXPECT_EQ(Field("edtLoc")->text(), QStringLiteral("CityLab"));
    {
        TScriptedMessageBoxes boxes;
        boxes.Expect(QStringLiteral("Lab Value Needed"), mbOK);
        Find<QPushButton>("btnINRClose")->click();
    }
    Type("edtNewInr", QStringLiteral("3.105")); // a third decimal is refused
    EXPECT_EQ(Field("edtNewInr")->text(), QStringLiteral("3.10"));
    // Today's date is not older than the header's, so closing takes the value without the
    // past-entry question.
    Find<QDateEdit>("dtpINR")->setDate(Today());
    Find<QPushButton>("btnINRClose")->click();
    EXPECT_FALSE(Find<QPushButton>("btnYHx")->isVisible());
    EXPECT_EQ(Find<QLabel>("lblLastINR")->text(), QStringLiteral("3.10"));
    EXPECT_EQ(Find<QLabel>("lblLastINRDate")->text(), DisplayDateText(Today()));
    // With a current INR in hand the order for a local one is unchecked, and closing leads on to
    // the new entry tab.
    EXPECT_FALSE(Find<QCheckBox>("ckbOrderINR")->isChecked());
    EXPECT_EQ(Find<QTabWidget>("pcInfo")->currentWidget()->objectName(), QStringLiteral("tsNewFSEntry"));
}

TEST_F(VisitEntryTest, ASaturdayDrawAnsweredNoMovesToMondayWhichMayBeANoDrawDay) {
    // Today is a Wednesday, so the date a no-draw day gives way to is no Monday itself.
    PinClock(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
    // The destructor also runs when an ASSERT leaves the test early, so the pinned clock does not
    // carry over into later tests.
    struct TUnpin {
        ~TUnpin() { UnpinClock(); }
    } unpin;
    // Has to be written before the patient is opened, so that the visit starts with this draw
    // date.
    Sql("UPDATE record_tops SET next_draw = '2026-12-23' WHERE patient_id = 100"); // a Wednesday
    OpenPatient();
    Window->pcMain()->setCurrentWidget(Window->Preferences());
    Find<QCheckBox>("ckbRestrict")->setChecked(true);
    Find<QCheckBox>("ckbNoM")->setChecked(true);
    {
        TScriptedMessageBoxes boxes;
        boxes.Expect(QStringLiteral("Changes Applied on Completion"), mbOK);
        Find<QPushButton>("btnRestrict")->click();
    }
    EXPECT_EQ(Find<QPushButton>("btnRestrict")->text(), QStringLiteral("&Revise"));
    // The run keeps Monday as day number 1, while the label shows its short name.
    EXPECT_EQ(Window->Run().NoDrawDays, QStringLiteral("1"));
    EXPECT_EQ(Find<QLabel>("lblNoDraw")->text(), QStringLiteral("Mon"));

    Window->pcMain()->setCurrentWidget(Window->ExitPage());
    QDateEdit* next = Find<QDateEdit>("dtpNextApp");
    // Starting from 23 December, a week after the pinned day, the loop stops at Saturday the 26th.
    QDate saturday = Today().addDays(7);
    while (saturday.dayOfWeek() != Qt::Saturday)
        saturday = saturday.addDays(1);
    const QDate before = next->date();
    next->setDate(saturday);
    // The date is checked when the picker loses focus, so it must have the focus first.
    next->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([next] { return next->hasFocus(); }));
    {
        TScriptedMessageBoxes boxes;
        // No moves the 26th to Monday the 28th. That day is barred, so the second box follows from
        // the same loss of focus.
        boxes.Expect(QStringLiteral("Saturday Draw Date"), mbNo,
                     QStringLiteral("You've selected a Saturday."));
        boxes.Expect(QStringLiteral("No Draw Day"), mbOK);
        Find<QCheckBox>("ckbCallback")->setFocus(); // leaving the picker
        EXPECT_TRUE(QTest::qWaitFor([&boxes] { return boxes.Pending() == 0; }));
    }
    // A no-draw day: the scheduled draw (or today) comes back and the picker keeps the focus.
    const QDate restored =
        Window->Run().ScheduledDrawDate.isValid() ? Window->Run().ScheduledDrawDate.date() : Today();
    EXPECT_EQ(next->date(), restored);
    EXPECT_TRUE(QTest::qWaitFor([next] { return next->hasFocus(); }));
    Q_UNUSED(before);
    // Both candidates, the 23rd and today the 16th, are Wednesdays. A Monday would be a barred day
    // itself and would not show that the picker had left it.
    ASSERT_NE(restored.dayOfWeek(), Qt::Monday);

    // "X" lifts the restriction: the same Saturday answered No is a Monday draw.
    Window->pcMain()->setCurrentWidget(Window->Preferences());
    Find<QPushButton>("btnRestrictX")->click();
    EXPECT_TRUE(Window->Run().NoDrawDays.isEmpty());
    Window->pcMain()->setCurrentWidget(Window->ExitPage());
    next->setDate(saturday);
    next->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([next] { return next->hasFocus(); }));
    {
        // Only the Saturday question is queued this time, as Monday is allowed again.
        TScriptedMessageBoxes boxes;
        boxes.Expect(QStringLiteral("Saturday Draw Date"), mbNo);
        Find<QCheckBox>("ckbCallback")->setFocus();
        EXPECT_TRUE(QTest::qWaitFor([&boxes] { return boxes.Pending() == 0; }));
    }
    // Saturday the 26th plus two days is Monday the 28th.
    EXPECT_EQ(next->date(), saturday.addDays(2));
}

} // namespace
