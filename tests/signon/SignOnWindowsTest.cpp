// The sign-on windows driven offscreen against the reference server with its demo users:
// the sign-on window, the division choice, the verify-code change and the about box.
#include "SignOnTestSupport.h"
#include "gui/GuiHarness.h"
#include "server/TestServer.h"

#include "broker/SignOn.h"
#include "broker/Telvar.h"
#include "broker/signon/ErrMsg.h"
#include "broker/signon/Loginfrm.h"
#include "broker/signon/SelDiv.h"
#include "broker/signon/SignOnRules.h"
#include "broker/signon/SignOnWindows.h"
#include "broker/signon/SignonMsg.h"
#include "broker/signon/VCEdit.h"
#include "broker/wire/ErrorTable.h"
#include "broker/wire/Scramble.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// This demo user has a single division and a code that is still valid, so signing on with these
// opens no further window.
const QString kProvAccess = u"PROV1234"_s;
const QString kProvVerify = u"PROV1234!!"_s;

// EXPECT is used because ASSERT only works in functions that return void; the name is printed
// before the caller uses the pointer.
QLineEdit* Edit(QWidget* window, const QString& name) {
    auto* edit = window->findChild<QLineEdit*>(name);
    EXPECT_NE(edit, nullptr) << name.toStdString();
    return edit;
}

// click() runs the connected work before it returns, including any window opened on the way, so
// the lines after a Click can check its outcome. A failed ASSERT leaves only this helper, not the
// calling test.
void Click(QWidget* window, const QString& name) {
    auto* button = window->findChild<QAbstractButton*>(name);
    ASSERT_NE(button, nullptr) << name.toStdString();
    button->click();
}

// Replaces whatever the boxes hold, so it serves for a second try as well.
void TypeCodes(TfrmSignon* window, const QString& access, const QString& verify) {
    Edit(window, u"edtAccessCode"_s)->setText(access);
    Edit(window, u"edtVerifyCode"_s)->setText(verify);
}

// Gives every test its own settings folder, server, message recorder and an unconnected broker. A
// test normally passes SignOnWith a function that plays the user; it runs while SetConnected is
// still waiting for the sign-on window, and the resulting error code tells how the sign-on ended.
class SignOnWindows : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSignOnState();
        FBroker = NewBroker();
    }
    void TearDown() override { ResetSignOnState(); }

    // The windows must be installed before connecting, as the sign-on runs inside the connect. All
    // brokers made here share the fixture's server.
    std::unique_ptr<TTelvar> NewBroker() {
        auto broker = std::make_unique<TTelvar>();
        broker->SetServer(QString::fromStdString(FServer.Host()));
        broker->SetListenerPort(FServer.Port());
        InstallSignOnWindows(*broker);
        return broker;
    }

    // Connects the broker (the sign-on runs inside); 0 on success, else the error's code.
    int Connect(TTelvar& broker) {
        // Turns the exception into a code so that tests can compare outcomes. The message is
        // written only on failure, and a later success does not clear it.
        try {
            broker.SetConnected(true);
            return 0;
        } catch (const EBrokerError& error) {
            FErrorMessage = QString::fromLatin1(error.what());
            return error.Code;
        }
    }

    // Arms a driver for the sign-on window and connects.
    int SignOnWith(TTelvar& broker, std::function<void(TfrmSignon*)> drive) {
        // The driver must be armed before Connect blocks and stay alive until it returns. Done()
        // then proves that the window really opened and was handled; without it, checks inside the
        // function could be skipped unnoticed.
        auto driver = DriveNextModal<TfrmSignon>(u"frmSignon"_s, std::move(drive));
        const int code = Connect(broker);
        EXPECT_TRUE(driver->Done());
        return code;
    }

    // Order matters: members are destroyed from the bottom up, so the broker goes while its server
    // still runs, and the temporary settings outlast both.
    TTempSettingsScope FSettings;
    TTestServer FServer;
    TRecordedSignOnMessages FMessages;
    std::unique_ptr<TTelvar> FBroker;
    QString FErrorMessage;
};

} // namespace

