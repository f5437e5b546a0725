// The sign-on window settings: reading and applying the stored values, "Remember" on closing,
// and the "Sign-on Properties" dialog with its question window and colour and font dialogs.
#include "SignOnTestSupport.h"
#include "base/Pieces.h"
#include "broker/Telvar.h"
#include "broker/signon/IntroWindow.h"
#include "broker/signon/Loginfrm.h"
#include "broker/signon/ServerList.h"
#include "broker/signon/SgnonCnf.h"
#include "broker/signon/SignOnRules.h"
#include "broker/signon/SignonValues.h"
#include "gui/GuiHarness.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QFontDialog>
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextBrowser>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace signon;

namespace {

// NothingStoredOpensCentredAtDesignedSizeAndCreatesTheValuesEmpty and
// DefaultsThenYesLeavesNoneOfTheSixValues loop over this list, so a further stored setting is
// covered by them once it is added here.
const QString kSixValues[] = {kSignonPos,     kSignonSiz,    kIntroBackClr,
                              kIntroTextFont, kIntroTextClr, kIntroTextStyle};

class SignonSettings : public ::testing::Test {
protected:
    void SetUp() override { ResetSignOnState(); }
    void TearDown() override { ResetSignOnState(); }

    // A sign-on window that is never connected: only its layout and settings are used.
    std::unique_ptr<TfrmSignon> NewWindow() { return std::make_unique<TfrmSignon>(FBroker); }
    // Returns null when the window has no such child, and the callers use the result without a
    // check, so renaming the widget crashes these tests instead of failing them.
    static QTextBrowser* Intro(QWidget* window) {
        return window->findChild<QTextBrowser*>(u"memIntroText"_s);
    }

    // Opens "Sign-on Properties" from the window and runs `drive` on it.
    void RunProperties(TfrmSignon& window, std::function<void(TfrmSignonConfig*)> drive) {
        // The driver has to exist before ShowModal, which blocks until the dialog closes: its
        // timers then run inside the dialog's own event loop and call `drive` from there. It is
        // kept in a local because destroying it stops the timers.
        auto driver = DriveNextModal<TfrmSignonConfig>(u"frmSignonConfig"_s, std::move(drive));
        TSignonConfiguration configuration(&window, Intro(&window));
        configuration.ShowModal();
        EXPECT_TRUE(driver->Done());
    }

    // Declared before FBroker so that the settings paths already point to the temporary folder
    // when the broker is constructed, and still do while it is destroyed. SetUp runs after both
    // are built.
    TTempSettingsScope FSettings;
    TTelvar FBroker;
};

// Stands in for the desktop's handler of web links.
class TUrlSink : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Opened;
public slots:
    // Has to stay a slot, because QDesktopServices finds it by the name "Open" at run time.
    void Open(const QUrl& url) { Opened.append(url); }
};

void Click(QWidget* parent, const QString& name) {
    // Looking for the common button base class lets one helper press both push buttons and radio
    // buttons.
    auto* button = parent->findChild<QAbstractButton*>(name);
    // A failed ASSERT leaves only this helper. The calling lambda goes on with its next click, so
    // a dialog can still be closed by a later btnOk.
    ASSERT_NE(button, nullptr) << name.toStdString();
    button->click();
}

} // namespace

TEST_F(SignonSettings, NothingStoredOpensCentredAtDesignedSizeAndCreatesTheValuesEmpty) {
    auto window = NewWindow();
    const QRect area = window->screen()->availableGeometry();
    EXPECT_EQ(window->size(), QSize(720, 520));
    // Two pixels are allowed because halving widths and edges in whole numbers can shift the
    // centre slightly. Only the horizontal centre is compared.
    EXPECT_LE(std::abs(window->geometry().center().x() - area.center().x()), 2);
    EXPECT_EQ(Intro(window.get())->font().family(), u"Courier New"_s);
    EXPECT_EQ(Intro(window.get())->font().pointSize(), 13);
    for (const QString& name : kSixValues) {
        // Presence and content are checked separately: opening the window leaves each value
        // existing but empty, which differs from the deleted state that the defaults test expects.
        EXPECT_TRUE(HasStoredSignonValue(name)) << name.toStdString();
        EXPECT_EQ(StoredSignonValue(name), QString()) << name.toStdString();
    }
}

