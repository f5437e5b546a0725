// The "Service Connection" dialog driven offscreen against the in-process server and its demo
// patients: 100 (service connected, Service Connected and Agent Orange apply) and 102
// (Service Connected, Combat Vet and Shipboard Hazard apply).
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
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Q = TVisitQuestion;

// Each test connects to an in-process server, lets the dialog fetch a patient's applicable
// questions, and then answers them through the real check boxes. Initialize must come first, since
// it decides which boxes are enabled and whether anything is asked at all. The modal part runs
// inside AskVisitConditions, so the clicks are prepared beforehand as drivers. Accepted answers
// land in the shared answer data, from which later dialogs start.
class VisitConditionsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureGuiApplication();
        ResetRemoteCallLayer();
        EnsureSharedBroker(qApp).SetAccessVerifyCodes(QStringLiteral("PROV1234;PROV1234!!"));
        ASSERT_TRUE(ConnectFromCommandLine(
            QStringLiteral("KDTV ANTICOAGULATION CONTEXT"),
            {QStringLiteral("S=127.0.0.1"), QStringLiteral("P=") + QString::number(FServer.Port())}));
        CallLog().Clear();
    }
    void TearDown() override { ResetRemoteCallLayer(); }

    static void Click(QCheckBox* box) {
        // A click on a disabled box would silently do nothing, so this is checked first. The fatal
        // check leaves only this helper; the test itself goes on.
        ASSERT_TRUE(box->isEnabled()) << box->objectName().toStdString();
        box->click();
    }

    TTempSettingsScope FSettings;
    TTestServer FServer;
    TVQEData FData; // the run's answers, fresh per test
};

TEST_F(VisitConditionsDialogTest, TheServerDecidesTheQuestionsAndAnExposureYesAnswersServiceConnectedNo) {
    TScriptedMessageBoxes boxes;
    TfrmVQE dialog(nullptr, &FData);
    // The patient's text and questions are fetched here, so the checks below work before the
    // dialog is ever shown.
    dialog.Initialize(QStringLiteral("100"), QStringLiteral("3261216"), QStringLiteral("2"));
    EXPECT_TRUE(dialog.AskAny());
    const QString text = dialog.findChild<QPlainTextEdit*>(QStringLiteral("memSC"))->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("Service Connected: 30%"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("TINNITUS")));

    TfraVisitRelated* frame = dialog.Frame();
    // Every question is visited, not just the two that apply, so a box enabled by mistake is
    // noticed as well.
    for (Q q : kVisitQuestions) {
        const bool applies = q == Q::SC || q == Q::AO;
        EXPECT_EQ(frame->YesBox(q)->isEnabled(), applies) << QuestionIndex(q);
        EXPECT_EQ(frame->NoBox(q)->isEnabled(), applies) << QuestionIndex(q);
    }
    // The No box carries the question in its visible text, while the Yes box is checked by its
    // accessible name. The runs of spaces differ and are part of the expected text.
    EXPECT_EQ(frame->NoBox(Q::AO)->text(), QStringLiteral("Agent Orange Exposure    No"));
    EXPECT_EQ(frame->YesBox(Q::AO)->accessibleName(), QStringLiteral("Agent Orange Exposure     Yes"));

    // The dialog blocks once shown, so its clicks are registered before AskVisitConditions is
    // called.
    auto driver = DriveNextModal<TfrmVQE>(QStringLiteral("frmVQE"), [&](TfrmVQE* shown) {
        Click(shown->Frame()->YesBox(Q::AO));
        // Yes to Agent Orange has answered Service Connected with No. The next click reverses
        // this: Service Connected becomes Yes, its No box is cleared, and the exposure is emptied
        // and locked.
        EXPECT_TRUE(shown->Frame()->NoBox(Q::SC)->isChecked());
        Click(shown->Frame()->YesBox(Q::SC)); // disables and clears Agent Orange
        EXPECT_FALSE(shown->Frame()->YesBox(Q::AO)->isEnabled());
        EXPECT_FALSE(shown->Frame()->YesBox(Q::AO)->isChecked());
        EXPECT_FALSE(shown->Frame()->NoBox(Q::SC)->isChecked());
        shown->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    });
    EXPECT_TRUE(AskVisitConditions(dialog));
    EXPECT_TRUE(driver->Done());
    // Agent Orange was clicked during the dialog but ends empty, because its boxes were cleared
    // and disabled before OK.
    EXPECT_EQ(dialog.GetSCString(), QStringLiteral("^SC~1^AO~^IR~^EC~^MST~^HNC~^CV~^SHAD~"));
    EXPECT_TRUE(boxes.Shown().isEmpty());

    QStringList calls;
    for (int i = 0; i < CallLog().Count(); ++i)
        calls << CallLog().Entry(i)->first();
    // Both calls come from preparing the dialog. Showing it, answering and pressing OK send
    // nothing more.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("KDWVQE SCDIS"), QStringLiteral("KDWVQE SCSEL")}));
}