TEST_F(SignOnWindows, ProviderSignsOnWithOneDivisionAndNoDivisionWindow) {
    // The class name is needed here, because the sign-on window is modal too and an unfiltered
    // guard would close it.
    TNoModalGuard noDivisionWindow("TSelDivForm");
    QString intro;
    QString server;
    QString port;
    // Capturing by reference is fine, since SignOnWith returns only after the window is done with.
    // The label texts are copied out here because the window may be gone afterwards.
    const int code = SignOnWith(*FBroker, [&](TfrmSignon* window) {
        intro = window->findChild<QTextBrowser*>(u"memIntroText"_s)->toPlainText();
        server = window->findChild<QLabel*>(u"lblServerValue"_s)->text();
        port = window->findChild<QLabel*>(u"lblPortValue"_s)->text();
        SaveScreenshot(window, u"signon_window"_s);
        TypeCodes(window, kProvAccess, kProvVerify);
        Click(window, u"btnOk"_s);
    });
    ASSERT_EQ(code, 0) << FErrorMessage.toStdString() << FMessages.All().toStdString();
    EXPECT_TRUE(FBroker->Connected());
    EXPECT_EQ(FBroker->User().Name, u"PROVIDER,PAULA"_s);
    // The demo server's introduction names the demo codes, so finding one shows that the text came
    // from the server.
    EXPECT_TRUE(intro.contains(u"PROV1234"_s)) << intro.toStdString();
    EXPECT_FALSE(server.isEmpty());
    EXPECT_EQ(port, QString::number(FServer.Port()));
    EXPECT_TRUE(FMessages.Messages.isEmpty()) << FMessages.All().toStdString();
}

// Key events are used instead of setText because the change to capitals as the user types is the
// thing under test.
TEST_F(SignOnWindows, CodeBoxesMaskAndCapitalise) {
    const int code = SignOnWith(*FBroker, [](TfrmSignon* window) {
        QLineEdit* access = Edit(window, u"edtAccessCode"_s);
        QLineEdit* verify = Edit(window, u"edtVerifyCode"_s);
        EXPECT_EQ(access->echoMode(), QLineEdit::Password);
        EXPECT_EQ(verify->echoMode(), QLineEdit::Password);
        QTest::keyClicks(access, u"prov1234"_s);
        QTest::keyClicks(verify, u"prov1234!!"_s);
        EXPECT_EQ(access->text(), u"PROV1234"_s);
        EXPECT_EQ(verify->text(), u"PROV1234!!"_s);
        Click(window, u"btnOk"_s);
    });
    EXPECT_EQ(code, 0) << FErrorMessage.toStdString();
}

TEST_F(SignOnWindows, BothCodesInTheAccessBoxSendTheSameArgument) {
    // What went out as the access/verify argument, unscrambled again.
    const struct {
        QString Access;
        QString Verify;
    } cases[] = {{u"PROV1234;PROV1234!!"_s, {}}, {kProvAccess, kProvVerify}, {u"PROV1234 PROV1234!!"_s, {}}};
    for (const auto& c : cases) {
        // A connected broker would not sign on again, so each way of entering the codes gets a new
        // one.
        auto broker = NewBroker();
        QStringList sent;
        // The hook is called for the other remote procedures too, so it picks out the one that
        // carries the codes. Its first parameter is scrambled and has to be turned back before it
        // can be compared.
        broker->OnRPCCall = [&sent](TTelvar& b) {
            if (b.RemoteProcedure() == u"JVS AV CODE"_s) {
                const QByteArray scrambled = b.Param()[0].Value.toLatin1();
                sent.append(QString::fromLatin1(UnscrambleText(scrambled.toStdString())));
            }
        };
        const int code = SignOnWith(*broker, [&c](TfrmSignon* window) {
            TypeCodes(window, c.Access, c.Verify);
            Click(window, u"btnOk"_s);
        });
        EXPECT_EQ(code, 0) << c.Access.toStdString() << FErrorMessage.toStdString();
        // Comparing the whole list also shows that the codes were sent exactly once.
        EXPECT_EQ(sent, QStringList{u"PROV1234;PROV1234!!"_s}) << c.Access.toStdString();
        // The hook refers to the list, which is destroyed before the broker, so it is taken off
        // first.
        broker->OnRPCCall = nullptr;
    }
}

