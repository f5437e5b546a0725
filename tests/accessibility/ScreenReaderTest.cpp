// Screen-reader detection: the SCREADER switch and the running programs, the answer worked out
// once, speech only while a reader is active, and the restart advice when a reader starts later.
#include "accessibility/ScreenReader.h"

#include "gui/GuiHarness.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Checks detection in three layers: picking the program out of the command line, matching it
// against a list of running programs, and the state kept for the whole run. The first two are
// plain functions fed with literal lists. The last goes through TScreenReaderTest, which replaces
// the process-wide probe and speech output, so a test can start or stop a reader by setting a flag
// and read back what was spoken.
struct TSwitchCase {
    QStringList Arguments;
    const char* Program;
};

class TScreenReaderSwitchTest : public ::testing::TestWithParam<TSwitchCase> {};

TEST_P(TScreenReaderSwitchTest, FindsTheNamedProgram) {
    // An empty Program means that no reader is named; QString compares null and empty as equal, so
    // either result passes.
    EXPECT_EQ(ScreenReaderSwitchProgram(GetParam().Arguments), QString::fromLatin1(GetParam().Program));
}

// The switch needs a leading "-" or "/", ignores case and may omit the colon: "-ScReAdErorca"
// yields "orca". Without the lead character, or with nothing after the switch, the result is
// empty.
INSTANTIATE_TEST_SUITE_P(
    Switches, TScreenReaderSwitchTest,
    ::testing::Values(TSwitchCase{{QStringLiteral("D=100"), QStringLiteral("-SCREADER:orca")}, "orca"},
                      TSwitchCase{{QStringLiteral("/screader:/usr/bin/orca")}, "/usr/bin/orca"},
                      TSwitchCase{{QStringLiteral("-ScReAdErorca")}, "orca"},
                      TSwitchCase{{QStringLiteral("SCREADER:orca")}, ""},
                      TSwitchCase{{QStringLiteral("-SCREADER")}, ""},
                      TSwitchCase{{QStringLiteral("S=host"), QStringLiteral("P=9200")}, ""}));

TEST(ScreenReaderRunningTest, MatchesARunningProgramByFileNameOrFullPath) {
    const QStringList running = {QStringLiteral("/usr/bin/bash"), QStringLiteral("/usr/bin/Orca"),
                                 QStringLiteral("Xvfb")};
    EXPECT_TRUE(ProgramIsRunning(QStringLiteral("orca"), running));
    EXPECT_TRUE(ProgramIsRunning(QStringLiteral("/usr/bin/orca"), running));
    EXPECT_TRUE(ProgramIsRunning(QStringLiteral("xvfb"), running));
    // A name given with a path must match the whole path, so "/opt/orca" is not satisfied by
    // "/usr/bin/Orca", though plain "orca" is.
    EXPECT_FALSE(ProgramIsRunning(QStringLiteral("/opt/orca"), running));
    EXPECT_FALSE(ProgramIsRunning(QStringLiteral("nvda"), running));
    // An empty name, which is what a command line without the switch yields, must match nothing.
    EXPECT_FALSE(ProgramIsRunning(QString(), running));
    // This test's own program is among the real running programs.
    EXPECT_TRUE(ProgramIsRunning(QFileInfo(QCoreApplication::applicationFilePath()).fileName(),
                                 RunningExecutables()));
}

class TScreenReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureGuiApplication();
        // Drops an answer kept from an earlier test; otherwise the probe set next might never be
        // asked.
        ResetScreenReaderState();
        FPreviousProbe = SetScreenReaderProbe([this] { return ReaderRunning; });
        FPreviousOutput = SetSpeechOutput([this](const QString& text) { Spoken << text; });
    }
    void TearDown() override {
        // The replaced functions capture this fixture, so they must be gone before it is
        // destroyed.
        SetScreenReaderProbe(FPreviousProbe);
        SetSpeechOutput(FPreviousOutput);
        ResetScreenReaderState();
    }
    // The probe reads this at each call, so a test may change it halfway.
    bool ReaderRunning = false;
    QStringList Spoken;

private:
    TScreenReaderProbe FPreviousProbe;
    TSpeechOutput FPreviousOutput;
};

TEST_F(TScreenReaderTest, ARunningReaderMakesTheLayerActiveForTheRunAndSpeechReachesIt) {
    ReaderRunning = true;
    EXPECT_TRUE(ScreenReaderActive());
    ReaderRunning = false;
    EXPECT_TRUE(ScreenReaderActive()); // worked out once
    // With a reader already active there is nothing to wait for, so no timer runs.
    EXPECT_FALSE(ScreenReaderAdviceTimerRunning());
    Speak(QStringLiteral("Enter the date of the Reminder."));
    EXPECT_EQ(Spoken, QStringList{QStringLiteral("Enter the date of the Reminder.")});
}

TEST_F(TScreenReaderTest, WithoutAReaderSpeakDoesNothingAndALaterReaderIsAdvisedOnce) {
    TScriptedMessageBoxes boxes;
    EXPECT_FALSE(ScreenReaderActive());
    Speak(QStringLiteral("not said"));
    EXPECT_TRUE(Spoken.isEmpty());
    EXPECT_TRUE(ScreenReaderAdviceTimerRunning());

    // Called directly in place of a timer tick, so the test needs no waiting.
    EXPECT_FALSE(CheckScreenReaderStartedLater()); // a tick with no reader yet: nothing
    EXPECT_TRUE(ScreenReaderAdviceTimerRunning());

    ReaderRunning = true;
    // The advice names the program by its file name without extension, so the expected text is
    // built from the test's own.
    boxes.Expect(QStringLiteral("Accessibility Component Information"), mbOK,
                 QStringLiteral("Please restart ") +
                     QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() +
                     QStringLiteral(" to take advantage"));
    EXPECT_TRUE(CheckScreenReaderStartedLater());
    // The timer stops once the advice is given, which keeps it from being repeated.
    EXPECT_FALSE(ScreenReaderAdviceTimerRunning());
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_EQ(boxes.Shown()[0].Kind, TMessageKind::Information);
    EXPECT_TRUE(boxes.Shown()[0].Text.startsWith(
        QStringLiteral("In an effort to more fully comply with Section 508 of the Rehabilitation\r\nAct,")));
    // The layer stays off for this run: the advice asks for a restart.
    EXPECT_FALSE(ScreenReaderActive());
    Speak(QStringLiteral("still not said"));
    EXPECT_TRUE(Spoken.isEmpty());
}

} // namespace
