// The "Service Connection" dialog driven offscreen against the in-process server and its demo
// patients: 100 (service connected, Service Connected and Agent Orange apply) and 102
// (Service Connected, Combat Vet and Shipboard Hazard apply). Its rows, its left pane and its
// place when it comes back for a missing answer.
#include "encounter/TfraVisitRelated.h"
#include "encounter/TfrmVQE.h"
#include "encounter/VQEData.h"
#include "gui/GuiHarness.h"
#include "server/TestServer.h"

#include "broker/SharedBroker.h"
#include "broker/Telvar.h"
#include "foundation/remote/CallLog.h"
#include "foundation/remote/RemoteCall.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace {

using Q = TVisitQuestion;

// Checks how the visit questions are offered, answered and handed on, with a server in the test
// process deciding which of them apply to a patient. Initialize prepares the dialog for one
// patient, AskVisitConditions shows it until the answers are complete or the user cancels, and
// GetSCString gives the result as one string. The answers live in FData, which the dialogs of a
// test share through a pointer, so a later dialog can start from what an earlier one took.
// AskVisitConditions blocks while the dialog is open, so the driver that clicks in it, and the
// message boxes expected, must be registered beforehand.
class VisitConditionsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureGuiApplication();
        ResetRemoteCallLayer();
        EnsureSharedBroker(qApp).SetAccessVerifyCodes(QStringLiteral("PROV1234;PROV1234!!"));
        ASSERT_TRUE(ConnectFromCommandLine(
            QStringLiteral("KDTV ANTICOAGULATION CONTEXT"),
            {QStringLiteral("S=127.0.0.1"), QStringLiteral("P=") + QString::number(FServer.Port())}));
        // Drops whatever the sign-on logged, so that a test can compare the whole log with the
        // dialog's own calls.
        CallLog().Clear();
    }
    void TearDown() override { ResetRemoteCallLayer(); }

    static void Click(QCheckBox* box) {
        // click() does nothing on a disabled box, so without this check the failure would only
        // show later and elsewhere. The ASSERT leaves Click alone; the calling test runs on.
        ASSERT_TRUE(box->isEnabled()) << box->objectName().toStdString();
        box->click();
    }

    TTempSettingsScope FSettings;
    TTestServer FServer;
    // Dialogs are locals of the test body and so are destroyed before this object they point to.
    TVQEData FData; // the run's answers, fresh per test
};

