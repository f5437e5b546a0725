// Every box and dialog opened from the sign-on window (which stays on top) belongs to it, so
// the window manager keeps it above the sign-on window instead of hiding it underneath.
#include "SignOnTestSupport.h"
#include "broker/Telvar.h"
#include "broker/signon/Loginfrm.h"
#include "broker/signon/SelDiv.h"
#include "broker/signon/SgnonCnf.h"
#include "broker/signon/SignOnWindows.h"
#include "broker/signon/SignonValues.h"
#include "broker/signon/VCEdit.h"
#include "gui/GuiHarness.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The dialog belongs to `owner` when owner is on its parent chain.
bool OwnedBy(const QWidget* dialog, const QWidget* owner) {
    // Starts at the parent, so a widget does not count as its own owner, and a null dialog gives
    // false. An indirect owner is enough: a box whose parent is another dialog passes if that
    // dialog belongs to the owner.
    for (const QWidget* w = dialog ? dialog->parentWidget() : nullptr; w; w = w->parentWidget())
        if (w == owner)
            return true;
    return false;
}

// When the button opens a modal dialog, click() returns only after that dialog has closed, so its
// driver must be armed beforehand. A failed ASSERT leaves just this helper; the calling test
// carries on.
void Click(QWidget* parent, const QString& name) {
    auto* button = parent->findChild<QAbstractButton*>(name);
    ASSERT_NE(button, nullptr) << name.toStdString();
    button->click();
}

// Arms a driver for a modal window, performs the action that opens it and then checks that the
// driver ran. Without that last check, a dialog that never appeared would pass unnoticed, because
// the ownership checks sit inside the driver.
class DialogsAboveSignOn : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first because Qt widgets need an existing application object.
        EnsureGuiApplication();
        ResetSignOnState();
        // The real boxes show, so their parents can be seen.
        FPreviousBoxes = SetMessageBoxHandler({});
    }
    void TearDown() override {
        SetMessageBoxHandler(FPreviousBoxes);
        ResetSignOnState();
    }

    // Runs the sign-on window modally, as the sign-on does, and `inside` while it is open.
    void WhileSignOnWindowOpen(const std::function<void(TfrmSignon*)>& inside) {
        // The window lives on the stack, so the pointer given to `inside` is valid only during
        // that call.
        TfrmSignon window(FBroker);
        // Armed before exec(), which blocks until the window closes. A failed ASSERT in `inside`
        // returns from that lambda alone, so reject() still runs and the modal loop ends.
        auto driver = DriveNextModal<TfrmSignon>(u"frmSignon"_s, [&](TfrmSignon* shown) {
            inside(shown);
            shown->reject();
        });
        window.exec();
        // Fails if the window never opened, in which case none of the checks in `inside` took
        // place.
        EXPECT_TRUE(driver->Done());
    }

    // Arms a driver for the next standard message box: it must belong to `owner`; answered with
    // `answer`.
    std::unique_ptr<TModalDriver> ExpectBox(QWidget* owner, TMessageButton answer, const char* what) {
        // The caller has to keep the returned driver until the box has appeared. The lambda runs
        // after this function has returned, which is why it captures copies and not references;
        // `what` is a bare pointer, so pass a string literal.
        return DriveNextModal<QMessageBox>(QString::fromLatin1(kMessageBoxObjectName),
                                           [owner, answer, what](QMessageBox* box) {
                                               EXPECT_TRUE(OwnedBy(box, owner)) << what;
                                               ClickMessageBoxButton(box, answer);
                                           });
    }

    // Members are built in this order and destroyed in reverse, so the temporary settings are in
    // place before the broker object exists and outlast it.
    TTempSettingsScope FSettings;
    TTelvar FBroker;
    TMessageBoxHandler FPreviousBoxes;
};

} // namespace