TEST_F(SignonSettings, StoredValuesAreApplied) {
    const struct {
        QString Size;
        // The two texts order their numbers differently. Position is mode, top, left, so "2^40^30"
        // means x 30 and y 40, while Size is mode, width, height, so "2^600^400" means 600 wide
        // and 400 high.
        QString Position;
        QSize WantSize;
        QPoint WantPos; // (-1, -1): centred
    } cases[] = {
        {u"2^600^400"_s, u"2^40^30"_s, {600, 400}, {30, 40}},
        // Pieces that are not numbers: designed size, centred window.
        {u"2^abc^400"_s, u"2^x^30"_s, {720, 520}, {-1, -1}},
        {u"0"_s, u"0"_s, {720, 520}, {-1, -1}},
    };
    for (const auto& c : cases) {
        // Both values are written before the window is made, since it applies them while being
        // constructed: the checks below read its geometry without showing it. Each round
        // overwrites both, so no case inherits from the one before.
        StoreSignonValue(kSignonSiz, c.Size);
        StoreSignonValue(kSignonPos, c.Position);
        auto window = NewWindow();
        EXPECT_EQ(window->size(), c.WantSize) << c.Size.toStdString();
        // A negative x marks the cases that expect centring, where the exact position depends on
        // the screen and so cannot be listed in the table.
        if (c.WantPos.x() >= 0) {
            EXPECT_EQ(window->pos(), c.WantPos) << c.Position.toStdString();
        } else {
            const QRect area = window->screen()->availableGeometry();
            EXPECT_LE(std::abs(window->geometry().center().x() - area.center().x()), 2)
                << c.Position.toStdString();
        }
    }
}

TEST_F(SignonSettings, RememberedPositionAndSizeFollowTheWindow) {
    auto window = NewWindow();
    RunProperties(*window, [](TfrmSignonConfig* dialog) {
        SaveScreenshot(dialog, u"signon_properties"_s);
        Click(dialog, u"rbPositionRemember"_s);
        Click(dialog, u"rbSizeRemember"_s);
        Click(dialog, u"btnOk"_s);
    });
    // The first piece is the mode, and OK already writes 2 for "Remember". The numbers behind it
    // are checked only after closing, when they must be those of the moved window.
    EXPECT_EQ(PieceOf(StoredSignonValue(kSignonPos), u'^', 1), u"2"_s);
    EXPECT_EQ(PieceOf(StoredSignonValue(kSignonSiz), u'^', 1), u"2"_s);

    window->move(55, 66);
    window->resize(640, 480);
    // Closing through done() is what stores the geometry, and a rejected sign-on is enough for it.
    // x 55 and y 66 come out as "2^66^55", top first, and the size as "2^640^480".
    window->done(QDialog::Rejected);
    EXPECT_EQ(StoredSignonValue(kSignonPos), u"2^66^55"_s);
    EXPECT_EQ(StoredSignonValue(kSignonSiz), u"2^640^480"_s);

    // Made while the first window still exists, so the geometry can only have come through the
    // stored values, which closes the round trip from window to settings and back.
    auto next = NewWindow();
    EXPECT_EQ(next->pos(), QPoint(55, 66));
    EXPECT_EQ(next->size(), QSize(640, 480));
}

TEST_F(SignonSettings, CurrentSizeIsStoredOnceAndNotOnClosing) {
    auto window = NewWindow();
    window->resize(700, 500);
    RunProperties(*window, [](TfrmSignonConfig* dialog) {
        Click(dialog, u"rbSizeCurrent"_s);
        Click(dialog, u"btnOk"_s);
    });
    // Mode 1 freezes the size at the moment of OK. The later resize to 650 by 450 and the closing
    // must leave "1^700^500" alone, whereas mode 2 would have followed the window.
    EXPECT_EQ(StoredSignonValue(kSignonSiz), u"1^700^500"_s);
    window->resize(650, 450);
    window->done(QDialog::Rejected);
    EXPECT_EQ(StoredSignonValue(kSignonSiz), u"1^700^500"_s);
}

TEST_F(SignonSettings, DefaultsThenYesLeavesNoneOfTheSixValues) {
    StoreSignonValue(kSignonPos, u"2^10^10"_s);
    StoreSignonValue(kSignonSiz, u"2^600^400"_s);
    StoreSignonValue(kIntroBackClr, u"255"_s);
    StoreSignonValue(kIntroTextFont, u"DejaVu Sans^20"_s);
    StoreSignonValue(kIntroTextClr, u"65280"_s);
    StoreSignonValue(kIntroTextStyle, u"BI"_s);
    auto window = NewWindow();
    // Proves that the stored size was in use before the reset. Without this the check for 13
    // further down could pass although the stored font had been ignored from the start.
    EXPECT_EQ(Intro(window.get())->font().pointSize(), 20);

    // Has to be alive before the dialog runs, because it receives the confirmation question and
    // answers it. Its QuestionAnswer is left as it is here, which the test relies on to mean yes.
    TRecordedSignOnMessages messages;
    // No btnOk click follows. The test depends on btnDefaults ending the dialog by itself, since
    // ShowModal would otherwise not return.
    RunProperties(*window, [](TfrmSignonConfig* dialog) { Click(dialog, u"btnDefaults"_s); });
    ASSERT_EQ(messages.Messages.size(), 1);
    EXPECT_EQ(messages.Messages.first().Text,
              u"Are you sure you want to reset all settings to their defaults?"_s);
    // The values must be gone, not merely empty as they are after a first opening.
    for (const QString& name : kSixValues)
        EXPECT_FALSE(HasStoredSignonValue(name)) << name.toStdString();
    // The open window has to fall back at once, without being made anew: from size 20 to 13, and
    // from the stored "BI" style to a font that is not bold.
    EXPECT_EQ(Intro(window.get())->font().pointSize(), 13);
    EXPECT_FALSE(Intro(window.get())->font().bold());
}

