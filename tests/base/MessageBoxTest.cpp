/*
 * Checks message boxes at three levels: how a flag number becomes buttons, default and kind, how a
 * script answers boxes in tests, and how the real dialog behaves on screen. While a
 * TScriptedMessageBoxes object lives, ShowMessageBox takes its answer from it and opens nothing.
 * Without one a modal dialog opens and blocks the caller, so those tests set up DriveNextModal
 * first and let it read and close the box. The last test covers the line breaks of the displayed
 * text.
 */
#include "base/MessageBox.h"
#include "base/MainFont.h"
#include "gui/GuiHarness.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// One row: the flag number and the request expected from it. mbNone as the default means that no
// button is preselected.
struct FlagCase {
    int Flags;
    QList<TMessageButton> Buttons;
    TMessageButton Default;
    TMessageKind Kind;
};

class MessageBoxFlagsTest : public ::testing::TestWithParam<FlagCase> {};

TEST_P(MessageBoxFlagsTest, FlagsChooseButtonsDefaultAndKind) {
    const FlagCase& c = GetParam();
    const TMessageBoxRequest r = DescribeMessageBox(u"text"_s, u"caption"_s, c.Flags);
    EXPECT_EQ(r.Buttons, c.Buttons);
    EXPECT_EQ(r.DefaultButton, c.Default);
    EXPECT_EQ(r.Kind, c.Kind);
}

using K = TMessageKind;
// The number is a sum of button set, kind and default position. 273 = 256 + 16 + 1 is an error box
// with OK and Cancel whose second button is the default. 529 = 512 + 16 + 1 asks for a third
// button where there are two, so the default falls back to the first.
INSTANTIATE_TEST_SUITE_P(
    Flags, MessageBoxFlagsTest,
    ::testing::Values(
        FlagCase{0, {mbOK}, mbOK, K::Plain}, FlagCase{16, {mbOK}, mbOK, K::Error},
        FlagCase{17, {mbOK, mbCancel}, mbOK, K::Error}, FlagCase{273, {mbOK, mbCancel}, mbCancel, K::Error},
        FlagCase{529, {mbOK, mbCancel}, mbOK, K::Error},
        FlagCase{2, {mbAbort, mbRetry, mbIgnore}, mbAbort, K::Plain},
        FlagCase{258, {mbAbort, mbRetry, mbIgnore}, mbRetry, K::Plain},
        FlagCase{514, {mbAbort, mbRetry, mbIgnore}, mbIgnore, K::Plain},
        FlagCase{35, {mbYes, mbNo, mbCancel}, mbYes, K::Question},
        FlagCase{547, {mbYes, mbNo, mbCancel}, mbCancel, K::Question},
        FlagCase{36, {mbYes, mbNo}, mbYes, K::Question}, FlagCase{292, {mbYes, mbNo}, mbNo, K::Question},
        FlagCase{548, {mbYes, mbNo}, mbYes, K::Question}, FlagCase{48, {mbOK}, mbOK, K::Warning},
        FlagCase{64, {mbOK}, mbOK, K::Information}, FlagCase{65, {mbOK, mbCancel}, mbOK, K::Information},
        FlagCase{325, {mbRetry, mbCancel}, mbCancel, K::Information},
        FlagCase{53, {mbRetry, mbCancel}, mbRetry, K::Warning},
        // No buttons would leave a box nobody can close: it shows OK without a default.
        FlagCase{6, {mbOK}, mbNone, K::Plain}, FlagCase{7 + 80, {mbOK}, mbNone, K::Plain}),
    [](const ::testing::TestParamInfo<FlagCase>& info) {
        // Test names must be unique and may hold only letters, digits and underscores, so the sum
        // of the flags serves as the name and no two rows may share it.
        return "Flags" + std::to_string(info.param.Flags);
    });

TEST(ScriptedMessageBoxTest, AnswersInOrderAndRecordsEveryBox) {
    TScriptedMessageBoxes script;
    // The optional third argument need only occur somewhere in the box's text, as "record" does in
    // "The record was saved.".
    script.Expect(u"Confirm"_s, mbNo).Expect(u"Saved"_s, mbOK, u"record"_s);
    EXPECT_EQ(ShowMessageBox(u"Leave without saving?"_s, u"Confirm"_s, kMbQuestionYesNo), mbNo);
    EXPECT_EQ(ShowMessageBox(u"The record was saved."_s, u"Saved"_s, kMbInformation), mbOK);
    ASSERT_EQ(script.Shown().size(), 2);
    // The record keeps what the flags asked for, Yes as the default, and not the No that the
    // script answered.
    EXPECT_EQ(script.Shown()[0].DefaultButton, mbYes);
    EXPECT_EQ(script.Pending(), 0);
}