// An access code with no verify code is an incomplete pair. OK then ends the sign-on with the same
// code and text as Cancel.
TEST_F(SignOnWindows, OneCodeAloneEndsAsCancel) {
    const int code = SignOnWith(*FBroker, [](TfrmSignon* window) {
        TypeCodes(window, kProvAccess, {});
        Click(window, u"btnOk"_s);
    });
    EXPECT_EQ(code, kCodeSignOnNotCompleted);
    EXPECT_TRUE(FBroker->TelvarError().endsWith(u"\nUser Cancelled Login Process"_s))
        << FBroker->TelvarError().toStdString();
}

// Both codes are filled in and valid, so only the button can be what makes the sign-on fail.
TEST_F(SignOnWindows, CancelFailsTheConnectWithCode20004) {
    const int code = SignOnWith(*FBroker, [](TfrmSignon* window) {
        TypeCodes(window, kProvAccess, kProvVerify);
        Click(window, u"btnCancel"_s);
    });
    EXPECT_EQ(code, kCodeSignOnNotCompleted);
    EXPECT_TRUE(FErrorMessage.contains(u"Sign-on was not completed."_s)) << FErrorMessage.toStdString();
    EXPECT_EQ(FBroker->LogIn().ErrorText, u"User Cancelled Login Process"_s);
    // The broker's error text is the exception's message, a line feed and then the login's own
    // error, which is why other tests check only its ending.
    EXPECT_EQ(FBroker->TelvarError(), FErrorMessage + u"\nUser Cancelled Login Process"_s);
    EXPECT_FALSE(FBroker->Connected());
    EXPECT_EQ(FBroker->Socket(), 0);
}

TEST_F(SignOnWindows, LostServerDuringTheCheckActsAsCancel) {
    const int code = SignOnWith(*FBroker, [this](TfrmSignon* window) {
        // The server is stopped once the window is up, so the connection and the introduction have
        // already succeeded and the check of the codes is the call that fails.
        FServer.Server().Stop();
        TypeCodes(window, kProvAccess, kProvVerify);
        Click(window, u"btnOk"_s);
    });
    EXPECT_EQ(code, kCodeSignOnNotCompleted);
    EXPECT_EQ(FBroker->LogIn().ErrorText, u"User Cancelled Login Process"_s);
    EXPECT_FALSE(FBroker->Connected());
}

// A refusal does not end the connect: the same window stays up on the same connection, and the
// second OK completes it.
TEST_F(SignOnWindows, WrongCodesKeepTheWindowOpenAndASecondTryWorks) {
    const int code = SignOnWith(*FBroker, [this](TfrmSignon* window) {
        TypeCodes(window, kProvAccess, u"WRONG1234!!"_s);
        Click(window, u"btnOk"_s);
        EXPECT_TRUE(window->isVisible());
        // Both boxes are emptied, so the access code has to be entered again although only the
        // verify code was wrong.
        EXPECT_EQ(Edit(window, u"edtAccessCode"_s)->text(), QString());
        EXPECT_EQ(Edit(window, u"edtVerifyCode"_s)->text(), QString());
        // The size is asserted before first() is used, which needs a list that is not empty.
        ASSERT_EQ(FMessages.Messages.size(), 1);
        EXPECT_EQ(FMessages.Messages.first().Kind, TMessageKind::Error);
        EXPECT_FALSE(FMessages.Messages.first().Text.isEmpty());
        TypeCodes(window, kProvAccess, kProvVerify);
        Click(window, u"btnOk"_s);
    });
    EXPECT_EQ(code, 0) << FErrorMessage.toStdString();
    EXPECT_TRUE(FBroker->Connected());
}

TEST_F(SignOnWindows, RefusedUserSeesTheServerMessageAndTheWindowCloses) {
    // Changed before connecting. The reason stored here is the exact text expected in the message
    // box below.
    FServer.Db().Exec(
        "UPDATE users SET signon_disabled = 1, disabled_reason = 'Sign-on suspended by the clinic.' "
        "WHERE name = 'PROVIDER,PAULA'");
    // Starts as true so that the test also fails if the window never appears.
    bool stayedOpen = true;
    const int code = SignOnWith(*FBroker, [&stayedOpen](TfrmSignon* window) {
        TypeCodes(window, kProvAccess, kProvVerify);
        Click(window, u"btnOk"_s);
        stayedOpen = window->isVisible();
        // Closing a window that stayed open lets Connect return, so the test fails instead of
        // hanging.
        if (stayedOpen)
            window->reject();
    });
    EXPECT_FALSE(stayedOpen);
    EXPECT_EQ(code, kCodeSignOnNotCompleted);
    ASSERT_EQ(FMessages.Messages.size(), 1) << FMessages.All().toStdString();
    EXPECT_EQ(FMessages.Messages.first().Kind, TMessageKind::Error);
    EXPECT_EQ(FMessages.Messages.first().Text, u"Sign-on suspended by the clinic."_s);
    EXPECT_FALSE(FBroker->Connected());
}

