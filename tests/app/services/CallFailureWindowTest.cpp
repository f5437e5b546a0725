// A call the server refuses, made from any handler of the running window: the user reads the
// server's own sentence in a box whose caption names what could not be done, and the window
// stays open with what it showed. Each case makes one procedure of the in-process server answer
// with an error reply and drives the control that calls it.
#include "StartupHarness.h"

#include "app/StartupHooks.h"
#include "app/pages/DemographicsPage.h"
#include "app/pages/ExitPage.h"
#include "app/pages/UtilitiesPage.h"
#include "broker/wire/BrokerError.h"
#include "broker/wire/ErrorTable.h"
#include "foundation/calllog/TfrmBroker.h"
#include "foundation/controls/KDComboBox.h"
#include "foundation/remote/CallFailure.h"
#include "server/rpc/Procedure.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest/QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The refusing handler throws this text and the cases compare the box with it, so a box that adds
// or drops anything around the sentence fails.
constexpr char kRefusal[] = "Clinic 9 is not known to this server.";

// Swaps one server procedure at a time for a refusing one and puts it back, while the same window
// and server go on running. Refuse and Restore work as a pair around the action under test.
class TCallFailureWindowTest : public TStartupFixture {
public:
    // The cases drive the window from outside the fixture's own members.
    using TStartupFixture::Find;
    using TStartupFixture::Window;