TEST_F(VisitConditionsDialogTest, AnIncompleteAnswerIsReportedAndTheDialogComesBackWithTheAnswersKept) {
    TScriptedMessageBoxes boxes;
    // For patient 102 three questions apply. Service Connected is answered in the first round and
    // Combat Vet starts at Yes, which leaves Shipboard Hazard as the one to be reported.
    boxes.Expect(
        QStringLiteral("Shipboard Hazard and Defence Required"), mbOK,
        QStringLiteral("Need to choose Yes or No for Shipboard Hazard and Defence to receive VQE credit."));
    TfrmVQE dialog(nullptr, &FData);
    dialog.Initialize(QStringLiteral("102"), QStringLiteral("3261216"), QStringLiteral("2"));
    ASSERT_TRUE(dialog.AskAny());
    // Combat Vet applies and was never answered: it starts at Yes.
    EXPECT_TRUE(dialog.Frame()->YesBox(Q::CV)->isChecked());

    int shows = 0;
    // Held outside the first callback, so the second driver is still alive when that callback has
    // returned and the dialog is shown again.
    std::unique_ptr<TModalDriver> second;
    auto first = DriveNextModal<TfrmVQE>(QStringLiteral("frmVQE"), [&](TfrmVQE* shown) {
        ++shows;
        Click(shown->Frame()->NoBox(Q::SC));
        // The return of the dialog happens within the same AskVisitConditions call, so the second
        // driver must be waiting before OK is pressed in the first round.
        second = DriveNextModal<TfrmVQE>(QStringLiteral("frmVQE"), [&](TfrmVQE* again) {
            ++shows;
            // Both the clicked answer and the preset one survive the failed OK.
            EXPECT_TRUE(again->Frame()->NoBox(Q::SC)->isChecked());
            EXPECT_TRUE(again->Frame()->YesBox(Q::CV)->isChecked());
            Click(again->Frame()->NoBox(Q::SHAD));
            again->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        });
        shown->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    });
    EXPECT_TRUE(AskVisitConditions(dialog));
    // One failed round and one complete round: two showings with a single message between them.
    EXPECT_EQ(shows, 2);
    EXPECT_EQ(boxes.Pending(), 0);
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_EQ(dialog.GetSCString(), QStringLiteral("^SC~0^AO~^IR~^EC~^MST~^HNC~^CV~1^SHAD~0"));

    // The answers stay for the next completion of the run: shown again as given.
    TfrmVQE later(nullptr, &FData);
    // This is a new dialog object on the same answer data, so what it shows can only come from the
    // data the first one filled.
    later.Initialize(QStringLiteral("102"), QStringLiteral("3261216"), QStringLiteral("2"));
    EXPECT_TRUE(later.Frame()->NoBox(Q::SC)->isChecked());
    EXPECT_TRUE(later.Frame()->NoBox(Q::SHAD)->isChecked());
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
    // The value -1 means unanswered. The No clicked before the cancel stayed in the check box and
    // never reached the data.
    EXPECT_EQ(FData.SCRelated(), -1);

    // Patient 101 is not service connected and no question applies.
    TfrmVQE none(nullptr, &FData);
    none.Initialize(QStringLiteral("101"), QStringLiteral("3261216"), QStringLiteral("2"));
    EXPECT_FALSE(none.AskAny());
    // With nothing applicable the string still names all eight questions, each with an empty
    // answer.
    EXPECT_EQ(none.GetSCString(), QStringLiteral("^SC~^AO~^IR~^EC~^MST~^HNC~^CV~^SHAD~"));
}

} // namespace