// This user has two divisions, so OK in the sign-on window opens a second modal window inside the
// first. Its driver is armed from within the first one's function, just before that OK.
TEST_F(SignOnWindows, PharmacistChoosesTheDefaultDivision) {
    QStringList entries;
    QString selected;
    // Declared outside the function that fills it, because the driver must live until the division
    // window opens and is asked for Done() at the end.
    std::unique_ptr<TModalDriver> division;
    const int code = SignOnWith(*FBroker, [&](TfrmSignon* window) {
        division = DriveNextModal<TSelDivForm>(u"SelDivForm"_s, [&](TSelDivForm* form) {
            SaveScreenshot(form, u"select_division"_s);
            auto* list = form->findChild<QListWidget*>(u"lstDivisions"_s);
            for (int i = 0; i < list->count(); ++i)
                entries.append(list->item(i)->text());
            // The test selects nothing itself, so whatever is current here is the default the
            // window came up with.
            if (list->currentItem())
                selected = list->currentItem()->text();
            Click(form, u"btnOk"_s);
        });
        TypeCodes(window, u"PHARM1234"_s, u"PHARM1234!!"_s);
        Click(window, u"btnOk"_s);
    });
    ASSERT_EQ(code, 0) << FErrorMessage.toStdString();
    ASSERT_TRUE(division->Done());
    EXPECT_EQ(entries, (QStringList{u"(612) TAVREL MEDICAL CENTER"_s, u"(612GB) TAVREL EAST CLINIC"_s}));
    EXPECT_EQ(selected, u"(612) TAVREL MEDICAL CENTER"_s);
    // Only the station number from the brackets is kept: "(612) TAVREL MEDICAL CENTER" gives
    // "612".
    EXPECT_EQ(FBroker->User().Division, u"612"_s);
}

TEST_F(SignOnWindows, DivisionWindowNeedsAChoiceAndCancelFailsTheSignOn) {
    std::unique_ptr<TModalDriver> division;
    const int code = SignOnWith(*FBroker, [&](TfrmSignon* window) {
        division = DriveNextModal<TSelDivForm>(u"SelDivForm"_s, [this](TSelDivForm* form) {
            auto* list = form->findChild<QListWidget*>(u"lstDivisions"_s);
            // The window opens with the default division chosen, so selection and current item are
            // both cleared to get the state with no choice.
            list->clearSelection();
            list->setCurrentItem(nullptr);
            Click(form, u"btnOk"_s);
            // The complaint goes to the recorder and returns at once, so the window can be checked
            // and used further in the same function.
            EXPECT_TRUE(form->isVisible());
            EXPECT_TRUE(FMessages.AnyContains(u"A Division was not selected!"_s))
                << FMessages.All().toStdString();
            Click(form, u"btnHelp"_s);
            EXPECT_TRUE(FMessages.AnyContains(TSelDivForm::HelpText()));
            Click(form, u"btnCancel"_s);
        });
        TypeCodes(window, u"PHARM1234"_s, u"PHARM1234!!"_s);
        Click(window, u"btnOk"_s);
    });
    EXPECT_EQ(code, kCodeSignOnNotCompleted);
    EXPECT_TRUE(division->Done());
    // The ending differs from a cancel in the sign-on window, though the error code is the same.
    EXPECT_TRUE(FBroker->TelvarError().endsWith(u"\nFailed to select Division"_s))
        << FBroker->TelvarError().toStdString();
    EXPECT_FALSE(FBroker->Connected());
}