TEST_F(VisitConditionsDialogTest, TheServerDecidesTheQuestionsAndAnExposureYesAnswersServiceConnectedNo) {
    TScriptedMessageBoxes boxes;
    TfrmVQE dialog(nullptr, &FData);
    dialog.Initialize(QStringLiteral("100"), QStringLiteral("3261216"), QStringLiteral("2"));
    EXPECT_TRUE(dialog.AskAny());
    const QString text = dialog.findChild<QPlainTextEdit*>(QStringLiteral("memSC"))->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("Service Connected: 30%"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("TINNITUS")));

    TfraVisitRelated* frame = dialog.Frame();
    // For patient 100 both boxes of SC and AO are enabled, and both boxes of every other question
    // are disabled.
    for (Q q : kVisitQuestions) {
        const bool applies = q == Q::SC || q == Q::AO;
        EXPECT_EQ(frame->YesBox(q)->isEnabled(), applies) << QuestionIndex(q);
        EXPECT_EQ(frame->NoBox(q)->isEnabled(), applies) << QuestionIndex(q);
    }
    EXPECT_EQ(frame->NoBox(Q::AO)->accessibleName(), QStringLiteral("Agent Orange Exposure    No"));
    EXPECT_EQ(frame->YesBox(Q::AO)->accessibleName(), QStringLiteral("Agent Orange Exposure     Yes"));

    // The callback runs inside AskVisitConditions below, once the dialog is on screen.
    auto driver = DriveNextModal<TfrmVQE>(QStringLiteral("frmVQE"), [&](TfrmVQE* shown) {
        Click(shown->Frame()->YesBox(Q::AO));
        // Ticking an exposure's Yes ticks No for SC without a click by the user.
        EXPECT_TRUE(shown->Frame()->NoBox(Q::SC)->isChecked());
        Click(shown->Frame()->YesBox(Q::SC)); // disables and clears Agent Orange
        EXPECT_FALSE(shown->Frame()->YesBox(Q::AO)->isEnabled());
        EXPECT_FALSE(shown->Frame()->YesBox(Q::AO)->isChecked());
        // Yes and No of one question exclude each other, so the No set by the exposure is gone.
        EXPECT_FALSE(shown->Frame()->NoBox(Q::SC)->isChecked());
        shown->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    });
    EXPECT_TRUE(AskVisitConditions(dialog));
    EXPECT_TRUE(driver->Done());
    // Only SC carries a value. AO was ticked for a moment, but the Yes to SC cleared it, so its
    // piece is empty like those of the questions that do not apply.
    EXPECT_EQ(dialog.GetSCString(), QStringLiteral("^SC~1^AO~^IR~^EC~^MST~^HNC~^CV~^SHAD~"));
    // Yes to SC is a complete answer here: AO applies to the patient, but once disabled it is not
    // asked for.
    EXPECT_TRUE(boxes.Shown().isEmpty());

    QStringList calls;
    for (int i = 0; i < CallLog().Count(); ++i)
        calls << CallLog().Entry(i)->first();
    // The two calls are all the dialog needs; the clicks and OK send nothing more.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("KDWVQE SCDIS"), QStringLiteral("KDWVQE SCSEL")}));
}

TEST_F(VisitConditionsDialogTest, AnIncompleteAnswerIsReportedAndTheDialogComesBackWithTheAnswersKept) {
    TScriptedMessageBoxes boxes;
    boxes.Expect(
        QStringLiteral("Shipboard Hazard and Defence Required"), mbOK,
        QStringLiteral("Need to choose Yes or No for Shipboard Hazard and Defence to receive VQE credit."));
    TfrmVQE dialog(nullptr, &FData);
    dialog.Initialize(QStringLiteral("102"), QStringLiteral("3261216"), QStringLiteral("2"));
    ASSERT_TRUE(dialog.AskAny());
    // Combat Vet applies and was never answered: it starts at Yes.
    EXPECT_TRUE(dialog.Frame()->YesBox(Q::CV)->isChecked());

    int shows = 0;
    // Held outside the callbacks, so the driver set up in the first is still alive when the dialog
    // is shown again.
    std::unique_ptr<TModalDriver> second;
    auto first = DriveNextModal<TfrmVQE>(QStringLiteral("frmVQE"), [&](TfrmVQE* shown) {
        ++shows;
        Click(shown->Frame()->NoBox(Q::SC));
        // Registered before OK is clicked, because the message and the second showing both follow
        // within the same AskVisitConditions call.
        second = DriveNextModal<TfrmVQE>(QStringLiteral("frmVQE"), [&](TfrmVQE* again) {
            ++shows;
            EXPECT_TRUE(again->Frame()->NoBox(Q::SC)->isChecked());
            EXPECT_TRUE(again->Frame()->YesBox(Q::CV)->isChecked());
            Click(again->Frame()->NoBox(Q::SHAD));
            again->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        });
        shown->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    });
    // One call covers both showings and returns true only after the second OK.
    EXPECT_TRUE(AskVisitConditions(dialog));
    EXPECT_EQ(shows, 2);
    EXPECT_EQ(boxes.Pending(), 0);
    ASSERT_EQ(boxes.Shown().size(), 1);
    // No is written as 0 and Yes as 1: SC~0 from the first showing, CV~1 from the preset, SHAD~0
    // from the second. The questions that do not apply stay empty.
    EXPECT_EQ(dialog.GetSCString(), QStringLiteral("^SC~0^AO~^IR~^EC~^MST~^HNC~^CV~1^SHAD~0"));

    // The answers stay for the next completion of the run: shown again as given.
    TfrmVQE later(nullptr, &FData);
    // The new dialog has seen no clicks; what it shows as ticked can only come from FData.
    later.Initialize(QStringLiteral("102"), QStringLiteral("3261216"), QStringLiteral("2"));
    EXPECT_TRUE(later.Frame()->NoBox(Q::SC)->isChecked());
    EXPECT_TRUE(later.Frame()->NoBox(Q::SHAD)->isChecked());
}