TEST_F(SignonSettings, DefaultsThenNoKeepsTheValues) {
    StoreSignonValue(kIntroTextStyle, u"B"_s);
    auto window = NewWindow();
    TRecordedSignOnMessages messages;
    // Set before the dialog opens, because the question is asked and answered while RunProperties
    // is still blocked.
    messages.QuestionAnswer = mbNo;
    RunProperties(*window, [](TfrmSignonConfig* dialog) { Click(dialog, u"btnDefaults"_s); });
    EXPECT_EQ(StoredSignonValue(kIntroTextStyle), u"B"_s);
}

TEST_F(SignonSettings, ChoosingTheDefaultFontAgainDeletesTheStoredFont) {
    StoreSignonValue(kIntroTextFont, u"DejaVu Sans^18"_s);
    auto window = NewWindow();
    // Declared outside the callback so that the driver outlives it and Done() can be read once the
    // dialog has closed.
    std::unique_ptr<TModalDriver> question;
    RunProperties(*window, [&question](TfrmSignonConfig* dialog) {
        // Started before the clicks, because the question opens in a nested modal loop and a click
        // may not return until it is answered. OK in the question takes the default; btnNo leads
        // on to the choosing dialogs.
        question = DriveNextModal<TfrmSignonDialog>(u"frmSignonDialog"_s, [](TfrmSignonDialog* ask) {
            SaveScreenshot(ask, u"configuration_question"_s);
            Click(ask, u"btnOk"_s);
        });
        Click(dialog, u"btnChangeFont"_s);
        Click(dialog, u"btnOk"_s);
    });
    EXPECT_TRUE(question->Done());
    // The default font is expressed by having no stored value, so "DejaVu Sans^18" must be deleted
    // and not replaced by the default's own text.
    EXPECT_FALSE(HasStoredSignonValue(kIntroTextFont));
    EXPECT_EQ(Intro(window.get())->font().pointSize(), 13);
}

TEST_F(SignonSettings, CustomFontIsStoredAndDefaultTextColourIsDeleted) {
    // A custom text colour before; the colour chosen now equals the default text colour.
    StoreSignonValue(kIntroTextClr, u"255"_s);
    auto window = NewWindow();
    const QColor defaultText = ColorFromNumber(SignonDefaults().TextColor);
    std::unique_ptr<TModalDriver> question;
    std::unique_ptr<TModalDriver> font;
    std::unique_ptr<TModalDriver> colour;
    QFont picked;
    RunProperties(*window, [&](TfrmSignonConfig* dialog) {
        // The windows open one after another: question, font, colour. Each driver is started
        // inside the action for the window before it, ahead of the click or accept that opens the
        // next, so its time limit does not start running early. The captured references stay valid
        // because RunProperties returns only after all of them have closed.
        question = DriveNextModal<TfrmSignonDialog>(u"frmSignonDialog"_s, [&](TfrmSignonDialog* ask) {
            font = DriveNextModal<QFontDialog>(u"dlgFont"_s, [&](QFontDialog* fonts) {
                colour =
                    DriveNextModal<QColorDialog>(u"dlgTextColor"_s, [defaultText](QColorDialog* colours) {
                        colours->setCurrentColor(defaultText);
                        colours->accept();
                    });
                QFont chosen = fonts->currentFont();
                chosen.setPointSize(17);
                chosen.setBold(true);
                fonts->setCurrentFont(chosen);
                // The dialog offers the styles the family has; take what it settled on.
                picked = fonts->currentFont();
                fonts->accept();
            });
            Click(ask, u"btnNo"_s);
        });
        Click(dialog, u"btnChangeFont"_s);
        Click(dialog, u"btnOk"_s);
    });
    // `colour` stays null if the font dialog did not appear, so it is tested before use.
    EXPECT_TRUE(colour && colour->Done());
    EXPECT_FALSE(HasStoredSignonValue(kIntroTextClr));
    EXPECT_EQ(StoredSignonValue(kIntroTextFont), FontText(picked));
    EXPECT_EQ(PieceOf(StoredSignonValue(kIntroTextFont), u'^', 2), u"17"_s);
    // Compared with what the font dialog settled on, not with a fixed "B": a family without a bold
    // style may give back another font than the one requested.
    EXPECT_EQ(StoredSignonValue(kIntroTextStyle), StyleLetters(picked));
    EXPECT_EQ(Intro(window.get())->font().pointSize(), 17);
    EXPECT_EQ(Intro(window.get())->font().bold(), picked.bold());
}