TEST_F(SignOnWindows, ExpiredCodeIsChangedAndTheNewCodeSignsOnNextTime) {
    const QString newCode = u"NEWCODE9!"_s;
    std::unique_ptr<TModalDriver> change;
    QString oldShown;
    // Starts as true, so the check for a locked box cannot pass unless the window was really seen.
    bool oldEnabled = true;
    const int code = SignOnWith(*FBroker, [&](TfrmSignon* window) {
        change = DriveNextModal<TfrmVCEdit>(u"frmVCEdit"_s, [&](TfrmVCEdit* form) {
            SaveScreenshot(form, u"change_verify_code"_s);
            oldShown = Edit(form, u"edtOldVC"_s)->text();
            oldEnabled = Edit(form, u"edtOldVC"_s)->isEnabled();
            Edit(form, u"edtNewVC"_s)->setText(newCode);
            Edit(form, u"edtConfirmVC"_s)->setText(newCode);
            Click(form, u"btnOk"_s);
        });
        TypeCodes(window, u"EXPIRE123"_s, u"EXPIRE123!!"_s);
        Click(window, u"btnOk"_s);
    });
    ASSERT_EQ(code, 0) << FErrorMessage.toStdString() << FMessages.All().toStdString();
    ASSERT_TRUE(change->Done());
    // The old code is carried over from the sign-on window and its box is locked, so the user has
    // only the new code to enter twice.
    EXPECT_EQ(oldShown, u"EXPIRE123!!"_s);
    EXPECT_FALSE(oldEnabled);
    EXPECT_TRUE(FMessages.AnyContains(u"You must change your VERIFY CODE at this time."_s));
    EXPECT_TRUE(FMessages.AnyContains(u"Your VERIFY CODE has been changed"_s));
    // The first session is closed before a second broker signs on as the same user.
    FBroker->SetConnected(false);

    // If the server still held the code as expired, the change window would open again; the guard
    // turns that into a failure. It names the class so that it leaves the sign-on window alone.
    TNoModalGuard noChangeWindow("TfrmVCEdit");
    auto next = NewBroker();
    auto driver = DriveSignOnWindow(u"EXPIRE123"_s, newCode);
    EXPECT_EQ(Connect(*next), 0) << FErrorMessage.toStdString();
    EXPECT_TRUE(driver->Done());
}