// Walks through the properties dialog with up to three modal windows nested above the sign-on
// window. Each must have the sign-on window on its parent chain, including those opened from
// another dialog.
TEST_F(DialogsAboveSignOn, PropertiesAndTheirQuestionsColoursFontsAndHelp) {
    WhileSignOnWindowOpen([this](TfrmSignon* signOn) {
        auto* properties = signOn->findChild<QAction*>(u"mnuProperties"_s);
        ASSERT_NE(properties, nullptr);
        // Copied before anything opens, to have a value to compare the font dialog with.
        const QFont introFont = signOn->findChild<QTextBrowser*>(u"memIntroText"_s)->font();

        // Declared outside the dialog's lambda because they must outlive it. This matters most for
        // `defaults`, whose question appears after the properties dialog has closed.
        std::unique_ptr<TModalDriver> help, question, font, background, colour, defaults;
        auto config = DriveNextModal<TfrmSignonConfig>(u"frmSignonConfig"_s, [&](TfrmSignonConfig* dialog) {
            EXPECT_TRUE(OwnedBy(dialog, signOn)) << "properties";
            // Arm, click, check: the help box opens and closes within the click, so Done() can be
            // tested at once. The same pattern repeats below.
            help = ExpectBox(signOn, mbOK, "properties help");
            Click(dialog, u"btnHelp"_s);
            EXPECT_TRUE(help->Done());

            // Change Font, NO: the font dialog starts on the font the introduction text uses.
            question = DriveNextModal<TfrmSignonDialog>(u"frmSignonDialog"_s, [&](TfrmSignonDialog* ask) {
                EXPECT_TRUE(OwnedBy(ask, signOn)) << "font question";
                // Armed from inside the question, before "No" is clicked, since that answer is
                // what brings up the font dialog.
                font = DriveNextModal<QFontDialog>(u"dlgFont"_s, [&](QFontDialog* fonts) {
                    EXPECT_TRUE(OwnedBy(fonts, signOn)) << "font dialog";
                    // QFont::family() is the name that was asked for, while QFontInfo gives the
                    // family the system really uses. The dialog is compared with the latter, so a
                    // substituted font does not fail the test.
                    EXPECT_EQ(fonts->currentFont().family().toStdString(),
                              QFontInfo(introFont).family().toStdString());
                    EXPECT_EQ(fonts->currentFont().pointSize(), introFont.pointSize());
                    fonts->reject();
                });
                Click(ask, u"btnNo"_s);
            });
            Click(dialog, u"btnChangeFont"_s);
            EXPECT_TRUE(question->Done());
            EXPECT_TRUE(font->Done());

            background = DriveNextModal<TfrmSignonDialog>(u"frmSignonDialog"_s, [&](TfrmSignonDialog* ask) {
                EXPECT_TRUE(OwnedBy(ask, signOn)) << "colour question";
                // The same nesting as for the font: the question is answered with "No", and the
                // colour dialog that follows is rejected, so no new colour is chosen.
                colour = DriveNextModal<QColorDialog>(u"dlgColor"_s, [&](QColorDialog* colours) {
                    EXPECT_TRUE(OwnedBy(colours, signOn)) << "colour dialog";
                    colours->reject();
                });
                Click(ask, u"btnNo"_s);
            });
            // click() emits clicked() as a user's click would; setChecked() would not.
            dialog->findChild<QRadioButton*>(u"rbBackSelectNew"_s)->click();
            EXPECT_TRUE(background->Done());
            EXPECT_TRUE(colour->Done());

            // "Defaults" closes the dialog first; its question still belongs to the sign-on window.
            defaults = ExpectBox(signOn, mbNo, "defaults question");
            Click(dialog, u"btnDefaults"_s);
        });
        // Returns once the properties dialog and the question after it are closed, so both drivers
        // can be checked straight away.
        properties->trigger();
        EXPECT_TRUE(config->Done());
        // Still null if the properties dialog never opened or its lambda ended early, so it is
        // tested before use.
        ASSERT_TRUE(defaults);
        EXPECT_TRUE(defaults->Done());
    });
}

TEST_F(DialogsAboveSignOn, DivisionChoiceAndNoticesFromTheSignOn) {
    WhileSignOnWindowOpen([this](TfrmSignon* signOn) {
        // None of the calls below is given an owner, so the windows have to find the open sign-on
        // window by themselves.
        TSignOnWindows windows;
        // Outside the lambda for the same reason as in the test above: it is checked after the
        // form has closed.
        std::unique_ptr<TModalDriver> help;
        auto division = DriveNextModal<TSelDivForm>(u"SelDivForm"_s, [&](TSelDivForm* form) {
            EXPECT_TRUE(OwnedBy(form, signOn)) << "division choice";
            help = DriveNextModal<QMessageBox>(QString::fromLatin1(kMessageBoxObjectName),
                                               [&](QMessageBox* box) {
                                                   EXPECT_TRUE(OwnedBy(box, signOn)) << "division help";
                                                   ClickMessageBoxButton(box, mbOK);
                                               });
            Click(form, u"btnHelp"_s);
            // Rejecting the form is what makes ChooseDivision return no value.
            form->reject();
        });
        EXPECT_FALSE(windows.ChooseDivision(FBroker, {u"A^1"_s}, 0).has_value());
        EXPECT_TRUE(division->Done());
        ASSERT_TRUE(help);
        EXPECT_TRUE(help->Done());

        // A notice has no form around it, so a single driver is enough.
        auto notice =
            DriveNextModal<QMessageBox>(QString::fromLatin1(kMessageBoxObjectName), [&](QMessageBox* box) {
                EXPECT_TRUE(OwnedBy(box, signOn)) << "notice";
                ClickMessageBoxButton(box, mbOK);
            });
        windows.ShowNotice(u"A notice"_s);
        EXPECT_TRUE(notice->Done());

        // The verify-code change, and the box that says it was cancelled.
        std::unique_ptr<TModalDriver> cancelled;
        auto change = DriveNextModal<TfrmVCEdit>(u"frmVCEdit"_s, [&](TfrmVCEdit* form) {
            EXPECT_TRUE(OwnedBy(form, signOn)) << "verify-code change";
            // Armed before reject(), because the box comes up only after the form has been
            // cancelled. Its Done() is therefore checked after ChangeVerifyCode returns and not in
            // here.
            cancelled = ExpectBox(signOn, mbOK, "verify code not changed");
            form->reject();
        });
        // Cancelling must be reported as false, so the caller can tell it from a changed code.
        EXPECT_FALSE(windows.ChangeVerifyCode(FBroker, {}));
        EXPECT_TRUE(change->Done());
        ASSERT_TRUE(cancelled);
        EXPECT_TRUE(cancelled->Done());
    });
}