// Each row shows its question once beside two empty squares, so an unanswered row reads as
// unanswered; a screen reader hears each box by its caption. Rows in their order on screen.
TEST_F(VisitConditionsDialogTest, EachRowShowsItsQuestionAndEachBoxIsNamedByItsCaption) {
    // The number of blanks before Yes and No differs between rows, so each caption is written out
    // in full instead of being put together from the label.
    struct Row {
        Q Question;
        const char* Label;
        const char* Shown;
        const char* Yes;
        const char* No;
    } rows[] = {
        {Q::SC, "lblSC", "Service Connected Condition", "Service Connected Condition     Yes",
         "Service Connected Condition    No"},
        {Q::CV, "lblCV", "Combat Vet (Combat Related)", "Combat Vet (Combat Related)     Yes",
         "Combat Vet (Combat Related)    No"},
        {Q::AO, "lblAO", "Agent Orange Exposure", "Agent Orange Exposure     Yes",
         "Agent Orange Exposure    No"},
        {Q::IR, "lblIR", "Ionizing Radiation Exposure", "Ionizing Radiation Exposure     Yes",
         "Ionizing Radiation Exposure    No"},
        {Q::EC, "lblEC", "Southwest Asia Conditions", "Southwest Asia Conditions     Yes",
         "Southwest Asia Conditions     No"},
        {Q::SHAD, "lblSHAD", "Shipboard Hazard and Defense", "Shipboard Hazard and Defense     Yes",
         "Shipboard Hazard and Defense     No"},
        {Q::MST, "lblMST", "MST", "MST     Yes", "MST     No"},
        {Q::HNC, "lblHNC", "Head and/or Neck Cancer", "Head and/or Neck Cancer    Yes",
         "Head and/or Neck Cancer    No"},
    };
    TScriptedMessageBoxes boxes;
    TfrmVQE dialog(nullptr, &FData);
    dialog.Initialize(QStringLiteral("100"), QStringLiteral("3261216"), QStringLiteral("2"));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Lower than any position inside the dialog, so the first row passes the comparison with the
    // row before.
    int above = -1;
    for (const Row& row : rows) {
        QCheckBox* yes = dialog.Frame()->YesBox(row.Question);
        QCheckBox* no = dialog.Frame()->NoBox(row.Question);
        auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(row.Label));
        ASSERT_NE(label, nullptr) << row.Label;
        // Holds for disabled rows as well: a question that does not apply is shown empty, not as
        // No.
        EXPECT_FALSE(yes->isChecked() || no->isChecked()) << row.Label;
        EXPECT_TRUE(yes->text().isEmpty()) << row.Label;
        EXPECT_TRUE(no->text().isEmpty()) << row.Label;
        EXPECT_EQ(label->text(), QString::fromLatin1(row.Shown));
        EXPECT_EQ(yes->accessibleName(), QString::fromLatin1(row.Yes));
        EXPECT_EQ(no->accessibleName(), QString::fromLatin1(row.No));
        // The row's question and boxes are on one line, below the row before.
        const int y = label->mapTo(&dialog, label->rect().center()).y();
        // Centres are compared in the dialog's coordinates, since positions relative to different
        // parents could not be. The 3 pixels allow for label and box differing in height.
        EXPECT_NEAR(no->mapTo(&dialog, no->rect().center()).y(), y, 3) << row.Label;
        EXPECT_GT(y, above) << row.Label;
        above = y;
    }
    // The left pane shows the server's lines as they are: none wraps.
    auto* text = dialog.findChild<QPlainTextEdit*>(QStringLiteral("memSC"));
    // An empty document still has one block, so the loop below would pass on a pane without text;
    // more than one block shows that lines arrived.
    ASSERT_GT(text->document()->blockCount(), 1);
    // Each block is one line of the text, and its layout counts the screen lines it takes up, so 1
    // means that it did not wrap.
    for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next())
        EXPECT_EQ(block.layout()->lineCount(), 1) << block.text().toStdString();
    dialog.close();
}