// Walks one change window through its refusals in order. Each step relies on the boxes and the
// counter the step before left behind, so steps cannot be moved or removed alone.
TEST_F(SignOnWindows, ChangeWindowRulesThenCancelEndsTheSignOn) {
    std::unique_ptr<TModalDriver> change;
    const int code = SignOnWith(*FBroker, [&](TfrmSignon* window) {
        change = DriveNextModal<TfrmVCEdit>(u"frmVCEdit"_s, [this](TfrmVCEdit* form) {
            QLineEdit* fresh = Edit(form, u"edtNewVC"_s);
            QLineEdit* confirm = Edit(form, u"edtConfirmVC"_s);
            // Reads the newest message each time it is called; an empty list gives an empty text
            // instead of a bad access.
            auto last = [this] {
                return FMessages.Messages.isEmpty() ? QString() : FMessages.Messages.last().Text;
            };

            // The same code again.
            fresh->setText(u"expire123!!"_s);
            // The two boxes are set with different case, yet both count as the current code
            // EXPIRE123!!, so a change of case does not make a new code.
            confirm->setText(u"EXPIRE123!!"_s);
            Click(form, u"btnOk"_s);
            EXPECT_EQ(last(),
                      u"Your VERIFY code was not changed.\rThe new code is the same as the current one.\r"_s);
            EXPECT_TRUE(fresh->text().isEmpty());
            EXPECT_TRUE(confirm->text().isEmpty());

            // Three mismatches empty only the confirmation; the fourth empties both.
            fresh->setText(u"GOODCODE7!"_s);
            // The new code is set once, before the loop, and has to survive attempts 1 to 3. Only
            // the confirmation is filled in again, as it is emptied each time. After attempt 4 the
            // counter stays at 4 until the user enters a new code.
            for (int attempt = 1; attempt <= 4; ++attempt) {
                confirm->setText(u"OTHERCODE7!"_s);
                Click(form, u"btnOk"_s);
                EXPECT_EQ(form->FailedConfirmations(), attempt);
                EXPECT_TRUE(confirm->text().isEmpty()) << attempt;
                if (attempt < 4) {
                    EXPECT_EQ(fresh->text(), u"GOODCODE7!"_s) << attempt;
                    EXPECT_TRUE(last().contains(u"The confirmation code does not match.  Try again."_s))
                        << attempt;
                } else {
                    EXPECT_TRUE(fresh->text().isEmpty());
                    EXPECT_EQ(
                        last(),
                        u"Your VERIFY code was not changed.\rThe confirmation code does not match.\r"_s);
                }
            }
            // Typing a new code and leaving its box starts the count afresh. Leaving is a
            // focus-out, which reaches only the widgets of the active window.
            EXPECT_TRUE(ActivateAndWait(form));
            // Focus is set and waited for, since keys sent to a box without focus would be
            // followed by no focus-out when the user moves on.
            fresh->setFocus();
            EXPECT_TRUE(QTest::qWaitFor([&] { return fresh->hasFocus(); }));
            QTest::keyClicks(fresh, u"GOODCODE7!"_s);
            // Moving on to the confirmation is what takes the counter from 4 back to 0.
            confirm->setFocus();
            EXPECT_TRUE(QTest::qWaitFor([&] { return form->FailedConfirmations() == 0; }, 2000))
                << form->FailedConfirmations();
            confirm->setText(u"OTHERCODE7!"_s);
            Click(form, u"btnOk"_s);
            // A count of 1 and an invitation to try again show that the full number of tries is
            // available once more.
            EXPECT_EQ(form->FailedConfirmations(), 1);
            EXPECT_TRUE(last().contains(u"Try again."_s)) << last().toStdString();

            // The server's own refusal, with its reason.
            fresh->setText(u"SHORT1!"_s);
            // The two entries match and differ from the old code, so the window's own rules let
            // them through and the refusal has to come from the server.
            confirm->setText(u"SHORT1!"_s);
            Click(form, u"btnOk"_s);
            EXPECT_TRUE(form->isVisible());
            EXPECT_TRUE(last().startsWith(u"Your VERIFY code was not changed.\r"_s)) << last().toStdString();
            // The text compared with is the same message with an empty reason, so being longer
            // means that the server gave one.
            EXPECT_GT(last().size(), QString(u"Your VERIFY code was not changed.\r\r"_s).size());
            EXPECT_TRUE(fresh->text().isEmpty());

            // Help asks the server once for its rules.
            Click(form, u"btnHelp"_s);
            // The text starts with the new code and does not ask for the current one first, as
            // that was already given at sign-on.
            EXPECT_TRUE(last().startsWith(u"Enter a new verify code and then confirm it.\r\r"_s))
                << last().toStdString();

            // The change is compulsory for an expired code, so cancelling it also fails the
            // connect.
            Click(form, u"btnCancel"_s);
            EXPECT_EQ(last(), u"Your VERIFY code was not changed.\rYou chose to cancel the change.\r"_s);
        });
        TypeCodes(window, u"EXPIRE123"_s, u"EXPIRE123!!"_s);
        Click(window, u"btnOk"_s);
    });
    EXPECT_TRUE(change->Done());
    EXPECT_EQ(code, kCodeSignOnNotCompleted);
    EXPECT_FALSE(FBroker->Connected());
}

