// "Broker Calls": paging stops at the oldest call and at the newest of the moment it opened,
// the typed limit reaches the log when the window closes, and "RLT" asks about the key.
#include "foundation/calllog/CallLogPaging.h"
#include "foundation/calllog/TUpDown.h"
#include "foundation/calllog/TfrmBroker.h"
#include "foundation/remote/CallLog.h"
#include "gui/GuiHarness.h"

#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// All tests here work on the one shared log. The fixture empties it and restores the default limit
// both before and after each test, so neither earlier tests nor later ones are affected.
class TCallLogViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt needs an application object before the first widget is created.
        EnsureGuiApplication();
        CallLog().Clear();
        SetCallLogLimit(kDefaultCallLogLimit);
    }
    void TearDown() override {
        CallLog().Clear();
        SetCallLogLimit(kDefaultCallLogLimit);
    }
    // Numbering starts at 0 on every call, so filling twice produces names that occur twice.
    static void Fill(int count) {
        for (int i = 0; i < count; ++i)
            CallLog().Append({u"KDTV CALL %1"_s.arg(i), u"Ran at:10:00:00.0 a"_s});
    }
    // Finds a widget by its type and object name; the names used in the tests must match those the
    // window sets. A miss is recorded under the name looked for.
    template <class T> static T* Child(QWidget* dialog, const char* name) {
        auto* child = dialog->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    // The first line of an entry is the procedure name, which is enough to tell which call is
    // shown.
    static QString Shown(TfrmBroker& dialog) {
        return Child<QTextEdit>(&dialog, "memData")->toPlainText().section(u'\n', 0, 0);
    }
    static QString Distance(TfrmBroker& dialog) { return Child<QLabel>(&dialog, "lblCallID")->text(); }
    static void Click(TfrmBroker& dialog, const char* name) { Child<QToolButton>(&dialog, name)->click(); }
};

} // namespace

TEST_F(TCallLogViewerTest, PagesFromTheNewestToTheOldestAndStopsAtBothEnds) {
    Fill(50);
    // The first argument answers whether the user holds a key, the second tells whether a screen
    // reader is in use.
    TfrmBroker dialog([](const QString&) { return true; }, false);
    EXPECT_EQ(dialog.windowTitle(), u"Broker Calls"_s);
    EXPECT_EQ(Shown(dialog), u"KDTV CALL 49"_s);
    EXPECT_EQ(Distance(dialog), u"Last Call Minus: 0"_s);
    // The cursor at 0 means the entry is shown from its top.
    EXPECT_EQ(Child<QTextEdit>(&dialog, "memData")->textCursor().position(), 0);

    Click(dialog, "cmdPrev");
    Click(dialog, "cmdPrev");
    EXPECT_EQ(Shown(dialog), u"KDTV CALL 47"_s);
    EXPECT_EQ(Distance(dialog), u"Last Call Minus: 2"_s);

    // A call logged while the window is open is not paged to.
    Fill(1);
    // Two steps lead back from call 47 to 49; the other three clicks must change nothing, although
    // the log now has an entry at index 50.
    for (int i = 0; i < 5; ++i)
        Click(dialog, "cmdNext");
    EXPECT_EQ(Shown(dialog), u"KDTV CALL 49"_s);
    EXPECT_EQ(Distance(dialog), u"Last Call Minus: 0"_s);

    // More clicks than the 49 steps there are, so the last eleven push against the oldest call.
    for (int i = 0; i < 60; ++i)
        Click(dialog, "cmdPrev");
    EXPECT_EQ(Shown(dialog), u"KDTV CALL 0"_s);
    EXPECT_EQ(Distance(dialog), u"Last Call Minus: 49"_s);
    // The 50 calls from before opening and the one added later.
    EXPECT_EQ(CallLogCount(), 51); // viewing changes nothing in the log
}