TEST_F(SignonSettings, StandardBackgroundOrAChosenOne) {
    auto window = NewWindow();
    std::unique_ptr<TModalDriver> question;
    std::unique_ptr<TModalDriver> colour;
    RunProperties(*window, [&](TfrmSignonConfig* dialog) {
        question = DriveNextModal<TfrmSignonDialog>(u"frmSignonDialog"_s, [&](TfrmSignonDialog* ask) {
            colour = DriveNextModal<QColorDialog>(u"dlgColor"_s, [](QColorDialog* colours) {
                colours->setCurrentColor(QColor(255, 255, 204));
                colours->accept();
            });
            Click(ask, u"btnNo"_s);
        });
        Click(dialog, u"rbBackSelectNew"_s);
        Click(dialog, u"btnOk"_s);
    });
    // Expected through ColorNumber, so the test does not repeat how a colour is turned into a
    // number.
    EXPECT_EQ(StoredSignonValue(kIntroBackClr), QString::number(ColorNumber(QColor(255, 255, 204))));
    EXPECT_EQ(Intro(window.get())->palette().color(QPalette::Base), QColor(255, 255, 204));

    // The standard window colour again: the stored value goes.
    RunProperties(*window, [&](TfrmSignonConfig* dialog) {
        // Assigning replaces the finished driver of the first round. This time the question is
        // answered with OK, which stands for the standard colour.
        question = DriveNextModal<TfrmSignonDialog>(u"frmSignonDialog"_s,
                                                    [](TfrmSignonDialog* ask) { Click(ask, u"btnOk"_s); });
        Click(dialog, u"rbBackSelectNew"_s);
        Click(dialog, u"btnOk"_s);
    });
    EXPECT_FALSE(HasStoredSignonValue(kIntroBackClr));
}

TEST_F(SignonSettings, CancelChangesNothing) {
    auto window = NewWindow();
    RunProperties(*window, [](TfrmSignonConfig* dialog) {
        Click(dialog, u"rbPositionRemember"_s);
        Click(dialog, u"btnCancel"_s);
    });
    // Opening the window had created the value empty, and that is what must remain; an accepted
    // "Remember" would have put mode 2 in front.
    EXPECT_EQ(StoredSignonValue(kSignonPos), QString());
}

TEST_F(SignonSettings, LargeAppearanceOnA1024ScreenGivesTextSize15) {
    // The override must be in place before the window is made, because maximising and text size
    // are settled during construction. Width 1024 with the flag set gives 15, and width 720
    // without it gives 10, in place of the usual 13.
    SetScreenTraitsOverride(TScreenTraits{1024, true});
    auto window = NewWindow();
    EXPECT_TRUE(window->windowState().testFlag(Qt::WindowMaximized));
    EXPECT_EQ(Intro(window.get())->font().pointSize(), 15);

    // A narrow screen without the large scheme is treated the same way.
    SetScreenTraitsOverride(TScreenTraits{720, false});
    auto narrow = NewWindow();
    EXPECT_TRUE(narrow->windowState().testFlag(Qt::WindowMaximized));
    EXPECT_EQ(Intro(narrow.get())->font().pointSize(), 10);
}

TEST_F(SignonSettings, ClickedLinkOpensWithTheSystemHandler) {
    TUrlSink sink;
    // The handler applies to the whole process. It is removed again before the checks, so that it
    // no longer refers to `sink` when the test ends.
    QDesktopServices::setUrlHandler(u"https"_s, &sink, "Open");
    auto window = NewWindow();
    QTextBrowser* intro = Intro(window.get());
    intro->setHtml(IntroTextToHtml({u"Help at https://help.example.org/signon"_s}));
    const QUrl link(u"https://help.example.org/signon"_s);
    // Emitting the signal directly runs whatever the window connected to it, without having to
    // find where the link is drawn.
    emit intro->anchorClicked(link);
    QDesktopServices::unsetUrlHandler(u"https"_s);
    EXPECT_EQ(sink.Opened, QList<QUrl>{link});
    // The window itself stays on its introduction text.
    EXPECT_TRUE(intro->toPlainText().contains(u"Help at"_s));
}

#include "SignonSettingsTest.moc"