TEST_F(SignOnWindows, LostServerInTheChangeWindowEndsTheSignOn) {
    // The change call (or its help call) fails: the window closes, the error is kept in
    // TelvarError and the sign-on ends as a cancel would, with no further message.
    for (const QString& button : {u"btnOk"_s, u"btnHelp"_s}) {
        // Each round stops its server, so it needs one of its own and leaves the fixture's alone.
        // The broker is built by hand for the same reason, as NewBroker points at the fixture's
        // server.
        TTestServer server;
        auto broker = std::make_unique<TTelvar>();
        broker->SetServer(QString::fromStdString(server.Host()));
        broker->SetListenerPort(server.Port());
        InstallSignOnWindows(*broker);
        std::unique_ptr<TModalDriver> change;
        bool closed = false;
        auto driver = DriveNextModal<TfrmSignon>(u"frmSignon"_s, [&](TfrmSignon* window) {
            change = DriveNextModal<TfrmVCEdit>(u"frmVCEdit"_s, [&](TfrmVCEdit* form) {
                // The server is stopped only when the change window is open, so the sign-on up to
                // that point has worked and the button's own call is the one to fail.
                server.Server().Stop();
                // A matching new pair gets OK past the local rules and on to the server; Help does
                // not depend on it.
                Edit(form, u"edtNewVC"_s)->setText(u"NEWCODE9!"_s);
                Edit(form, u"edtConfirmVC"_s)->setText(u"NEWCODE9!"_s);
                Click(form, button);
                closed = !form->isVisible();
                // Closes a window that stayed open, so that the failure is reported and the
                // connect does not wait for ever.
                if (!closed)
                    form->reject();
            });
            TypeCodes(window, u"EXPIRE123"_s, u"EXPIRE123!!"_s);
            Click(window, u"btnOk"_s);
        });
        EXPECT_EQ(Connect(*broker), kCodeSignOnNotCompleted) << button.toStdString();
        EXPECT_TRUE(driver->Done());
        // The pointer stays null if the sign-on window was never driven, so it is tested before
        // Done() is called.
        EXPECT_TRUE(change && change->Done());
        EXPECT_TRUE(closed) << button.toStdString();
        EXPECT_EQ(broker->LogIn().ErrorText, u"User Cancelled Login Process"_s) << button.toStdString();
        EXPECT_FALSE(broker->Connected());
        // The recorder collects over both rounds, so these two checks cover all messages so far.
        // The second one tells a lost server apart from a user who pressed Cancel, which does
        // leave a message.
        EXPECT_FALSE(FMessages.AnyContains(u"Your VERIFY CODE has been changed"_s));
        EXPECT_FALSE(FMessages.AnyContains(u"You chose to cancel the change."_s))
            << FMessages.All().toStdString();
    }
}

// The change is the user's own wish here and the present code is still valid, so cancelling it
// lets the sign-on succeed. With an expired code the same Cancel ends it.
TEST_F(SignOnWindows, ChangeVerifyCodeTickedRunsTheChangeWhoseOutcomeDoesNotMatter) {
    std::unique_ptr<TModalDriver> change;
    const int code = SignOnWith(*FBroker, [&](TfrmSignon* window) {
        change =
            DriveNextModal<TfrmVCEdit>(u"frmVCEdit"_s, [](TfrmVCEdit* form) { Click(form, u"btnCancel"_s); });
        TypeCodes(window, kProvAccess, kProvVerify);
        // The box is ticked before OK, because OK is what starts the sign-on and with it the
        // change.
        window->findChild<QCheckBox*>(u"ckbChangeVerify"_s)->setChecked(true);
        Click(window, u"btnOk"_s);
    });
    EXPECT_TRUE(change->Done());
    EXPECT_EQ(code, 0) << FErrorMessage.toStdString();
    EXPECT_TRUE(FBroker->Connected());
}

TEST_F(SignOnWindows, WindowMenuOpensTheAboutBox) {
    // A known value is set first, so the test can see it replaced while the window is open and put
    // back after it closes.
    qApp->setProperty("helpFile", u"Tavrel_help_file.chm"_s);
    QString aboutText;
    QString aboutTitle;
    QString helpWhileOpen;
    std::unique_ptr<TModalDriver> about;
    const int code = SignOnWith(*FBroker, [&](TfrmSignon* window) {
        helpWhileOpen = qApp->property("helpFile").toString();
        // Armed before the menu action, which opens the about box. If the box never came, the
        // title and text would stay empty and fail the checks below.
        about = DriveNextModal<TfrmErrMsg>(u"frmAboutTelvar"_s, [&](TfrmErrMsg* box) {
            SaveScreenshot(box, u"about_telvar"_s);
            aboutTitle = box->windowTitle();
            aboutText = box->findChild<QPlainTextEdit*>(u"memText"_s)->toPlainText();
            Click(box, u"btnOk"_s);
        });
        auto* action = window->findChild<QAction*>(u"mnuAbout"_s);
        ASSERT_NE(action, nullptr);
        // The ampersand marks the shortcut letter and is part of the action's text.
        EXPECT_EQ(action->text(), u"&About Telvar"_s);
        EXPECT_EQ(window->findChild<QAction*>(u"mnuProperties"_s)->text(), u"&Properties..."_s);
        action->trigger();
        // Reached once the about box has been closed; the sign-on window is still open and has to
        // be ended too.
        Click(window, u"btnCancel"_s);
    });
    EXPECT_EQ(code, kCodeSignOnNotCompleted);
    EXPECT_EQ(aboutTitle, u"About Telvar"_s);
    EXPECT_EQ(aboutText, u"Telvar Version is QKB*1.1*65"_s);
    EXPECT_TRUE(helpWhileOpen.endsWith(u"clagent.hlp"_s)) << helpWhileOpen.toStdString();
    EXPECT_EQ(qApp->property("helpFile").toString(), u"Tavrel_help_file.chm"_s);
}