// Moved by the user and shown again after the missing-answer message, the dialog stays where the
// user put it.
TEST_F(VisitConditionsDialogTest, TheDialogComesBackWhereItWasAfterAMissingAnswer) {
    TScriptedMessageBoxes boxes;
    boxes.Expect(QStringLiteral("Service Connection Required"), mbOK);
    // A parent with its own place on screen gives the dialog something it could be lined up with
    // again at the second showing, which is what must not happen.
    QWidget main;
    main.setGeometry(100, 100, 900, 700);
    main.show();
    TfrmVQE dialog(&main, &FData);
    dialog.Initialize(QStringLiteral("100"), QStringLiteral("3261216"), QStringLiteral("2"));
    QPoint moved;
    QPoint shownAgain;
    std::unique_ptr<TModalDriver> second;
    auto first = DriveNextModal<TfrmVQE>(QStringLiteral("frmVQE"), [&](TfrmVQE* shown) {
        // The offset makes a reset visible: a dialog first placed at (200, 150) goes to (240, 180)
        // and must come back there.
        shown->move(shown->pos() + QPoint(40, 30));
        // Read back from the window instead of calculated, so the comparison uses the place it
        // really took.
        moved = shown->pos();
        second = DriveNextModal<TfrmVQE>(QStringLiteral("frmVQE"), [&](TfrmVQE* again) {
            shownAgain = again->pos();
            again->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
        });
        shown->findChild<QPushButton*>(QStringLiteral("btnOK"))->click(); // nothing answered
    });
    // False because the second showing was cancelled; the message for the missing answer does not
    // end the call.
    EXPECT_FALSE(AskVisitConditions(dialog));
    EXPECT_EQ(boxes.Pending(), 0);
    EXPECT_EQ(shownAgain, moved);
}

TEST_F(VisitConditionsDialogTest, CancelAbandonsWithoutTakingTheAnswersAndNoQuestionMeansNoDialog) {
    TScriptedMessageBoxes boxes;
    TfrmVQE dialog(nullptr, &FData);
    dialog.Initialize(QStringLiteral("100"), QStringLiteral("3261216"), QStringLiteral("2"));
    auto driver = DriveNextModal<TfrmVQE>(QStringLiteral("frmVQE"), [&](TfrmVQE* shown) {
        Click(shown->Frame()->NoBox(Q::SC));
        shown->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
    });
    EXPECT_FALSE(AskVisitConditions(dialog));
    // The No was ticked in the dialog, yet the stored value is still the unanswered -1: answers
    // reach FData on OK, not on each click.
    EXPECT_EQ(FData.SCRelated(), -1);

    // Patient 101 is not service connected and no question applies.
    TfrmVQE none(nullptr, &FData);
    none.Initialize(QStringLiteral("101"), QStringLiteral("3261216"), QStringLiteral("2"));
    // Tells a caller that there is nothing to show. The result string is still complete, with all
    // eight keys and no values.
    EXPECT_FALSE(none.AskAny());
    EXPECT_EQ(none.GetSCString(), QStringLiteral("^SC~^AO~^IR~^EC~^MST~^HNC~^CV~^SHAD~"));
}

} // namespace