    // From now on `procedure` answers every call with an error reply.
    void Refuse(const std::string& procedure) {
        const TProcedureEntry* entry = Server->Server().Procedures().Find(procedure);
        ASSERT_NE(entry, nullptr) << procedure;
        // The copy is taken before Add registers the refusing handler under the same name, because
        // Restore needs the original handler afterwards. There is room for one entry, so a second
        // Refuse before Restore would lose the first procedure's handler.
        FSaved = *entry;
        // The entry's own Access is passed on, so the handler is the only thing that changes and
        // the call fails by its refusal.
        Server->Server().Procedures().Add(
            procedure, [](TRpcContext&, const TRpcArgs&) -> std::string { throw ERpcRefused(kRefusal); },
            entry->Access);
    }
    // Needs an earlier Refuse that found its procedure; the name, too, comes from the saved entry.
    void Restore() { Server->Server().Procedures().Add(FSaved.Name, FSaved.Handler, FSaved.Access); }
    void ShowPage(QWidget* page) { Window->pcMain()->setCurrentWidget(page); }
    // A control on a tab page that is not current does not count as visible, so ShowPage has to
    // come first for a button on a page.
    void Press(const char* name) {
        auto* button = Find<QAbstractButton>(name);
        ASSERT_TRUE(button->isVisible()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

private:
    TProcedureEntry FSaved;
};

} // namespace

TEST(CallFailureTextTest, TheServersSentenceWithoutTheBrokersFrame) {
    struct TCase {
        const char* Name;
        std::function<void()> Throw;
        QString Sentence;
    } cases[] = {
        {"refused by the server",
         [] {
             // The whole text comes first and the server's sentence second. With kCodeServerError
             // the second is expected back; the next case, with code 10054, expects the first,
             // frame included.
             throw EBrokerError(
                 "Error encountered.\r\nFunction was: Too many wrong codes.\r\nError was: M Error",
                 "Too many wrong codes.", kCodeServerError, "M Error");
         },
         u"Too many wrong codes."_s},
        // A failure of the connection itself has no sentence of the server's: its whole text.
        {"socket failure",
         [] { throw EBrokerError("Error encountered.\r\nFunction was: NetCall", "NetCall", 10054, "x"); },
         u"Error encountered.\r\nFunction was: NetCall"_s},
        {"other failure", [] { throw std::runtime_error("No RPC Name"); }, u"No RPC Name"_s},
    };
    for (const TCase& c : cases) {
        try {
            c.Throw();
        } catch (const std::exception& error) {
            // Catching by reference keeps the thrown type, so FailureSentence can still tell a
            // broker error from a plain runtime_error.
            EXPECT_EQ(FailureSentence(error), c.Sentence) << c.Name;
        }
    }
}

TEST_F(TCallFailureWindowTest, EveryRefusedCallOfAHandlerIsToldAndTheWindowStays) {
    struct TCase {
        const char* Procedure;
        const char* Caption;
        std::function<void(TCallFailureWindowTest&)> Drive;
    };
    // The cases capture this by reference, which holds because they run in the loop below, within
    // the same scope.
    const auto utilities = [](TCallFailureWindowTest& t) { t.ShowPage(t.Window->Utilities()); };
    const TCase cases[] = {
        {"KDTV1 GETPT", "Patient List Unavailable",
         [&](TCallFailureWindowTest& t) {
             utilities(t);
             t.Press("btnUnlockShow");
         }},
        {"KDTV1 UNLOCK", "Record Not Unlocked",
         [&](TCallFailureWindowTest& t) {
             utilities(t);
             // Only the unlock call is refused in this case, so the list can still be filled and
             // must offer a record to choose.
             t.Window->ShowUnlockList();
             auto* list = t.Find<TKDComboBox>("orbxPTlU");
             ASSERT_GT(list->Count(), 0);
             list->SetItemIndex(0);
             // Unlocking the window's own record is asked first.
             t.Press("btnUnlock");
         }},
        {"KDTV2 ALLGOAL", "Report Not Available",
         [&](TCallFailureWindowTest& t) {
             utilities(t);
             t.Press("btnXPC");
         }},
        {"KDTV2 PTAPPT", "Report Not Available",
         [&](TCallFailureWindowTest& t) {
             utilities(t);
             t.Press("btnTWeek");
         }},
        {"KDTV2 NOACT", "Report Not Available",
         [&](TCallFailureWindowTest& t) {
             utilities(t);
             t.Press("btnLost");
         }},
        {"KDTV2 POORCTL", "Report Not Available",
         [&](TCallFailureWindowTest& t) {
             utilities(t);
             t.Press("btnPoor");
         }},
        {"KDTV1 PCGOAL", "Percent in Goal Not Available",
         [](TCallFailureWindowTest& t) {
             t.ShowPage(t.Window->Demographics());
             t.Press("btnSwitch");
         }},
        {"KDTVSET GET", "Clinic Not Changed",
         [](TCallFailureWindowTest& t) {
             auto* site = t.Find<TKDComboBox>("cbxSite");
             ASSERT_GT(site->Count(), 1);
             // Picks a clinic other than the current one: from index 0 it goes to 1, from any
             // other index to 0. That is why the list must hold at least two.
             site->SetItemIndex(site->ItemIndex() == 0 ? 1 : 0);
             t.Window->cbxSiteChange();
         }},
        {"KDWU HASKEY", "Key Check Failed",
         [](TCallFailureWindowTest& t) {
             // Set up before the menu action is triggered, since a modal dialog holds up the
             // trigger until it is closed. The callback makes the refused call and then rejects
             // the dialog; Done confirms that it ran.
             auto viewer = DriveNextModal<TfrmBroker>(QStringLiteral("frmBroker"), [](TfrmBroker* dialog) {
                 dialog->findChild<QToolButton*>(QStringLiteral("btnRLT"))->click();
                 dialog->reject();
             });
             t.Find<QAction>("mnuHelpBroker")->trigger();
             EXPECT_TRUE(viewer->Done());
         }},
        {"KDTV SIGCHECK", "Signature Checks Locked",
         [](TCallFailureWindowTest& t) {
             t.ShowPage(t.Window->ExitPage());
             t.Find<QRadioButton>("rbSoffice")->click();
             t.Find<QPushButton>("btnIntakeNote")->click();
             auto* code = t.Find<QLineEdit>("edtSigDC");
             QTest::keyClicks(code, u"CODE123"_s);
             // Return submits the typed code, and the refused check follows from that.
             QTest::keyClick(code, Qt::Key_Return);
             // The note stays in the editor, its code to be typed again.
             EXPECT_TRUE(t.Window->Run().NoteId.isEmpty());
             EXPECT_TRUE(code->text().isEmpty());
         }},
    };
    TScriptedMessageBoxes boxes;
    // A standing answer, as this question belongs to the unlock case alone and is not what the
    // case is expected to report.
    boxes.Always(u"Unlock Own Record"_s, mbYes);
    ASSERT_TRUE(StartPatient(u"100"_s));
    ShowAndActivate();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Procedure);
        // Shown keeps the boxes of earlier cases, and four cases share the caption "Report Not
        // Available". Counting from here stops an earlier box from passing for this case's own.
        const int shown = boxes.Shown().size();
        Refuse(c.Procedure);
        boxes.Expect(QString::fromLatin1(c.Caption), mbOK);
        c.Drive(*this);
        // Put back before the next case, which uses the same window and may need this procedure to
        // answer normally.
        Restore();
        EXPECT_EQ(boxes.Pending(), 0);
        // The server's sentence, not the broker's "Error encountered. Function was: …".
        bool told = false;
        for (const TMessageBoxRequest& box : boxes.Shown().mid(shown))
            if (box.Caption == QString::fromLatin1(c.Caption)) {
                told = true;
                EXPECT_EQ(box.Text, QString::fromLatin1(kRefusal));
                EXPECT_EQ(box.Kind, TMessageKind::Error);
            }
        // Without this, a case that showed no box with its caption would skip the checks in the
        // loop and pass.
        EXPECT_TRUE(told);
        EXPECT_TRUE(Window->isVisible());
        EXPECT_EQ(Terminations, 0);
    }
}

TEST_F(TCallFailureWindowTest, AStartUpCallTheServerRefusesIsToldInItsOwnWords) {
    TScriptedMessageBoxes boxes;
    // The refusal has to be in place before StartPatient, which makes the call while starting.
    Refuse("KDTV HCT");
    boxes.Expect(u"Tavrel Cannot Start"_s, mbOK, QString::fromLatin1(kRefusal));
    EXPECT_FALSE(StartPatient(u"100"_s));
    EXPECT_EQ(boxes.Pending(), 0);
    // Stops the test here if the list is empty, since first() needs an element; it also rules out
    // a second box after the refusal.
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_EQ(boxes.Shown().first().Text, QString::fromLatin1(kRefusal));
}