TEST_F(SignOnWindows, NoticeWindowShowsTheIntroductionAndTheConnection) {
    // With the codes handed over in advance the broker signs on silently, so no driver is needed
    // for this connect.
    FBroker->SetAccessVerifyCodes(kProvAccess + u";"_s + kProvVerify);
    ASSERT_EQ(Connect(*FBroker), 0) << FErrorMessage.toStdString();
    // These values are set by hand so that the line does not depend on the machine or the server:
    // 2 stands for "an encrypted connection" and 4 becomes "IPv4".
    FBroker->SetLumexLogonName(u"paula.provider"_s);
    FBroker->SetIPsecSecurity(2);
    FBroker->LogIn().DomainName = u"TAVREL.DEMO"_s;
    FBroker->SetIPprotocol(4);
    TfrmSignonMsg notice(*FBroker);
    // Armed before exec(), which blocks until the window is closed by the OK below.
    auto driver = DriveNextModal<TfrmSignonMsg>(u"frmSignonMsg"_s, [](TfrmSignonMsg* window) {
        SaveScreenshot(window, u"system_use_notification"_s);
        EXPECT_TRUE(
            window->findChild<QTextBrowser*>(u"memIntroText"_s)->toPlainText().contains(u"PROV1234"_s));
        Click(window, u"btnOk"_s);
    });
    notice.exec();
    EXPECT_TRUE(driver->Done());
    // The window is a local object and outlives exec(), so its title and labels can still be read
    // here.
    EXPECT_EQ(notice.windowTitle(), u"System Use Notification"_s);
    EXPECT_EQ(notice.findChild<QLabel*>(u"lblConnection"_s)->text(),
              u"paula.provider has an encrypted connection to TAVREL.DEMO using IPv4."_s);
}

TEST_F(SignOnWindows, SetupLineFiveEndsTheWindowPathWithoutTheWindow) {
    // The broker's own silent path answers line 5 "1" with a sign-on; the window path refuses.
    FBroker->SetAccessVerifyCodes(kProvAccess + u";"_s + kProvVerify);
    ASSERT_EQ(Connect(*FBroker), 0);
    // The window is only built and handed over; a false answer means that it is not to be shown.
    TfrmSignon window(*FBroker);
    EXPECT_FALSE(PrepareSignOnWindow(*FBroker, window));
}

TEST_F(SignOnWindows, TypedCodesAppearInNoLogOrSettings) {
    QStringList logged;
    // A Qt message handler is a plain function pointer, so the lambda cannot capture the list. A
    // static pointer can be used without a capture.
    static QStringList* sink = nullptr;
    sink = &logged;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { sink->append(text); });
    // One wrong and one right verify code are sent, so both the refused and the accepted path get
    // a chance to write them somewhere.
    const int code = SignOnWith(*FBroker, [](TfrmSignon* window) {
        TypeCodes(window, u"PHARM1234"_s, u"WRONG999!!"_s);
        Click(window, u"btnOk"_s);
        TypeCodes(window, kProvAccess, kProvVerify);
        Click(window, u"btnOk"_s);
    });
    // The old handler goes back before the pointer is cleared, because a message arriving in
    // between would otherwise go through a null pointer. Both steps come before the first ASSERT,
    // which could leave the test while the handler still points at a local list.
    qInstallMessageHandler(previous);
    sink = nullptr;
    ASSERT_EQ(code, 0);
    for (const QString& secret : {u"WRONG999"_s, u"PROV1234!!"_s}) {
        EXPECT_FALSE(logged.join(u'\n').contains(secret)) << secret.toStdString();
        EXPECT_FALSE(FBroker->TelvarError().contains(secret));
        // Walks the whole temporary settings folder with its subfolders, so a file written under
        // an unexpected name is searched as well.
        QDirIterator files(FSettings.Path(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            // Latin-1 maps each byte to one character, so the search also works on files that are
            // not text.
            EXPECT_FALSE(QString::fromLatin1(file.readAll()).contains(secret))
                << file.fileName().toStdString();
        }
    }
}