// Each block passes only if it raises exactly one failure and that failure contains the given
// text. The comparisons inside must therefore hold, and the script must be created inside the
// block so that the complaint from its end is caught too.
TEST(ScriptedMessageBoxTest, FaultsInTheScriptFailTheTest) {
    // An unexpected box fails with its caption and text and is answered safely.
    EXPECT_NONFATAL_FAILURE(
        {
            TScriptedMessageBoxes script;
            EXPECT_EQ(ShowMessageBox(u"Delete the entry?"_s, u"Surprise"_s, kMbQuestionYesNo), mbNo);
        },
        "Surprise");
    // An answer the box does not offer.
    EXPECT_NONFATAL_FAILURE(
        {
            TScriptedMessageBoxes script;
            script.Expect(u"Error"_s, mbYes);
            EXPECT_EQ(ShowMessageBox(u"Bad"_s, u"Error"_s, kMbError), mbOK);
        },
        "does not offer");
    // A box that was expected but never came.
    EXPECT_NONFATAL_FAILURE(
        {
            TScriptedMessageBoxes script;
            script.Expect(u"Never"_s, mbOK);
        },
        "never shown");
    // Caption and answer fit here, but the text "Dose" does not contain the expected "INR".
    EXPECT_NONFATAL_FAILURE(
        {
            TScriptedMessageBoxes script;
            script.Expect(u"Warn"_s, mbOK, u"INR"_s);
            ShowMessageBox(u"Dose"_s, u"Warn"_s, kMbWarning);
        },
        "lacks");
}

TEST(ScriptedMessageBoxTest, AlwaysAnswersRepeatedBoxes) {
    TScriptedMessageBoxes script;
    // Unlike Expect, which is used up by one box, this answer serves every box with the caption.
    script.Always(u"Note"_s, mbOK);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ShowMessageBox(u"x"_s, u"Note"_s, 0), mbOK);
}

// The standard dialog, driven on screen.
class StandardMessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureGuiApplication(); }
};

TEST_F(StandardMessageBoxTest, DefaultButtonAndAnswerCodes) {
    // Where the clicked button differs from the default, the result proves that the click counts
    // and not the preselection.
    const struct {
        int Flags;
        TMessageButton ExpectedDefault;
        TMessageButton Click;
    } cases[] = {
        {36, mbYes, mbNo}, {292, mbNo, mbYes}, {17, mbOK, mbCancel}, {65, mbOK, mbOK}, {3, mbYes, mbCancel}};
    for (const auto& c : cases) {
        // Copied out while the box is open, because the box no longer exists once ShowMessageBox
        // has returned.
        QString defaultName;
        QString caption;
        auto driver =
            DriveNextModal<QMessageBox>(QString::fromLatin1(kMessageBoxObjectName), [&](QMessageBox* box) {
                caption = box->windowTitle();
                // Without a default button the name stays empty, and the comparison below fails
                // instead of the test crashing.
                if (box->defaultButton())
                    defaultName = box->defaultButton()->objectName();
                ClickMessageBoxButton(box, c.Click);
            });
        // The flags in the caption make it different for each row, so the caption check shows that
        // the driver handled this row's box.
        EXPECT_EQ(ShowMessageBox(u"Continue?"_s, u"Question "_s + QString::number(c.Flags), c.Flags),
                  c.Click);
        EXPECT_TRUE(driver->Done());
        EXPECT_EQ(caption, u"Question "_s + QString::number(c.Flags));
        EXPECT_EQ(defaultName, MessageButtonName(c.ExpectedDefault)) << "flags " << c.Flags;
    }
}

TEST_F(StandardMessageBoxTest, NarrowBoxIsWidenedToAQuarterOfTheScreen) {
    int width = 0;
    int quarter = 0;
    auto driver = DriveNextModal<QMessageBox>({}, [&](QMessageBox* box) {
        // Measured while the box is open, when the widening has already taken place.
        width = box->width();
        quarter = box->screen()->geometry().width() / 4;
        box->reject();
    });
    // Closing without a button answers the Cancel of an OK/Cancel box.
    EXPECT_EQ(ShowMessageBox(u"OK?"_s, u"Short"_s, kMbInfoOkCancel), mbCancel);
    ASSERT_TRUE(driver->Done());
    EXPECT_GE(width, quarter);
}

TEST_F(StandardMessageBoxTest, TextUsesTheMainWindowFontSize) {
    QWidget mainWindow;
    QFont big = mainWindow.font();
    // An unusual size, so that the check is unlikely to pass with the application's default font.
    big.setPointSize(17);
    mainWindow.setFont(big);
    SetMainWindow(&mainWindow);
    double size = 0;
    auto driver = DriveNextModal<QMessageBox>({}, [&](QMessageBox* box) {
        size = box->font().pointSizeF();
        ClickMessageBoxButton(box, mbOK);
    });
    EXPECT_EQ(ShowMessageBox(u"Saved"_s, u"Info"_s, kMbInformation), mbOK);
    // Unregistered before the local window goes out of scope, so no later box asks a destroyed
    // window for its font.
    SetMainWindow(nullptr);
    EXPECT_EQ(size, 17);
}

TEST(DisplayLineBreaksTest, EveryCarriageReturnBecomesOneLineBreak) {
    // A lone "\r" and the pair "\r\n" each give one "\n". Replacing every "\r" by itself would
    // leave an empty line between b and c.
    EXPECT_EQ(DisplayLineBreaks(u"a\rb\r\nc\nd\r"_s), u"a\nb\nc\nd\n"_s);
    EXPECT_EQ(DisplayLineBreaks(u"plain"_s), u"plain"_s);
}