// The paging rules work on plain position values, without a window. An empty log has Current -1,
// and stepping either way must keep it there, with a distance of 0 rather than a negative one.
TEST(CallLogPagingTest, AnEmptyLogStaysOnNothing) {
    const TCallLogPosition empty = OpenCallLogPosition(0);
    EXPECT_EQ(PreviousCall(empty).Current, -1);
    EXPECT_EQ(NextCall(empty).Current, -1);
    EXPECT_EQ(CallDistanceText(PreviousCall(empty)), u"Last Call Minus: 0"_s);
    // With one call, index 0 is both the oldest and the newest.
    const TCallLogPosition one = OpenCallLogPosition(1);
    EXPECT_EQ(PreviousCall(one).Current, 0);
    EXPECT_EQ(NextCall(one).Current, 0);
}

TEST_F(TCallLogViewerTest, TheTypedLimitReachesTheLogWhenTheWindowCloses) {
    struct TCase {
        const char* Typed;
        int Limit; // the log's limit after closing; it was 50
    };
    // Text that is not a number counts as 5. "0" and "-2" are numbers, but the log ignores limits
    // below 1 and keeps its 50. Blanks around a number do no harm.
    const TCase cases[] = {{"3", 3}, {"abc", 5}, {"", 5}, {"0", 50}, {"-2", 50}, {" 7 ", 7}, {"200", 200}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed);
        // Each round leaves its own limit behind, so it is set back to 50 for the next.
        SetCallLogLimit(50);
        TfrmBroker dialog([](const QString&) { return true; }, false);
        auto* edit = Child<QLineEdit>(&dialog, "txtMaxCalls");
        EXPECT_EQ(edit->text(), u"50"_s); // opens on the current limit
        edit->setText(QString::fromLatin1(c.Typed));
        // Cancelling the window applies the limit as well; it is not a way to discard the typed
        // value.
        dialog.reject();
        EXPECT_EQ(CallLogLimit(), c.Limit);
    }
    // The new limit applies at the next logged call.
    Fill(10);
    SetCallLogLimit(3);
    EXPECT_EQ(CallLogCount(), 10);
    // Trims ten entries to two, so that the next one makes three.
    CallLog().MakeRoom();
    CallLog().Append({u"KDTV NEXT"_s});
    EXPECT_EQ(CallLogCount(), 3);
}

TEST_F(TCallLogViewerTest, CursorKeysStepTheLimitButNotBelowOne) {
    SetCallLogLimit(2);
    TfrmBroker dialog([](const QString&) { return true; }, false);
    auto* edit = Child<QLineEdit>(&dialog, "txtMaxCalls");
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->text(), u"3"_s);
    // From 3, two presses reach 1 and the other three are ignored.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(edit->text(), u"1"_s);
    dialog.accept();
    EXPECT_EQ(CallLogLimit(), 1);
}

TEST_F(TCallLogViewerTest, RelativeLapsedTimeAsksAboutTheProgrammerKey) {
    for (const bool holder : {true, false}) {
        SCOPED_TRACE(holder);
        QStringList asked;
        TfrmBroker dialog(
            [&](const QString& key) {
                asked << key;
                return holder;
            },
            false);
        // The expected boxes are listed before the click, in the order they must appear. Without
        // the key one extra box comes first, but the time is still shown afterwards.
        TScriptedMessageBoxes boxes;
        if (!holder)
            boxes.Expect(u"It's a Miracle!"_s, mbOK, u"How'd you get in here, anyway?!"_s);
        boxes.Expect(u"NOTE: Strictly relative indicator:"_s, mbOK, u"Lapsed time (milliseconds) = "_s);
        Click(dialog, "btnRLT");
        EXPECT_EQ(asked, QStringList{u"JVPROGMODE"_s});
        ASSERT_EQ(boxes.Shown().size(), holder ? 1 : 2);
        // The measured time differs from run to run, so only the closing full stop is checked.
        EXPECT_TRUE(boxes.Shown().back().Text.endsWith(u'.'));
        EXPECT_EQ(boxes.Shown().back().Flags, 0);
    }
}

TEST_F(TCallLogViewerTest, TheCallDistanceIsReachableOnlyForAScreenReader) {
    Fill(1);
    for (const bool reader : {false, true}) {
        TfrmBroker dialog([](const QString&) { return true; }, reader);
        EXPECT_EQ(Child<QLabel>(&dialog, "lblCallID")->focusPolicy() != Qt::NoFocus, reader);
    }
}
